#include "shell/Tray.h"

#include "app/DictationModel.h"
#include "platform/SymbolIcons.h"

#include <QGuiApplication>
#include <QPalette>
#include <QWindow>

Tray::Tray(DictationModel* model, MenuBarView::Actions actions, QObject* parent)
    : QObject(parent)
    , view_(model, std::move(actions))
{
    icon_.setIcon(SymbolIcons::icon(QStringLiteral("waveform"), QGuiApplication::palette().color(QPalette::WindowText)));
    icon_.setToolTip(QStringLiteral("Vocelle"));
    menu_.setTitle(QStringLiteral("Vocelle"));
    view_.build(menu_);
    connect(&menu_, &QMenu::aboutToShow, this, [this] { view_.build(menu_); });
    icon_.setContextMenu(&menu_);

    // Changes come in bursts; one rebuild serves them all.
    rebuild_.setSingleShot(true);
    rebuild_.setInterval(0);
    connect(&rebuild_, &QTimer::timeout, this, [this] { view_.build(menu_); });
    if (model) {
        for (auto signal : {&DictationModel::isRecordingChanged, &DictationModel::busyChanged,
                 &DictationModel::configChanged, &DictationModel::lastFinalChanged, &DictationModel::historyChanged,
                 &DictationModel::statusChanged, &DictationModel::permissionProblemsChanged,
                 &DictationModel::secureInputHolderChanged, &DictationModel::updateVersionChanged})
            connect(model, signal, this, &Tray::scheduleRebuild);
    }

    connect(&hostWatch_, &QTimer::timeout, this, &Tray::showWhenHosted);
    hostWatch_.start(5000);
    showWhenHosted();
}

void Tray::scheduleRebuild()
{
    rebuild_.start();
}

void Tray::keepReachable(QWindow* mainWindow)
{
    main_ = mainWindow;
    if (!mainWindow)
        return;
    connect(mainWindow, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible && !hosted() && main_)
            main_->showMinimized();
    });
}

void Tray::bringForward(QWindow* window)
{
    if (!window)
        return;
    // Not show(): on X11 it is showNormal(), which would bring a maximized
    // window back at its normal size.
    window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->setVisible(true);
    window->raise();
    window->requestActivate();
}

void Tray::showWhenHosted()
{
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        icon_.show();
        hostWatch_.stop();
    }
}
