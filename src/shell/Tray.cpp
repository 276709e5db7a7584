#include "shell/Tray.h"

#include "app/AppDelegate.h"
#include "platform/SymbolIcons.h"

#include <QAction>
#include <QGuiApplication>
#include <QPalette>

Tray::Tray(QObject* parent)
    : QObject(parent)
{
    icon_.setIcon(SymbolIcons::icon(QStringLiteral("waveform"), QGuiApplication::palette().color(QPalette::WindowText)));
    icon_.setToolTip(QStringLiteral("Vocelle"));
    QAction* quit = menu_.addAction(QStringLiteral("Quit"));
    connect(quit, &QAction::triggered, this, [] { AppDelegate::quit(); });
    icon_.setContextMenu(&menu_);
    connect(&hostWatch_, &QTimer::timeout, this, &Tray::showWhenHosted);
    hostWatch_.start(5000);
    showWhenHosted();
}

void Tray::showWhenHosted()
{
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        icon_.show();
        hostWatch_.stop();
    }
}
