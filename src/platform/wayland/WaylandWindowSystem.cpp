#include "platform/wayland/WaylandWindowSystem.h"

#include "platform/DesktopEntryNames.h"
#include "platform/ProcessInfo.h"
#include "platform/wayland/KWinActiveWindow.h"
#include "platform/wayland/SwayIpc.h"
#include "platform/wayland/WaylandConnection.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <atspi/atspi.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

QString nameOf(AtspiAccessible* acc)
{
    gchar* name = atspi_accessible_get_name(acc, nullptr);
    const QString out = QString::fromUtf8(name ? name : "");
    g_free(name);
    return out;
}

// The executable's name: what X11 desktops would find in WM_CLASS for most
// programs, and the desktop-file id for many.
QString executableName(qint64 pid)
{
    if (pid <= 0)
        return {};
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (!exe.isEmpty())
        return QFileInfo(exe).fileName();
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll().trimmed()) : QString();
}

// How long the main thread waits for programs to say whether a frame of
// theirs is active (a program that has not said by then is not waited for
// again while its answer is outstanding), and how long that answer may
// still come.
constexpr int kScanMs = 60;
constexpr int kAnswerMs = 10000;
// How long a look that holds nothing up waits for them.
constexpr int kAskMs = 800;

const QString registryService = QStringLiteral("org.a11y.atspi.Registry");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");

// The accessibility bus, on a connection of our own (its calls wait for no
// event loop).
QDBusConnection accessibilityBus()
{
    static const QString name = QStringLiteral("vocelle-accessibility-scan");
    QDBusConnection bus(name);
    if (bus.isConnected())
        return bus;
    QDBusConnection::disconnectFromBus(name);
    QString address = qEnvironmentVariable("AT_SPI_BUS_ADDRESS");
    if (address.isEmpty()) {
        const QDBusMessage reply = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
            QDBus::Block, kScanMs);
        address = reply.arguments().value(0).toString();
    }
    return address.isEmpty() ? bus : QDBusConnection::connectToBus(address, name);
}

QDBusMessage accessibleCall(const QString& service, const QString& path, const QString& method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.a11y.atspi.Accessible"), method);
    call.setAutoStartService(false);
    return call;
}

// An accessible object: the connection it lives on and its path there.
struct Reference {
    QString service;
    QString path;
};

// The (service, path) list of an answer to GetChildren.
QList<Reference> references(const QDBusMessage& reply)
{
    QList<Reference> out;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return out;
    const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
    if (list.currentType() != QDBusArgument::ArrayType)
        return out;
    list.beginArray();
    while (!list.atEnd()) {
        Reference r;
        QDBusObjectPath path;
        list.beginStructure();
        list >> r.service >> path;
        list.endStructure();
        r.path = path.path();
        out.append(r);
    }
    list.endArray();
    return out;
}

// The process of a connection to the bus (a unique name stands for one
// connection for as long as the bus runs).
qint64 processOf(QDBusConnection& bus, const QString& service)
{
    static QHash<QString, qint64> known;
    if (const auto it = known.constFind(service); it != known.cend())
        return *it;
    const QDBusReply<uint> pid = bus.interface() ? bus.interface()->servicePid(service) : QDBusReply<uint>();
    if (!pid.isValid())
        return 0;
    known.insert(service, pid.value());
    return pid.value();
}

