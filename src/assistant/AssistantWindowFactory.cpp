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

} // namespace

void install(Factory factory)
{
    installed() = std::move(factory);
}

QWindow* make(const QString& view, QObject* controller)
{
    return installed() ? installed()(view, controller) : nullptr;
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
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}

} // namespace AssistantWindowFactory
