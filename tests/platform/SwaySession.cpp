#include "platform/SwaySession.h"

#include "platform/DesktopTarget.h"
#include "platform/wayland/WaylandClipboard.h"
#include "platform/wayland/SwayIpc.h"
#include "platform/wayland/WaylandConnection.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QCoro/QCoroTask>
#include <QThread>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include <wayland-client.h>

#include <cstring>

#include <unistd.h>

SwaySession::SwaySession(QStringList configLines, bool xwayland)
    : dir_(QDir::tempPath() + QStringLiteral("/vocelle-sway-XXXXXX"))
    , configLines_(std::move(configLines))
    , xwayland_(xwayland)
{
}

SwaySession::~SwaySession()
{
    stopProcess(process_, 5000);
}

bool SwaySession::start(QString* why)
{
    auto fail = [why](const QString& text) {
        *why = text;
        return false;
    };
    QString missing;
    if (!havePrograms({QStringLiteral("sway"), QStringLiteral("swaymsg"), QStringLiteral("unshare")}, &missing))
        return fail(missing + QStringLiteral(" is not installed (scripts/setup installs it)"));
    if (!dir_.isValid())
        return fail(QStringLiteral("no temporary folder"));
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile config(dir_.filePath(QStringLiteral("config")));
    if (!config.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write sway's configuration"));
    // sway names its X server to the commands it runs.
    const QString x11File = dir_.filePath(QStringLiteral("x11"));
    QFile report(dir_.filePath(QStringLiteral("x11.sh")));
    if (xwayland_
        && (!report.open(QIODevice::WriteOnly)
            || report.write(QStringLiteral("printf '%s\\n%s\\n' \"$DISPLAY\" \"$XAUTHORITY\" > '%1.part' && mv '%1.part' '%1'\n")
                                .arg(x11File).toUtf8()) < 0))
        return fail(QStringLiteral("cannot write the X server's report"));
    report.close();
    const QStringList lines = QStringList {
        xwayland_ ? QStringLiteral("xwayland force") : QStringLiteral("xwayland disable"),
        xwayland_ ? QStringLiteral("exec sh ") + report.fileName() : QString(),
        QStringLiteral("output HEADLESS-1 resolution 1280x800"),
        QStringLiteral("focus_on_window_activation focus"),
    } + configLines_;
    config.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    config.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
    env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("DISPLAY"));
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardOutputFile(dir_.filePath(QStringLiteral("sway.log")));
    const QStringList sway {QStringLiteral("sway"), QStringLiteral("-c"), config.fileName()};
    if (::getuid() == 0) {
        // As root, sway runs as another user in a user namespace. That user
        // needs an entry in /etc/passwd: newer Xwayland (Debian 13's) lets in
        // only clients of its own user, looked up by name, so with no entry
        // no X client gets in. nobody is on every system; uid 1000 is not.
        process_.start(QStringLiteral("unshare"), QStringList {QStringLiteral("--user"), QStringLiteral("--map-user=65534"),
                                                               QStringLiteral("--map-group=65534")} + sway);
    } else {
        process_.start(sway.first(), sway.mid(1));
    }
    if (!process_.waitForStarted(5000))
        return fail(QStringLiteral("sway did not start"));
    const bool up = spinUntil([this] {
        if (process_.state() != QProcess::Running)
            return true;
        const QStringList sockets = QDir(dir_.path()).entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
        if (!QFile::exists(dir_.filePath(QStringLiteral("wayland-1"))) || sockets.isEmpty())
            return false;
        ipc_ = dir_.filePath(sockets.first());
        return true;
    }, 10000);
    if (!up || process_.state() != QProcess::Running)
        return fail(QStringLiteral("sway did not come up:\n") + log());
    display_ = dir_.filePath(QStringLiteral("wayland-1"));
    if (!message({QStringLiteral("-t"), QStringLiteral("get_version")}))
        return fail(QStringLiteral("sway does not answer"));
    if (xwayland_) {
        QFile file(x11File);
        if (!spinUntil([&] { return file.exists(); }, 20000) || !file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("sway never said where its X server is:\n") + log());
        const QStringList named = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        x11_ = {{QStringLiteral("DISPLAY"), named.value(0)}};
        if (!named.value(1).isEmpty())
            x11_.append({QStringLiteral("XAUTHORITY"), named.value(1)});
    }
    return true;
}

bool SwaySession::addToConfig(const QStringList& lines)
{
    QFile config(dir_.filePath(QStringLiteral("config")));
    if (!config.open(QIODevice::Append))
        return false;
    config.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    config.close();
    QByteArray out;
    return message({QStringLiteral("reload")}, &out) && !out.contains("\"success\": false");
}

