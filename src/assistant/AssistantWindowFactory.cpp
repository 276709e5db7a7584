#include "assistant/AssistantWindowFactory.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace AssistantWindowFactory {

namespace {

Factory& installed()
{
    static Factory factory;
    return factory;
}

// Where a hidden window keeps the states it had when it was closed.
constexpr char keptStates[] = "vocelleKeptStates";

} // namespace

void install(Factory factory)
{
    installed() = std::move(factory);
}

QWindow* make(const QString& view, QObject* controller)
{
    QWindow* window = installed() ? installed()(view, controller) : nullptr;
    if (!window)
        return nullptr;
    // Read as it hides: once it is withdrawn, the window manager drops its
    // maximised state, and the window is told it is a plain one again.
    QObject::connect(window, &QWindow::visibleChanged, window, [window](bool visible) {
        if (!visible)
            window->setProperty(keptStates, int(window->windowStates() & ~Qt::WindowMinimized));
    });
    return window;
}

void centre(QWindow* window)
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    window->setScreen(screen);
    window->setPosition(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

void bringToFront(QWindow* window)
{
    if (!window->isVisible()) {
        // Shown again as the user left it: maximised, full screen or neither.
        window->setWindowStates(Qt::WindowStates(window->property(keptStates).toInt()));
        window->setVisible(true);
    } else if (window->windowStates() & Qt::WindowMinimized) {
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    }
    window->raise();
    window->requestActivate();
}

} // namespace AssistantWindowFactory