QDBusPendingCall askName(QDBusConnection& bus, const Reference& app)
{
    QDBusMessage get = QDBusMessage::createMethodCall(app.service, app.path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.a11y.atspi.Accessible") << QStringLiteral("Name");
    get.setAutoStartService(false);
    return bus.asyncCall(get, kAnswerMs);
}

QString nameIn(const QDBusPendingCall& call)
{
    const QDBusMessage reply = QDBusPendingReply<>(call).reply();
    return call.isFinished() && reply.type() == QDBusMessage::ReplyMessage
        ? reply.arguments().value(0).value<QDBusVariant>().variant().toString()
        : QString();
}

bool answered(const QDBusPendingCall& call)
{
    return call.isFinished() && QDBusPendingReply<>(call).reply().type() == QDBusMessage::ReplyMessage;
}

// Another process of this program (the pill's, which never takes the
// focus): never the window in front.
bool ourProgram(qint64 pid)
{
    static const QString ours = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return !ours.isEmpty() && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() == ours;
}

// mutter 44 on draws the frames of its X server's windows in a program of
// its own, whose frame around the window with the keyboard the
// accessibility bus reports active: it stands for no program of the
// user's, and the window inside it is known from the X server.
bool drawsXFrames(qint64 pid)
{
    return executableName(pid) == QLatin1String("mutter-x11-frames");
}

RunningApp withToplevel(RunningApp app, const WaylandConnection::Toplevel* toplevel)
{
    if (toplevel)
        app.window = toplevel->serial;
    app.appId = WaylandWindowSystem::appIdFor(app.pid, toplevel ? toplevel->appId : QString());
    if (const std::optional<QString> named = DesktopEntryNames::name(app.appId, app.name))
        app.name = *named;
    else if (app.name.isEmpty())
        app.name = toplevel && !toplevel->appId.isEmpty() ? toplevel->appId : app.appId;
    return app;
}

// The first value of a window's property of that type, whole.
QByteArray property(xcb_connection_t* x, xcb_window_t window, const char* name, xcb_atom_t type)
{
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(x, xcb_intern_atom(x, 1, uint16_t(strlen(name)), name), nullptr);
    if (!atom)
        return {};
    const xcb_atom_t named = atom->atom;
    std::free(atom);
    if (named == XCB_ATOM_NONE)
        return {};
    xcb_get_property_reply_t* reply
        = xcb_get_property_reply(x, xcb_get_property(x, 0, window, named, type, 0, 1024), nullptr);
    if (!reply)
        return {};
    const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    std::free(reply);
    return value;
}

quint32 firstCardinal(const QByteArray& value)
{
    quint32 v = 0;
    if (value.size() >= int(sizeof v))
        std::memcpy(&v, value.constData(), sizeof v);
    return v;
}

// The application of the window the X server's window manager (the
// compositor) names active: none while a Wayland window is. A connection of
// its own each time, which a lost X server does not take the process with.
std::optional<RunningApp> xwaylandActiveApp()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return std::nullopt;
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    std::optional<RunningApp> found;
    if (x && !xcb_connection_has_error(x)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
        const xcb_window_t active = firstCardinal(property(x, root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW));
        if (active != XCB_WINDOW_NONE) {
            RunningApp app;
            app.window = active;
            app.pid = firstCardinal(property(x, active, "_NET_WM_PID", XCB_ATOM_CARDINAL));
            // WM_CLASS: the instance, then the class.
            const QList<QByteArray> names = property(x, active, "WM_CLASS", XCB_ATOM_STRING).split('\0');
            app.name = QString::fromLocal8Bit(names.value(1));
            app.appId = app.name.toLower();
            if (app.pid > 0 || !app.appId.isEmpty())
                found = app;
        }
    }
    xcb_disconnect(x);
    return found;
}

} // namespace

WaylandWindowSystem::WaylandWindowSystem(WaylandConnection* connection)
    : connection_(connection)
{
}

WaylandWindowSystem::~WaylandWindowSystem() = default;

bool WaylandWindowSystem::followKWin()
{
    auto kwin = std::make_unique<KWinActiveWindow>();
    if (!kwin->start())
        return false;
    kwin_ = std::move(kwin);
    return true;
}

QString WaylandWindowSystem::appIdFor(qint64 pid, const QString& toplevelAppId)
{
    QString id = toplevelAppId.trimmed();
    if (id.endsWith(QLatin1String(".desktop")))
        id.chop(8);
    if (id.isEmpty())
        id = executableName(pid);
    return id.toLower();
}

namespace {

// One look for the program whose frame is active: every program is asked at
// once, and the first whose frame says it is active is the one. One that
// does not answer in a moment (a frozen one, even the one in front) is not
// waited for again while its answer is outstanding: the window in front is
// then not known, and gets no paste chord.
class FrameScan {
public:
    explicit FrameScan(int patienceMs = kScanMs)
        : patienceMs_(patienceMs)
    {
        clock_.start();
        // Our own windows are asked of Qt: a call over the bus to ourselves
        // would wait for the very thread that makes it.
        if (QGuiApplication::focusWindow()) {
            found_.pid = QCoreApplication::applicationPid();
            found_.name = QGuiApplication::applicationDisplayName();
            done_ = true;
            return;
        }
        bus_ = accessibilityBus();
        if (!bus_.isConnected()) {
            done_ = true;
            return;
        }
        listed_ = bus_.asyncCall(accessibleCall(registryService, rootPath, QStringLiteral("GetChildren")), kAnswerMs);
    }

    // The answer, once it is known or the time is up.
    std::optional<RunningApp> step()
    {
        if (!done_)
            done_ = look() || timeUp();
        return done_ ? std::optional<RunningApp>(found_) : std::nullopt;
    }

private:
    struct Asked {
        Reference app;
        qint64 pid = 0;
        QDBusPendingCall frames;
        QDBusPendingCall name;
        QList<QDBusPendingCall> states;
        bool listed = false;
    };

