#include "platform/portal/RemoteDesktopKeyEvents.h"

#include "platform/ActiveKeyboardLayout.h"
#include "platform/portal/DesktopPortal.h"
#include "platform/wayland/WaylandConnection.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QSaveFile>

#include <QCoro/QCoroTimer>

#include <chrono>
#include <memory>

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

Q_LOGGING_CATEGORY(remoteDesktopLog, "vocelle.keys.portal", QtInfoMsg)

namespace {

RemoteDesktopKeyEvents* activeInstance = nullptr;
constexpr uint keyboardDevice = 1;
constexpr uint persistUntilRevoked = 2;
// How long a key's call may take before it counts as lost.
constexpr int kCallTimeoutMs = 5000;

// The chord keys by their place on the keyboard (evdev codes): the
// compositor finds a keysym only in the layout in use, and a layout of
// another script has no "v"; toolkits take Ctrl with the key at the V
// position for Ctrl+V in every layout.
quint32 keycodeOf(KeyEvents::Key key)
{
    switch (key) {
    case KeyEvents::Key::Control: return KEY_LEFTCTRL;
    case KeyEvents::Key::Shift: return KEY_LEFTSHIFT;
    case KeyEvents::Key::V: return KEY_V;
    case KeyEvents::Key::Return: return KEY_ENTER;
    case KeyEvents::Key::Insert: return KEY_INSERT;
    case KeyEvents::Key::Y: return KEY_Y;
    }
    return 0;
}

QString readToken(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

void writeToken(const QString& file, const QString& token)
{
    if (file.isEmpty())
        return;
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(token.toUtf8());
    f.commit();
}

} // namespace

RemoteDesktopKeyEvents* RemoteDesktopKeyEvents::active()
{
    return activeInstance;
}

RemoteDesktopKeyEvents::RemoteDesktopKeyEvents(QString tokenFile, QObject* parent)
    : QObject(parent)
    , tokenFile_(std::move(tokenFile))
{
    activeInstance = this;
}

RemoteDesktopKeyEvents::~RemoteDesktopKeyEvents()
{
    if (activeInstance == this)
        activeInstance = nullptr;
    releaseHeldModifiers();
    DesktopPortal::closeSession(session_);
}

void RemoteDesktopKeyEvents::setState(State state)
{
    if (state_ == state)
        return;
    state_ = state;
    Q_EMIT stateChanged();
}

void RemoteDesktopKeyEvents::start()
{
    if (state_ != State::Idle)
        return;
    const uint version = DesktopPortal::version(DesktopPortal::remoteDesktopInterface());
    if (version == 0) {
        setState(State::Refused);
        return;
    }
    setState(State::Starting);
    const QVariantMap options {{QStringLiteral("session_handle_token"), QStringLiteral("vocelle_keys")}};
    DesktopPortal::request(this, DesktopPortal::remoteDesktopInterface(), QStringLiteral("CreateSession"), {options},
                           [this, version](uint response, const QVariantMap& results) {
        session_ = results.value(QStringLiteral("session_handle")).toString();
        if (response != DesktopPortal::success || session_.isEmpty()) {
            qCWarning(remoteDesktopLog) << "the desktop portal made no remote desktop session, response" << response;
            setState(State::Refused);
            return;
        }
        selectDevices(version);
    });
}

void RemoteDesktopKeyEvents::selectDevices(uint version)
{
    QVariantMap options {{QStringLiteral("types"), keyboardDevice}};
    // From version 2 on the portal can remember the user's answer.
    if (version >= 2) {
        options.insert(QStringLiteral("persist_mode"), persistUntilRevoked);
        const QString token = readToken(tokenFile_);
        if (!token.isEmpty())
            options.insert(QStringLiteral("restore_token"), token);
    }
    DesktopPortal::request(this, DesktopPortal::remoteDesktopInterface(), QStringLiteral("SelectDevices"),
                           {QVariant::fromValue(QDBusObjectPath(session_)), options},
                           [this](uint response, const QVariantMap&) {
        if (response != DesktopPortal::success) {
            setState(State::Refused);
            return;
        }
        startSession();
    });
}

void RemoteDesktopKeyEvents::startSession()
{
    DesktopPortal::request(this, DesktopPortal::remoteDesktopInterface(), QStringLiteral("Start"),
                           {QVariant::fromValue(QDBusObjectPath(session_)), QString(), QVariantMap()},
                           [this](uint response, const QVariantMap& results) {
        const uint devices = results.value(QStringLiteral("devices")).toUInt();
        if (response != DesktopPortal::success || !(devices & keyboardDevice)) {
            qCWarning(remoteDesktopLog) << "the remote desktop session was refused, response" << response;
            setState(State::Refused);
            return;
        }
        const QString token = results.value(QStringLiteral("restore_token")).toString();
        if (!token.isEmpty())
            writeToken(tokenFile_, token);
        qCInfo(remoteDesktopLog).noquote() << "keys: remote desktop session started";
        setState(State::Ready);
        // A compositor may lose the first key of a keyboard that has just
        // appeared: that one is a harmless one.
        send({KEY_RIGHTSHIFT, true, true});
        send({KEY_RIGHTSHIFT, false, true});
    });
}

void RemoteDesktopKeyEvents::send(Press press)
{
    const Press released {press.key, false, press.byCode};
    if (press.down)
        held_.insert(released);
    else
        held_.remove(released);
    queue_.append(press);
    sendNext();
}

void RemoteDesktopKeyEvents::sendNext()
{
    // One at a time: the portal handles calls on several threads at once,
    // and a modifier overtaken by its key is no modifier.
    if (inFlight_ || queue_.isEmpty())
        return;
    const Press press = queue_.takeFirst();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        DesktopPortal::remoteDesktopInterface(),
        press.byCode ? QStringLiteral("NotifyKeyboardKeycode") : QStringLiteral("NotifyKeyboardKeysym"));
    call.setArguments({QVariant::fromValue(QDBusObjectPath(session_)), QVariantMap(), int(press.key),
                       uint(press.down ? 1 : 0)});
    inFlight_ = true;
    auto* watcher = new QDBusPendingCallWatcher(DesktopPortal::bus().asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        inFlight_ = false;
        ++answered_;
        if (watcher->isError())
            ++refused_;
        sendNext();
    });
}

