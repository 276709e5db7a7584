#include "insertion/Paster.h"

#include "platform/Desktop.h"
#include "platform/KeyEvents.h"
#include "platform/WindowSystem.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <chrono>

using namespace std::chrono_literals;

// One line per insertion: what became of it, where, and why when it did not
// land (never the text itself).
Q_LOGGING_CATEGORY(insertionLog, "vocelle.insertion", QtInfoMsg)

namespace Paster {

namespace {

constexpr auto kRemotePause = 100ms;
constexpr auto kKeyPressPause = 30ms;

std::optional<qint64> pidOf(const std::optional<RunningApp>& app)
{
    if (!app || app->pid <= 0)
        return std::nullopt;
    return app->pid;
}

bool inSet(const QSet<QString>& set, const std::optional<RunningApp>& app)
{
    return app && !app->appId.isEmpty() && set.contains(app->appId.toLower());
}

// Notes the element's text changes and caret moves while it is alive.
class ChangeWatch {
public:
    ChangeWatch(Accessibility& access, const AccessibleRef& element)
        : m_access(access)
        , m_seen(std::make_shared<bool>(false))
    {
        if (!element)
            return;
        auto seen = m_seen;
        m_text = access.watchTextChanged(element, [seen] { *seen = true; });
        m_caret = access.watchCaretMoved(element, [seen] { *seen = true; });
    }
    ~ChangeWatch()
    {
        if (m_text)
            m_access.unwatch(m_text);
        if (m_caret)
            m_access.unwatch(m_caret);
    }
    ChangeWatch(const ChangeWatch&) = delete;
    ChangeWatch& operator=(const ChangeWatch&) = delete;

