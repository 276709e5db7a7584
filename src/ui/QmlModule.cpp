#include "ui/QmlModule.h"

#include "ui/kit/KeyboardFocus.h"
#include "ui/kit/QuickAccessibility.h"

#include "assistant/AssistantWindowFactory.h"
#include "ui/theme/SymbolImageProvider.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QWindow>

#include <cstdio>

namespace QmlModule {

void prepare(QQmlEngine& engine)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    QuickAccessibility::install();
    KeyboardFocus::install();
}

QUrl mainWindow()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Vocelle/Main.qml"));
}


void provideAssistantWindows(QQmlEngine& engine, QObject* owner)
{
    AssistantWindowFactory::install([&engine, owner](const QString& view, QObject* controller) -> QWindow* {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Vocelle/windows/") + view
                                              + QStringLiteral(".qml")));
        QObject* made = component.createWithInitialProperties(
            {{QStringLiteral("controller"), QVariant::fromValue(controller)}});
        auto* window = qobject_cast<QWindow*>(made);
        if (!window) {
            std::fprintf(stderr, "[Vocelle] The %s window could not be made: %s\n", qPrintable(view),
                qPrintable(component.errorString()));
            delete made;
            return nullptr;
        }
        QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
        static_cast<QObject*>(window)->setParent(owner);
        return window;
    });
}

void forgetAssistantWindows()
{
    AssistantWindowFactory::install(nullptr);
}

QUrl hudView()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Vocelle/windows/HUDView.qml"));
}

QQuickWindow* makeOffscreenHudView(QQmlEngine& engine, QQuickRenderControl* control)
{
    auto* window = new QQuickWindow(control);
    QQmlComponent component(&engine, hudView());
    auto* root = qobject_cast<QQuickItem*>(component.create());
    if (!root) {
        std::fprintf(stderr, "[Vocelle] The status pill could not be loaded: %s\n", qPrintable(component.errorString()));
        delete window;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(root, QQmlEngine::CppOwnership);
    root->setParent(window);
    root->setParentItem(window->contentItem());
    // Sized with the window, as a view sizing its root object would.
    QObject::connect(window, &QWindow::widthChanged, root, [root](int w) { root->setWidth(w); });
    QObject::connect(window, &QWindow::heightChanged, root, [root](int h) { root->setHeight(h); });
    return window;
}

QQuickWindow* makeHudView(QQmlEngine& engine, QObject* session)
{
    auto* view = new QQuickView(&engine, nullptr);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    // A session other than the application's (the pill's own process).
    if (session)
        view->setInitialProperties({{QStringLiteral("model"), QVariant::fromValue(session)}});
    view->setSource(hudView());
    if (view->status() != QQuickView::Ready) {
        std::fprintf(stderr, "[Vocelle] The status pill could not be loaded.\n");
        delete view;
        return nullptr;
    }
    return view;
}

} // namespace QmlModule