    void askPrograms()
    {
        for (auto it = outstanding().begin(); it != outstanding().end();) {
            const bool over = std::all_of(it->cbegin(), it->cend(), [](const auto& c) { return c.isFinished(); });
            it = over ? outstanding().erase(it) : std::next(it);
        }
        for (const Reference& app : references(QDBusPendingReply<>(listed_).reply())) {
            const qint64 pid = processOf(bus_, app.service);
            if (pid <= 0 || pid == QCoreApplication::applicationPid() || ourProgram(pid) || drawsXFrames(pid)
                || outstanding().contains(app.service))
                continue;
            asked_.push_back({app, pid,
                              bus_.asyncCall(accessibleCall(app.service, app.path, QStringLiteral("GetChildren")), kAnswerMs),
                              askName(bus_, app), {}, false});
        }
    }

    // Whether the answer is known: true once a frame says it is active
    // (with the program's name, where it has come), or every program has
    // answered.
    bool look()
    {
        if (!programsAsked_) {
            if (!listed_.isFinished())
                return false;
            programsAsked_ = true;
            askPrograms();
        }
        if (active_) {
            if (!active_->name.isFinished())
                return false;
            found_.name = nameIn(active_->name);
            return true;
        }
        bool waiting = false;
        for (Asked& a : asked_) {
            if (!a.listed) {
                if (!a.frames.isFinished()) {
                    waiting = true;
                    continue;
                }
                a.listed = true;
                for (const Reference& frame : references(QDBusPendingReply<>(a.frames).reply()))
                    a.states.append(bus_.asyncCall(accessibleCall(frame.service, frame.path, QStringLiteral("GetState")),
                                                   kAnswerMs));
            }
            for (const QDBusPendingCall& state : std::as_const(a.states)) {
                if (!state.isFinished()) {
                    waiting = true;
                    continue;
                }
                const QList<uint> words = qdbus_cast<QList<uint>>(QDBusPendingReply<>(state).reply().arguments().value(0));
                if (!words.isEmpty() && (words.first() & (1u << ATSPI_STATE_ACTIVE))) {
                    active_ = &a;
                    found_.pid = a.pid;
                    return look();
                }
            }
        }
        return !waiting;
    }

    // Those that have not answered are not waited for again until they do.
    bool timeUp()
    {
        if (clock_.elapsed() < patienceMs_)
            return false;
        for (const Asked& a : asked_) {
            QList<QDBusPendingCall> pending {a.frames};
            pending.append(a.states);
            if (!std::all_of(pending.cbegin(), pending.cend(), [](const auto& c) { return answered(c); }))
                outstanding().insert(a.app.service, pending);
        }
        return true;
    }

    static QHash<QString, QList<QDBusPendingCall>>& outstanding()
    {
        static QHash<QString, QList<QDBusPendingCall>> calls;
        return calls;
    }

    QDBusConnection bus_ {QString()};
    QDBusPendingCall listed_ = QDBusPendingCall::fromCompletedCall(QDBusMessage());
    bool programsAsked_ = false;
    std::vector<Asked> asked_;
    const Asked* active_ = nullptr;
    QElapsedTimer clock_;
    int patienceMs_;
    RunningApp found_;
    bool done_ = false;
};

} // namespace

RunningApp WaylandWindowSystem::activeFrameApp()
{
    FrameScan scan;
    for (;;) {
        if (const std::optional<RunningApp> found = scan.step())
            return *found;
        QThread::usleep(500);
    }
}

QCoro::Task<RunningApp> WaylandWindowSystem::askActiveFrameApp()
{
    FrameScan scan(kAskMs);
    for (;;) {
        if (const std::optional<RunningApp> found = scan.step())
            co_return *found;
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(1));
        co_await pause;
    }
}

std::optional<RunningApp> WaylandWindowSystem::frontmostApp()
{
    return frontmostApp(activeFrameApp());
}

QCoro::Task<std::optional<RunningApp>> WaylandWindowSystem::askFrontmostApp()
{
    QCoro::Task<RunningApp> asking = askActiveFrameApp();
    const RunningApp frame = co_await std::move(asking);
    co_return frontmostApp(frame);
}

std::optional<RunningApp> WaylandWindowSystem::frontmostApp(RunningApp frame)
{
    const WaylandConnection::Toplevel* toplevel = nullptr;
    if (connection_ && connection_->toplevels()) {
        connection_->roundtrip();
        toplevel = connection_->activeToplevel();
    }
    // sway, or KWin's script, says itself whose window has the keyboard:
    // the process of a program that is not on the accessibility bus too
    // (terminals, windows with accessibility off), which a paste check needs
    // to tell the target's fetch of the clipboard from anyone else's.
    std::optional<qint64> focused = SwayIpc::focusedPid();
    if (!focused && kwin_)
        focused = kwin_->pid();
    if (focused && *focused != frame.pid)
        frame = RunningApp {*focused, {}, {}, 0};
    if (frame.pid == 0 && !toplevel) {
        // A program on the compositor's X server (xterm and other X
        // toolkits are not on the accessibility bus).
        if (xwayland_ && !focused)
            return xwaylandActiveApp();
        return std::nullopt;
    }
    return withToplevel(frame, toplevel);
}