    std::function<bool()> seen() const
    {
        auto seen = m_seen;
        return [seen] { return *seen; };
    }

private:
    Accessibility& m_access;
    std::shared_ptr<bool> m_seen;
    int m_text = 0;
    int m_caret = 0;
};

Outcome finished(Outcome out, const std::optional<RunningApp>& into, const QElapsedTimer& clock,
                 const char* why = nullptr)
{
    QString line = QStringLiteral("insertion: %1 (how=%2, app=%3, pid=%4, %5 ms")
                       .arg(describe(out.result), out.how,
                            into && !into->appId.isEmpty() ? into->appId : QStringLiteral("unknown"))
                       .arg(into ? into->pid : 0)
                       .arg(clock.elapsed());
    if (why)
        line += QStringLiteral(", ") + QLatin1String(why);
    line += QLatin1Char(')');
    qCInfo(insertionLog).noquote() << line;
    return out;
}

} // namespace

QString describe(Result result)
{
    switch (result) {
    case Result::confirmed: return QStringLiteral("pasted, confirmed");
    case Result::unconfirmed: return QStringLiteral("pasted, unconfirmed");
    case Result::spliced: return QStringLiteral("spliced");
    case Result::fallback: return QStringLiteral("fallback");
    case Result::failed: return QStringLiteral("failed");
    }
    return {};
}

Services desktop()
{
    return Services {&Desktop::windowSystem(), &Desktop::keyEvents(), &Desktop::accessibility(),
                     &Desktop::clipboard()};
}

const QSet<QString>& terminalBundleIDs()
{
    static const QSet<QString> ids {
        "com.apple.terminal", "com.googlecode.iterm2", "com.mitchellh.ghostty", "io.alacritty",
        "org.alacritty", "net.kovidgoyal.kitty", "com.github.wez.wezterm", "dev.warp.warp-stable",
        "dev.warp.warp", "co.zeit.hyper", "com.raphaelamorim.rio",
        // Linux terminals, by desktop-file id and by WM_CLASS class.
        "org.gnome.terminal", "gnome-terminal", "gnome-terminal-server", "org.kde.konsole",
        "konsole", "xterm", "uxterm", "alacritty", "kitty", "xfce4-terminal",
        "org.xfce.terminal", "com.gexperts.tilix", "tilix", "terminator", "org.wezfurlong.wezterm",
        "wezterm", "foot", "footclient", "urxvt", "rxvt", "com.mitchellh.ghostty", "ghostty",
        "org.gnome.console", "kgx", "org.gnome.ptyxis", "ptyxis", "mate-terminal", "lxterminal",
        "qterminal", "st", "st-256color", "terminology", "sakura", "guake", "org.kde.yakuake",
        "yakuake", "warp", "rio"};
    return ids;
}

const QSet<QString>& remoteDesktopBundleIDs()
{
    static const QSet<QString> ids {
        "com.microsoft.rdc.macos", "com.microsoft.rdc.mac", "com.citrix.receiver.nomas",
        "com.citrix.receiver.icaviewer.mac", "com.mspanywhere.console",
        "com.beanywhere.msp-anywhere-viewer", "com.beanywhere.mspa-standalone",
        "com.apple.screensharing", "com.p5sys.jump.mac.viewer", "com.teamviewer.teamviewer",
        "com.philandro.anydesk", "com.vmware.fusion", "com.vmware.horizon",
        "com.omnissa.horizon.client.mac", "com.parallels.desktop.console", "com.utmapp.utm",
        "com.edovia.screens.mac", "com.edovia.screens5.mac"};
    return ids;
}

const QSet<QString>& commandKeyPressBundleIDs()
{
    static const QSet<QString> ids {"com.mspanywhere.console", "com.beanywhere.msp-anywhere-viewer",
                                    "com.beanywhere.mspa-standalone"};
    return ids;
}

QList<Clipboard::Item> snapshot(Clipboard& clipboard)
{
    return clipboard.snapshot();
}

void restore(Clipboard& clipboard, const QList<Clipboard::Item>& items, quint64 ifUnchangedSince)
{
    if (!clipboard.unchangedSince(ifUnchangedSince))
        return;
    QList<Clipboard::Item> copies = items;
    if (!copies.isEmpty()) {
        copies.first().append({transientType, {}});
        copies.first().append({autoGeneratedType, {}});
    }
    clipboard.write(copies);
}

bool postCommandV(KeyEvents& keys, bool withShift)
{
    if (!keys.available())
        return false;
    keys.releaseHeldModifiers();
    keys.post(KeyEvents::Key::Control, true);
    if (withShift)
        keys.post(KeyEvents::Key::Shift, true);
    keys.post(KeyEvents::Key::V, true);
    keys.post(KeyEvents::Key::V, false);
    if (withShift)
        keys.post(KeyEvents::Key::Shift, false);
    keys.post(KeyEvents::Key::Control, false);
    keys.flush();
    return true;
}

QCoro::Task<bool> postCommandVKeyPress(KeyEvents& keys, bool withShift)
{
    if (!keys.available())
        co_return false;
    keys.releaseHeldModifiers();
    keys.post(KeyEvents::Key::Control, true);
    if (withShift)
        keys.post(KeyEvents::Key::Shift, true);
    keys.flush();
    co_await QCoro::sleepFor(kKeyPressPause);
    keys.post(KeyEvents::Key::V, true);
    keys.flush();
    co_await QCoro::sleepFor(kKeyPressPause);
    keys.post(KeyEvents::Key::V, false);
    keys.flush();
    co_await QCoro::sleepFor(kKeyPressPause);
    if (withShift)
        keys.post(KeyEvents::Key::Shift, false);
    keys.post(KeyEvents::Key::Control, false);
    keys.flush();
    co_return true;
}

QCoro::Task<Outcome> paste(QString text, std::optional<RunningApp> into, Services s)
{
    Clipboard& clipboard = *s.clipboard;
    Accessibility& access = *s.access;
    QElapsedTimer clock;
    clock.start();

    // 1. The text goes on the clipboard, marked as not worth recording.
    const QList<Clipboard::Item> saved = snapshot(clipboard);
    const quint64 token = clipboard.write({Clipboard::Item {
        {QStringLiteral("text/plain"), text.toUtf8()}, {transientType, {}}, {autoGeneratedType, {}}}});

    // 2. Without key events the user pastes by hand.
    if (!s.keys->available()) {
        co_return finished({QStringLiteral("clipboard-only"), std::nullopt, Result::fallback}, into, clock,
                           "no key events");
    }

    // 3.-4. The field and what the target allows.
    const std::optional<RunningApp> frontmost = s.windows->frontmostApp();
    const AccessibleRef element = focusedElement(s, into ? into : frontmost);
    const bool remote = inSet(remoteDesktopBundleIDs(), into);
    const bool terminal = inSet(terminalBundleIDs(), into);
    const bool axAllowed = !into || (!remote && !terminal);

    // 5. Keys go only to the application that is still in front.
    const bool stillFront = pidOf(frontmost) == pidOf(into);

    std::optional<QString> before;
    bool posted = false;
    const char* why = stillFront ? nullptr : "target no longer in front";
    if (stillFront) {
        // 6.-7.
        if (element)
            before = realValue(access, element);
        if (remote)
            co_await QCoro::sleepFor(kRemotePause);

        // 8. Listening from before the keys, so the field's own reports of
        // the paste are not missed.
        const AccessibleRef checked = axAllowed ? element : AccessibleRef {};
        ChangeWatch changes(access, checked);
        if (inSet(commandKeyPressBundleIDs(), into))
            posted = co_await postCommandVKeyPress(*s.keys, terminal);
        else
            posted = postCommandV(*s.keys, terminal);

        if (posted) {
            // Named first: GCC 12 destroys class temporaries of a co_await twice.
            QCoro::Task<Evidence> check = pasteEvidence(access, checked, before, text,
                [&clipboard, token] { return clipboard.fetchedSince(token); }, changes.seen());
            const Evidence evidence = co_await std::move(check);
            if (evidence == Evidence::landed) {
                restore(clipboard, saved, token);
                std::optional<LearnContext> learn;
                if (element) {
                    learn = learnContext(access, element, text);
                    if (!learn)
                        learn = webLearnContext(access, element, text);
                }
                co_return finished({QStringLiteral("system-events"), learn, Result::confirmed}, into, clock);
            }
            if (evidence == Evidence::unconfirmed) {
                std::optional<LearnContext> learn;
                if (element)
                    learn = webLearnContext(access, element, text);
                co_return finished({QStringLiteral("system-events"), learn, Result::unconfirmed}, into, clock);
            }
            why = clipboard.fetchedSince(token) ? "the field did not change" : "the target never took the text";
        } else {
            why = "keys could not be posted";
        }
    }

    // 9. Splice the text in at the caret.
    if (axAllowed && element) {
        const std::optional<QString> spliceBefore = realValue(access, element);
        // A paste that arrived after the last check must not land twice.
        if (posted && spliceBefore && landed(*spliceBefore, before, text)) {
            restore(clipboard, saved, token);
            std::optional<LearnContext> learn = learnContext(access, element, text);
            if (!learn)
                learn = webLearnContext(access, element, text);
            co_return finished({QStringLiteral("system-events"), learn, Result::confirmed}, into, clock);
        }
        if (const auto splice = axSpliceAtCaret(access, element, text)) {
            const std::optional<QString> after = realValue(access, element);
            if (insertionConfirmed(spliceBefore, after, text)) {
                restore(clipboard, saved, token);
                co_return finished({QStringLiteral("ax"),
                                    LearnContext {element, splice->prefix, text, splice->suffix},
                                    Result::spliced},
                                   into, clock, why);
            }
        }
    }
    co_return finished({QStringLiteral("clipboard-only"), std::nullopt, posted ? Result::failed : Result::fallback},
                       into, clock, why);
}

} // namespace Paster
