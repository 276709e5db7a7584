#include "shell/Tray.h"

#include "app/DictationModel.h"
#include "platform/SymbolIcons.h"
#include "platform/wayland/SwayIpc.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QWindow>

namespace {

// The application as the accessibility layer shows it: its windows, and
// every popup menu open on its own (a submenu stands under its menu's row).
class ApplicationWithMenus : public QAccessibleApplication {
public:
    int childCount() const override { return QAccessibleApplication::childCount() + int(openMenus().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        const QList<QMenu*> menus = openMenus();
        index -= windows;
        return index < menus.size() ? QAccessible::queryAccessibleInterface(menus.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int window = QAccessibleApplication::indexOfChild(child);
        if (window >= 0 || !child)
            return window;
        const int menu = int(openMenus().indexOf(qobject_cast<QMenu*>(child->object())));
        return menu < 0 ? -1 : QAccessibleApplication::childCount() + menu;
    }

private:
    // Open menus that stand under the application and are not yet among its children.
    QList<QMenu*> openMenus() const
    {
        QList<QMenu*> menus;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* menu = qobject_cast<QMenu*>(w);
            if (!menu || !menu->isVisible())
                continue;
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(menu);
            QAccessibleInterface* parent = face ? face->parent() : nullptr;
            if (parent && parent->object() == qApp && QAccessibleApplication::indexOfChild(face) < 0)
                menus << menu;
        }
        return menus;
    }
};

QAccessibleInterface* applicationFactory(const QString&, QObject* object)
{
    return object && object == qApp && qobject_cast<QApplication*>(object) ? new ApplicationWithMenus : nullptr;
}

} // namespace

void Tray::exposeMenus()
{
    static const bool installed = [] {
        QAccessible::installFactory(applicationFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // One made before the factory was there is made again.
    QAccessibleInterface* app = qApp ? QAccessible::queryAccessibleInterface(qApp) : nullptr;
    if (app && !dynamic_cast<ApplicationWithMenus*>(app))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(app));
}

Tray::Tray(DictationModel* model, MenuBarView::Actions actions, QObject* parent)
    : QObject(parent)
    , view_(model, std::move(actions))
{
    exposeMenus();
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
                 &DictationModel::saveProblemChanged, &DictationModel::modelWordsChanged})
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
    activateWhenShown(front);
}

namespace {

// Asks for the keyboard for a window on screen. sway, by default, only
// marks a window urgent on such a request, token or not: there the window
// the user asked for is focused through sway's own IPC as well.
void activateNow(QWindow* window)
{
    window->requestActivate();
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        SwayIpc::focusWindow(QCoreApplication::applicationPid(), window->title());
}

// Waits for a window's first expose to ask for the keyboard: a Wayland
// compositor grants an activation only to a window on screen, and a token
// spent on a window not yet shown is lost.
class ActivateOnExpose : public QObject {
public:
    static constexpr const char* name = "activateOnExpose";

    explicit ActivateOnExpose(QWindow* window)
        : QObject(window)
    {
        setObjectName(QLatin1String(name));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = static_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && window->isExposed()) {
            window->removeEventFilter(this);
            // After the expose is handled: the first frame is on its way.
            QMetaObject::invokeMethod(window, [window] { activateNow(window); }, Qt::QueuedConnection);
            deleteLater();
        }
        return false;
    }
};

} // namespace

void Tray::activateWhenShown(QWindow* window)
{
    if (!window)
        return;
    if (window->isExposed())
        activateNow(window);
    else if (!window->findChild<QObject*>(QLatin1String(ActivateOnExpose::name), Qt::FindDirectChildrenOnly))
        new ActivateOnExpose(window);
}

void Tray::showWhenHosted()
{
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        icon_.show();
        hostWatch_.stop();
    }
}