void RemoteDesktopKeyEvents::releaseHeldModifiers()
{
    // The user's own keys are not ours to release here (the desktop tells
    // no client about them); ours are.
    if (!available())
        return;
    const QSet<Press> held = held_;
    for (const Press& press : held)
        send(press);
}

bool RemoteDesktopKeyEvents::post(Key key, bool down)
{
    if (!available())
        return false;
    send({keycodeOf(key), down, true});
    return true;
}

bool RemoteDesktopKeyEvents::postKeysym(quint32 keysym, bool down)
{
    if (!available() || keysym == 0)
        return false;
    send({keysym, down, false});
    return true;
}

void RemoteDesktopKeyEvents::flush()
{
    // Every key went out when it was posted.
}

QList<QPair<quint32, bool>> RemoteDesktopKeyEvents::keyEventsFor(const QString& text)
{
    QList<QPair<quint32, bool>> out;
    const auto tap = [&out](quint32 keysym) {
        out.append({keysym, true});
        out.append({keysym, false});
    };
    // A CR LF pair is one line break.
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const uint c : normalized.toUcs4()) {
        if (c == '\n' || c == '\r') {
            // A line break adds a line: Return alone would send or run what
            // is there.
            out.append({XKB_KEY_Shift_L, true});
            tap(XKB_KEY_Return);
            out.append({XKB_KEY_Shift_L, false});
        } else if (c == '\t') {
            tap(XKB_KEY_Tab);
        } else if (c < 0x20 || c == 0x7f) {
            continue;
        } else if (const xkb_keysym_t keysym = xkb_utf32_to_keysym(c); keysym != XKB_KEY_NoSymbol) {
            tap(keysym);
        }
    }
    return out;
}

qsizetype RemoteDesktopKeyEvents::typeText(const QString& text)
{
    if (!available())
        return 0;
    for (const auto& [keysym, down] : keyEventsFor(text))
        send({keysym, down, false});
    // Every key is on its way; delivered() tells whether the desktop took them.
    return text.size();
}

