#include "shell/Tray.h"

#include "app/DictationModel.h"
#include "platform/SymbolIcons.h"

#include <QEvent>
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
    // A left click (KDE, waybar, XEmbed trays) brings the main window forward;
    // the right click opens the menu.
    connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && view_.actions().openMain)
            view_.actions().openMain();
    });

    // Changes come in bursts; one rebuild serves them all.
    rebuild_.setSingleShot(true);
    rebuild_.setInterval(0);
    connect(&rebuild_, &QTimer::timeout, this, [this] { view_.build(menu_); });
    if (model) {
        for (auto signal : {&DictationModel::isRecordingChanged, &DictationModel::busyChanged,
                 &DictationModel::configChanged, &DictationModel::lastFinalChanged, &DictationModel::historyChanged,
                 &DictationModel::statusChanged, &DictationModel::permissionProblemsChanged,
                 &DictationModel::secureInputHolderChanged, &DictationModel::updateVersionChanged,
                 &DictationModel::hotKeyConflictChanged, &DictationModel::hotKeysRegistered,
                 &DictationModel::saveProblemChanged})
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
    // Closed from its title bar: minimized instead, never taken away.
    mainWindow->installEventFilter(this);
    // Hidden some other way: back as minimized.
    connect(mainWindow, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible && !hosted() && main_)
            main_->showMinimized();
    });
}

bool Tray::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == main_ && event->type() == QEvent::Close && !hosted()) {
        event->ignore();
        main_->showMinimized();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void Tray::bringForward(QWindow* window)
{
    if (!window)
        return;
    const auto restore = [](QWindow* w) {
        // Not show(): on X11 it is showNormal(), which would bring a
        // maximized window back at its normal size.
        w->setWindowStates(w->windowStates() & ~Qt::WindowMinimized);
        w->setVisible(true);
        w->raise();
    };
    restore(window);
    // A sheet over it comes back with it, in front: a window left blocked
    // by a minimized sheet takes no clicks at all.
    QWindow* front = window;
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        if (w != window && w->isVisible() && w->transientParent() == window) {
            restore(w);
            if (w->modality() != Qt::NonModal)
                front = w;
        }
    }
    front->requestActivate();
}

void Tray::showWhenHosted()
{
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        icon_.show();
        hostWatch_.stop();
    }
}