bool WaylandWindowSystem::activate(const RunningApp& app)
{
    // Only the compositor's toplevel list can ask for another window.
    if (!connection_ || !connection_->toplevels())
        return false;
    for (const WaylandConnection::Toplevel& t : connection_->toplevelList()) {
        if ((app.window && t.serial == app.window)
            || (!app.window && appIdFor(0, t.appId) == app.appId && !app.appId.isEmpty())) {
            connection_->activateToplevel(t);
            return true;
        }
    }
    return false;
}

bool WaylandWindowSystem::runsTerminal(const RunningApp& app)
{
    return ProcessInfo::holdsTerminal(app.pid);
}

// The applications with a window on the accessibility bus, oldest first,
// for a compositor without a toplevel list (KWin, mutter); ours left out.
QList<RunningApp> WaylandWindowSystem::accessibleApps()
{
    QList<RunningApp> apps;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop)
        return apps;
    const qint64 self = QCoreApplication::applicationPid();
    const gint count = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (!app)
            continue;
        // Never a call to ourselves: it would wait for the thread making it.
        const qint64 pid = qint64(atspi_accessible_get_process_id(app, nullptr));
        if (pid > 0 && pid != self && !drawsXFrames(pid) && atspi_accessible_get_child_count(app, nullptr) > 0) {
            RunningApp found;
            found.pid = pid;
            found.name = nameOf(app);
            found = withToplevel(found, nullptr);
            if (!found.appId.isEmpty())
                apps.append(found);
        }
        g_object_unref(app);
    }
    g_object_unref(desktop);
    return apps;
}

QList<RunningApp> WaylandWindowSystem::runningApps()
{
    QList<RunningApp> apps;
    if (!connection_ || !connection_->toplevels())
        return accessibleApps(); // no list of windows from the compositor
    connection_->roundtrip();
    const DesktopEntryNames::Catalog names;
    for (const WaylandConnection::Toplevel& t : connection_->toplevelList()) {
        if (t.appId.isEmpty())
            continue;
        RunningApp app;
        app.window = t.serial;
        app.appId = appIdFor(0, t.appId);
        app.name = names.name(app.appId).value_or(t.appId);
        apps.append(app);
    }
    return apps;
}

namespace {

void onWindowActivated(AtspiEvent* event, void* self)
{
    if (!event)
        return;
    static_cast<WaylandActivationWatcher*>(self)->activated();
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

} // namespace

WaylandActivationWatcher::WaylandActivationWatcher(WaylandConnection* connection,
                                                   std::function<void(const RunningApp&)> onActivated,
                                                   QObject* parent)
    : QObject(parent)
    , onActivated_(std::move(onActivated))
    , connection_(connection)
{
    if (connection_ && connection_->toplevels())
        connect(connection_, &WaylandConnection::toplevelActivated, this, [this] { activated(); });
    // The accessibility bus too, where the compositor lists its windows: the
    // application's own frame may say it is active only after the
    // compositor has told of the change, and the other's may still say so.
    auto* listener = atspi_event_listener_new(onWindowActivated, this, nullptr);
    if (atspi_event_listener_register(listener, "window:activate", nullptr)) {
        atspi_event_listener_register(listener, "window:deactivate", nullptr);
        listener_ = listener;
    } else {
        g_object_unref(listener);
    }
}

WaylandActivationWatcher::~WaylandActivationWatcher()
{
    if (auto* listener = static_cast<AtspiEventListener*>(listener_)) {
        atspi_event_listener_deregister(listener, "window:activate", nullptr);
        atspi_event_listener_deregister(listener, "window:deactivate", nullptr);
        g_object_unref(listener);
    }
}

void WaylandActivationWatcher::activated()
{
    // After the event: the frame's state follows it. Looked for without
    // holding up the loop, and only the newest look is told.
    QTimer::singleShot(0, this, [this] {
        [](QPointer<WaylandActivationWatcher> self, quint64 look) -> QCoro::Task<> {
            QCoro::Task<RunningApp> asking = WaylandWindowSystem::askActiveFrameApp();
            const RunningApp frame = co_await std::move(asking);
            if (!self || look != self->looks_)
                co_return;
            WaylandWindowSystem windows(self->connection_);
            const std::optional<RunningApp> app = windows.frontmostApp(frame);
            // Told once per change, however many events tell of it.
            if (!app || *app == self->last_)
                co_return;
            self->last_ = *app;
            self->onActivated_(*app);
        }(this, ++looks_);
    });
}