QCoro::Task<bool> RemoteDesktopKeyEvents::delivered()
{
    // Each call is answered, or given up on after its time-out: the wait
    // ends when no answer came for longer than that.
    QPointer<RemoteDesktopKeyEvents> self(this);
    QElapsedTimer quiet;
    quiet.start();
    quint64 answered = answered_;
    while (self && !idle() && quiet.elapsed() < kCallTimeoutMs + 1000) {
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(10));
        co_await pause;
        if (self && self->answered_ != answered) {
            answered = self->answered_;
            quiet.restart();
        }
    }
    if (!self)
        co_return false;
    if (refused_ > 0 || !idle())
        qCWarning(remoteDesktopLog).noquote() << QStringLiteral("keys: %1 of the keys went unanswered or were refused")
                                                     .arg(refused_ + queue_.size() + (inFlight_ ? 1 : 0));
    const bool all = idle() && refused_ == 0;
    refused_ = 0;
    co_return all;
}

namespace {

using Context = std::unique_ptr<xkb_context, decltype(&xkb_context_unref)>;
using Keymap = std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)>;

// Whether the keymap has a key for every keysym that types `text`, on any
// level of the given layouts (all of them where none is given).
bool typesWith(xkb_keymap* map, const QString& text, std::optional<xkb_layout_index_t> only)
{
    QSet<quint32> onKeys;
    const xkb_keycode_t last = xkb_keymap_max_keycode(map);
    for (xkb_keycode_t key = xkb_keymap_min_keycode(map); key <= last; ++key) {
        const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(map, key);
        for (xkb_layout_index_t layout = 0; layout < layouts; ++layout) {
            if (only && layout != *only)
                continue;
            const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(map, key, layout);
            for (xkb_level_index_t level = 0; level < levels; ++level) {
                const xkb_keysym_t* syms = nullptr;
                const int n = xkb_keymap_key_get_syms_by_level(map, key, layout, level, &syms);
                for (int i = 0; i < n; ++i)
                    onKeys.insert(syms[i]);
            }
        }
    }
    const QList<QPair<quint32, bool>> events = RemoteDesktopKeyEvents::keyEventsFor(text);
    return std::all_of(events.cbegin(), events.cend(), [&onKeys](const QPair<quint32, bool>& e) {
        return onKeys.contains(e.first);
    });
}

} // namespace

bool RemoteDesktopKeyEvents::keymapTypes(const QByteArray& keymap, const QString& text)
{
    if (keymap.isEmpty())
        return true;
    const Context context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES), &xkb_context_unref);
    if (!context)
        return true;
    const Keymap map(xkb_keymap_new_from_buffer(context.get(), keymap.constData(), size_t(keymap.size()),
                                                XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS),
                     &xkb_keymap_unref);
    // Every layout: which one is in use only the compositor knows.
    return !map || typesWith(map.get(), text, std::nullopt);
}

bool RemoteDesktopKeyEvents::layoutTypes(const QString& layout, const QString& variant, const QString& text)
{
    const Context context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES), &xkb_context_unref);
    if (!context)
        return true;
    xkb_context_set_log_level(context.get(), XKB_LOG_LEVEL_CRITICAL);
    const QByteArray name = layout.toUtf8();
    const QByteArray kind = variant.toUtf8();
    const xkb_rule_names names {"evdev", "pc105", name.constData(), kind.isEmpty() ? nullptr : kind.constData(), nullptr};
    const Keymap map(xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS), &xkb_keymap_unref);
    // A layout this machine does not know tells nothing.
    return !map || typesWith(map.get(), text, 0);
}

void RemoteDesktopKeyEvents::setKeymapFrom(WaylandConnection* connection)
{
    keymapFrom_ = connection;
}

bool RemoteDesktopKeyEvents::canType(const QString& text)
{
    // A character with no keysym at all is not typed either.
    for (const uint c : text.toUcs4()) {
        if (c >= 0x20 && c != 0x7f && xkb_utf32_to_keysym(c) == XKB_KEY_NoSymbol)
            return false;
    }
    // The compositor presses a keysym only where the layout in use has it.
    if (const std::optional<ActiveKeyboardLayout::Layout> active = ActiveKeyboardLayout::current())
        return layoutTypes(active->layout, active->variant, text);
    WaylandConnection* wayland = keymapFrom_ ? keymapFrom_.data() : WaylandConnection::shared();
    if (!wayland)
        return true;
    // The keymap comes once the seat has a keyboard; ours is asked for late.
    if (wayland->keymap().isEmpty())
        wayland->roundtrip();
    return keymapTypes(wayland->keymap(), text);
}

bool RemoteDesktopKeyEvents::layoutHasKey(Key key)
{
    switch (key) {
    case Key::V: return canType(QStringLiteral("v"));
    case Key::Y: return canType(QStringLiteral("y"));
    default: return true;
    }
}