QList<QPair<QString, QString>> SwaySession::clientEnvironment() const
{
    return QList<QPair<QString, QString>> {
        {QStringLiteral("WAYLAND_DISPLAY"), display_},
        {QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland")},
        {QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("sway")},
        {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland")},
        {QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland")},
        // Software rendering: the headless compositor offers no GPU buffers.
        {QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software")},
        {QStringLiteral("SWAYSOCK"), ipc_},
    } + x11_;
}

bool SwaySession::message(const QStringList& args, QByteArray* out) const
{
    QProcess p;
    p.start(QStringLiteral("swaymsg"), QStringList {QStringLiteral("-s"), ipc_, QStringLiteral("-r")} + args);
    // A reload re-reads the configuration and redraws: on a busy machine
    // that takes seconds.
    if (!p.waitForFinished(desktopPatienceMs)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

qint64 SwaySession::focusedPid() const
{
    QByteArray tree;
    if (!message({QStringLiteral("-t"), QStringLiteral("get_tree")}, &tree))
        return 0;
    return SwayIpc::focusedPidIn(QJsonDocument::fromJson(tree).object());
}

QString SwaySession::log() const
{
    QFile file(dir_.filePath(QStringLiteral("sway.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().right(4000)) : QString();
}

QString waylandClipboardText(const QString& display)
{
    QString text;
    std::unique_ptr<QThread> reader(QThread::create([&text, display] {
        WaylandConnection connection(display);
        WaylandClipboard clipboard(&connection);
        text = clipboard.text();
    }));
    reader->start();
    spinUntil([&] { return reader->isFinished(); }, desktopPatienceMs);
    return text;
}

std::optional<QList<Clipboard::Item>> waylandClipboard(const QString& display)
{
    std::optional<QList<Clipboard::Item>> items;
    std::unique_ptr<QThread> reader(QThread::create([&items, display] {
        WaylandConnection connection(display);
        WaylandClipboard clipboard(&connection);
        items = QCoro::waitFor(clipboard.snapshot());
    }));
    reader->start();
    spinUntil([&] { return reader->isFinished(); }, desktopPatienceMs);
    reader->wait(desktopPatienceMs);
    return items;
}

WaylandCopy::WaylandCopy(const QString& display, Clipboard::Item item)
{
    thread_.reset(QThread::create([this, display, item] {
        WaylandConnection connection(display);
        WaylandClipboard clipboard(&connection);
        const quint64 token = clipboard.write({item});
        offered_ = clipboard.holds(token);
        connection.dispatchUntil([this] { return done_.load(); }, 600000);
    }));
    thread_->start();
    spinUntil([this] { return offered_.load() || thread_->isFinished(); }, desktopPatienceMs);
}

WaylandCopy::~WaylandCopy()
{
    done_ = true;
    thread_->wait(desktopPatienceMs);
}

ClipboardReader::ClipboardReader(const QList<QPair<QString, QString>>& environment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [key, value] : environment)
        env.insert(key, value);
    process_.setProcessEnvironment(env);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setStandardErrorFile(QProcess::nullDevice());
    // Each content it reads adds a line to the log.
    process_.start(QStringLiteral("wl-paste"),
                   {QStringLiteral("--watch"), QStringLiteral("sh"), QStringLiteral("-c"),
                    QStringLiteral("cat > /dev/null; echo >> '%1'").arg(dir_.filePath(QStringLiteral("reads")))});
    process_.waitForStarted(5000);
}

ClipboardReader::~ClipboardReader()
{
    stopProcess(process_, 2000);
}

int ClipboardReader::reads() const
{
    QFile log(dir_.filePath(QStringLiteral("reads")));
    return log.open(QIODevice::ReadOnly) ? int(log.readAll().count('\n')) : 0;
}

VirtualPointer::VirtualPointer(const QString& display)
{
    display_ = wl_display_connect(display.toLocal8Bit().constData());
    if (!display_)
        return;
    wl_registry* registry = wl_display_get_registry(display_);
    static const wl_registry_listener listener = {
        [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
            auto* self = static_cast<VirtualPointer*>(data);
            if (!std::strcmp(interface, "wl_seat") && !self->seat_)
                self->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
            else if (!std::strcmp(interface, "zwlr_virtual_pointer_manager_v1"))
                self->manager_ = static_cast<zwlr_virtual_pointer_manager_v1*>(
                    wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
        },
        [](void*, wl_registry*, uint32_t) {},
    };
    wl_registry_add_listener(registry, &listener, this);
    wl_display_roundtrip(display_);
    if (manager_)
        pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager_, seat_);
    wl_display_roundtrip(display_);
}

VirtualPointer::~VirtualPointer()
{
    if (display_)
        wl_display_disconnect(display_);
}

void VirtualPointer::click(int x, int y)
{
    zwlr_virtual_pointer_v1_motion_absolute(pointer_, time(), uint32_t(x), uint32_t(y), 1280, 800);
    zwlr_virtual_pointer_v1_frame(pointer_);
    for (const uint32_t state : {WL_POINTER_BUTTON_STATE_PRESSED, WL_POINTER_BUTTON_STATE_RELEASED}) {
        zwlr_virtual_pointer_v1_button(pointer_, time(), 0x110 /* left */, state);
        zwlr_virtual_pointer_v1_frame(pointer_);
    }
    wl_display_roundtrip(display_);
}

ScopedEnvironment::ScopedEnvironment(const QList<QPair<QString, QString>>& variables)
{
    for (const auto& [name, value] : variables) {
        const QByteArray key = name.toUtf8();
        saved_.append({key, qEnvironmentVariableIsSet(key.constData()) ? std::optional(qgetenv(key.constData()))
                                                                      : std::nullopt});
        qputenv(key.constData(), value.toUtf8());
    }
}

ScopedEnvironment::~ScopedEnvironment()
{
    for (auto it = saved_.crbegin(); it != saved_.crend(); ++it) {
        if (it->second)
            qputenv(it->first.constData(), *it->second);
        else
            qunsetenv(it->first.constData());
    }
}
