#pragma once

// What the window benchmarks share: a GUI application drawing offscreen with
// the software renderer, finding items, waiting for frames, and the main
// window loaded on a given tab.

#include "ui/QmlModule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace benchwindows {

// Makes the application object when there is none yet; false when another
// benchmark of this program already made a non-GUI one.
inline bool guiApplication()
{
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
        static int argc = 1;
        static char name[] = "vocelle_bench";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv); // lives for the process
    }
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

inline QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (!item || item->objectName() == name)
        return item;
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Runs the event loop until the window has drawn one more frame.
inline void nextFrame(QQuickWindow* window)
{
    bool swapped = false;
    auto c = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { swapped = true; });
    window->requestUpdate();
    QElapsedTimer t;
    t.start();
    while (!swapped && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QObject::disconnect(c);
}

// The main window on `engine`, showing tab `tab` (its own first tab when
// negative); nullptr when it did not load.
inline QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine, int tab = -1)
{
    QmlModule::prepare(engine);
    QVariantMap initial {{QStringLiteral("showOnboard"), false}};
    if (tab >= 0)
        initial.insert(QStringLiteral("tab"), tab);
    engine.setInitialProperties(initial);
    engine.load(QmlModule::mainWindow());
    return engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
}

} // namespace benchwindows
