#include "insertion/Paster.h"

#include "platform/Desktop.h"
#include "platform/DesktopEntryNames.h"
#include "platform/KeyEvents.h"
#include "platform/WindowSystem.h"
#include "platform/portal/PortalHotKeyService.h"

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
// Keys sent while the user still holds a modifier (the dictation shortcut's,
// when its take ended before the release) would reach the target with it:
// the paste waits for the release, this long at most.
constexpr qint64 kModifiersWaitMs = 10000;
constexpr auto kModifiersPoll = 20ms;
// How long a target gets to answer a ping before it is taken for busy.
constexpr int kPingMs = 300;
// Borrowed keys keep their symbols this long after the last press.
constexpr auto kSpareKeysHold = 150ms;
// A failed paste is watched this long for a target that takes it late.
constexpr qint64 kLateWatchMs = 10000;
constexpr auto kLatePoll = 100ms;
// A target seen to take the text off the clipboard gets this long to ask
// for all it wants of it before the user's own content comes back.
constexpr auto kTakeSettles = 300ms;
// How long typed text gets to show in the field (plus a moment a character).
constexpr qint64 kTypedCheckMs = 2000;
// Typed text goes out this many characters at a time, the focus checked
// between them.
constexpr qsizetype kTypedChunk = 8;

std::optional<qint64> pidOf(const std::optional<RunningApp>& app)
{
    if (!app || app->pid <= 0)
        return std::nullopt;
    return app->pid;
}

// Why keys do not go to the target: another window it can tell took the
// front, or the window in front is one it cannot see at all (a window off
// the accessibility bus where the compositor names no windows, as mutter).
const char* notInFront(const std::optional<RunningApp>& front)
{
    return pidOf(front) ? "target no longer in front" : "the window in front cannot be seen";
}

bool inSet(const QSet<QString>& set, const std::optional<RunningApp>& app)
{
    return app && !app->appId.isEmpty() && set.contains(app->appId.toLower());
}

// A dictation that goes in right after a word or a sentence's end is kept
// apart from it by a space; nothing is added at the start of a field, after
// a space or an opening bracket or quote, or before punctuation.
QString spacedForCaret(Accessibility& access, const AccessibleRef& element, const std::optional<QString>& value,
                       const QString& text)
{
    if (!element || !value || text.isEmpty())
        return text;
    const std::optional<TextRange> range = access.selectedRange(element);
    if (!range || range->location <= 0 || range->location > value->size())
        return text;
    const QChar before = value->at(range->location - 1);
    const QChar first = text.front();
    static const QString opening = QStringLiteral("([{<\"'\u201c\u2018\u00ab/-\u2014\u2013@#");
    if (before.isSpace() || opening.contains(before) || !(first.isLetterOrNumber() || first.isHighSurrogate()))
        return text;
    return QLatin1Char(' ') + text;
}

// The learn context of spaced text: the space we added goes with what was
// there before, the dictation's own words stay what was inserted.
std::optional<LearnContext> unspaced(std::optional<LearnContext> learn, const QString& inserted, const QString& text)
{
    if (learn && inserted.size() == text.size() + 1 && lineBreaksAsNewline(learn->inserted) == lineBreaksAsNewline(inserted)) {
        learn->prefix += QLatin1Char(' ');
        learn->inserted = learn->inserted.mid(1);
    }
    return learn;
}

// Whether the target has taken the text off the clipboard: only its own
// fetch counts (a clipboard manager reads every new content); with no
// target known, anyone's.
bool takenBy(Clipboard& clipboard, quint64 token, const std::optional<RunningApp>& into)
{
    return into ? clipboard.fetchedBy(token, *into) : clipboard.fetchedSince(token);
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
    case Result::typed: return QStringLiteral("typed, unconfirmed");
    case Result::landedLate: return QStringLiteral("landed late");
    }
    return {};
}

QString describe(Chord chord)
{
    switch (chord) {
    case Chord::controlV: return QStringLiteral("Ctrl+V");
    case Chord::controlShiftV: return QStringLiteral("Ctrl+Shift+V");
    case Chord::shiftInsert: return QStringLiteral("Shift+Insert");
    case Chord::controlY: return QStringLiteral("Ctrl+Y");
    }
    return {};
}

Services desktop()
{
    Services s {&Desktop::windowSystem(), &Desktop::keyEvents(), &Desktop::accessibility(), &Desktop::clipboard(), {}};
    if (!Desktop::clipboardSettableInBackground())
        s.offer = [](const QString& text) { return Desktop::copyText(text); };
    s.shortcutHeld = [] {
        const PortalHotKeyService* shortcuts = PortalHotKeyService::active();
        return shortcuts && shortcuts->held();
    };
    return s;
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
        "com.edovia.screens.mac", "com.edovia.screens5.mac",
        // Linux remote-desktop and virtual-machine viewers, by desktop-file
        // id and by window class.
        "org.remmina.remmina", "remmina", "org.kde.krdc", "krdc", "org.gnome.connections", "gnome-connections",
        "org.gnome.vinagre", "vinagre", "remote-viewer", "org.virt-manager.remote-viewer", "virt-viewer",
        "virt-manager", "org.virt-manager.virt-manager", "virtualbox", "virtualbox machine", "virtualboxvm",
        "org.virtualbox.virtualbox", "org.gnome.boxes", "gnome-boxes", "xfreerdp", "wlfreerdp", "sdl-freerdp",
        "sdl3-freerdp", "com.freerdp.client.sdl", "rdesktop", "vncviewer", "tigervnc", "org.tigervnc.vncviewer",
        "xtightvncviewer", "xvnc4viewer", "ssvnc", "gvncviewer", "realvnc-vncviewer", "com.realvnc.vncviewer",
        "x2goclient", "nxplayer", "com.nomachine.nxplayer", "rustdesk", "com.rustdesk.rustdesk", "anydesk",
        "teamviewer"};
    return ids;
}

const QSet<QString>& commandKeyPressBundleIDs()
{
    static const QSet<QString> ids {"com.mspanywhere.console", "com.beanywhere.msp-anywhere-viewer",
                                    "com.beanywhere.mspa-standalone"};
    return ids;
}

const QSet<QString>& primarySelectionBundleIDs()
{
    // Their Shift+Insert pastes the primary selection; no chord pastes the
    // clipboard.
    static const QSet<QString> ids {"xterm", "uxterm", "urxvt", "rxvt"};
    return ids;
}

const QSet<QString>& yankKeyBundleIDs()
{
    // Ctrl+V scrolls; Ctrl+Y yanks, the clipboard first.
    // Debian names the executable after its toolkit, which is what a
    // program off any window list is known by.
    static const QSet<QString> ids {"emacs", "org.gnu.emacs", "emacs-gtk", "emacs-lucid", "emacs-pgtk"};
    return ids;
}

Chord pasteChord(const std::optional<RunningApp>& app)
{
    if (inSet(yankKeyBundleIDs(), app))
        return Chord::controlY;
    if (inSet(primarySelectionBundleIDs(), app))
        return Chord::shiftInsert;
    if (inSet(terminalBundleIDs(), app))
        return Chord::controlShiftV;
    return Chord::controlV;
}

QCoro::Task<std::optional<QList<Clipboard::Item>>> snapshot(Clipboard& clipboard, Clipboard::Selection which)
{
    return clipboard.snapshot(which);
}

bool restore(Clipboard& clipboard, const QList<Clipboard::Item>& items, quint64 ifUnchangedSince)
{
    // The user's own content goes back as it was, unmarked: a clipboard
    // manager keeps it as it would have before.
    if (!clipboard.unchangedSince(ifUnchangedSince))
        return false;
    clipboard.write(items);
    return true;
}

Clipboard::Item transientText(const QString& text)
{
    return {{QStringLiteral("text/plain"), text.toUtf8()},
            {transientType, {}},
            {autoGeneratedType, {}},
            {passwordManagerHintType, QByteArrayLiteral("secret")}};
}

namespace {

QList<KeyEvents::Key> modifiersOf(Chord chord)
{
    switch (chord) {
    case Chord::controlV: return {KeyEvents::Key::Control};
    case Chord::controlShiftV: return {KeyEvents::Key::Control, KeyEvents::Key::Shift};
    case Chord::shiftInsert: return {KeyEvents::Key::Shift};
    case Chord::controlY: return {KeyEvents::Key::Control};
    }
    return {};
}

KeyEvents::Key keyOf(Chord chord)
{
    switch (chord) {
    case Chord::shiftInsert: return KeyEvents::Key::Insert;
    case Chord::controlY: return KeyEvents::Key::Y;
    default: return KeyEvents::Key::V;
    }
}

} // namespace

bool postCommandV(KeyEvents& keys, Chord chord)
{
    if (!keys.available())
        return false;
    const QList<KeyEvents::Key> modifiers = modifiersOf(chord);
    keys.releaseHeldModifiers();
    for (const KeyEvents::Key m : modifiers)
        keys.post(m, true);
    keys.post(keyOf(chord), true);
    keys.post(keyOf(chord), false);
    for (auto m = modifiers.crbegin(); m != modifiers.crend(); ++m)
        keys.post(*m, false);
    keys.flush();
    return true;
}

QCoro::Task<bool> postCommandVKeyPress(KeyEvents& keys, Chord chord)
{
    if (!keys.available())
        co_return false;
    const QList<KeyEvents::Key> modifiers = modifiersOf(chord);
    keys.releaseHeldModifiers();
    for (const KeyEvents::Key m : modifiers)
        keys.post(m, true);
    keys.flush();
    // Pauses are named before they are awaited: GCC 12 destroys temporaries
    // of a co_await twice.
    auto modifiersDown = QCoro::sleepFor(kKeyPressPause);
    co_await modifiersDown;
    keys.post(keyOf(chord), true);
    keys.flush();
    auto keyDown = QCoro::sleepFor(kKeyPressPause);
    co_await keyDown;
    keys.post(keyOf(chord), false);
    keys.flush();
    auto keyUp = QCoro::sleepFor(kKeyPressPause);
    co_await keyUp;
    for (auto m = modifiers.crbegin(); m != modifiers.crend(); ++m)
        keys.post(*m, false);
    keys.flush();
    co_return true;
}

QString typedForm(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return lineBreaksAsNewline(text);
}

bool hasLineBreak(const QString& text)
{
    return typedForm(text).contains(QLatin1Char('\n'));
}

namespace {

// The next few characters from `from` on, a character's two halves together.
QString chunkAt(const QString& text, qsizetype from)
{
    qsizetype n = std::min(kTypedChunk, text.size() - from);
    if (from + n < text.size() && text.at(from + n).isLowSurrogate())
        ++n;
    return text.mid(from, n);
}

} // namespace

QCoro::Task<Typing> typeText(KeyEvents& keys, QString text, std::function<bool()> focusHeld)
{
    if (!keys.available())
        co_return Typing::none;
    keys.releaseHeldModifiers();
    qsizetype done = 0;
    bool delivered = true;
    while (done < text.size()) {
        if (done > 0 && focusHeld) {
            // The keys so far have arrived: the rest goes only where they did.
            QCoro::Task<bool> delivering = keys.delivered();
            delivered = (co_await std::move(delivering)) && delivered;
            if (!focusHeld())
                co_return Typing::focusMoved;
        }
        const QString part = focusHeld ? chunkAt(text, done) : text.mid(done);
        const qsizetype n = keys.typeText(part);
        if (n <= 0)
            break;
        done += n;
        if (n < part.size() || done >= text.size()) {
            // The target looks a borrowed key's symbol up when it handles
            // the press: keep it until then.
            auto pause = QCoro::sleepFor(kSpareKeysHold);
            co_await pause;
            keys.releaseSpareKeys();
        }
    }
    if (done == 0)
        co_return Typing::none;
    // Keys the desktop refused are missing from the field as surely as
    // keys that were never posted.
    QCoro::Task<bool> delivering = keys.delivered();
    delivered = (co_await std::move(delivering)) && delivered;
    co_return done >= text.size() && delivered ? Typing::whole : Typing::cutShort;
}

namespace {

// How a late landing is told: the field, and for a paste the clipboard
// content it went out with (typed keys need no taking).
struct LateWatch {
    AccessibleRef element;
    std::optional<QString> before;
    QString text;
    std::optional<quint64> token;
    std::optional<QList<Clipboard::Item>> saved;
};

// Watches an insertion that had not arrived by the end of the check: once
// the target takes the text off the clipboard and the field shows it (or
// there is no field to tell, and the target is still in front), it landed
// after all. The field is read only after the take: a target too busy to
// take the text would hold every read up to its time-out.
QCoro::Task<> watchForLateLanding(std::weak_ptr<LateLanding> late, Services s, LateWatch w,
                                  std::optional<RunningApp> into, QElapsedTimer pasteClock)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kLateWatchMs) {
        auto pause = QCoro::sleepFor(kLatePoll);
        co_await pause;
        if (late.expired() || (w.token && !s.clipboard->unchangedSince(*w.token)))
            co_return;
        if (w.token && !takenBy(*s.clipboard, *w.token, into))
            continue;
        const bool readable = w.element && exposesValue(*s.access, w.element);
        bool arrived = false;
        if (readable) {
            // Typed keys count only once all of them are there.
            const std::optional<QString> now = realValue(*s.access, w.element);
            arrived = now && typedInWhole(*now, w.before, w.text);
        } else {
            arrived = w.token && pidOf(s.windows->frontmostApp()) == pidOf(into);
        }
        if (!arrived)
            continue;
        // Seen in the field, or seen taken by the target: the user's
        // clipboard comes back, as after any confirmed paste.
        if (w.token && w.saved && (readable || (into && s.clipboard->seenFetchedBy(*w.token, *into))))
            restore(*s.clipboard, *w.saved, *w.token);
        finished({QStringLiteral("system-events"), std::nullopt, Result::landedLate}, into, pasteClock,
                 readable ? "seen in the field" : "taken, not verifiable");
        if (const std::shared_ptr<LateLanding> handle = late.lock())
            handle->land();
        co_return;
    }
}

// Leaves a text that did not go in where the user can paste it by hand.
void offerText(const Services& s, const QString& text)
{
    if (!s.offer)
        s.clipboard->write({transientText(text)});
    else if (!s.offer(text))
        qCWarning(insertionLog).noquote() << QStringLiteral("insertion: the clipboard did not take the text left to copy");
}

// What an application's window says it is: a terminal or something else
// by its id or its desktop file (Emacs is an editor whatever it runs);
// none where it says nothing.
std::optional<bool> windowSaysTerminal(const std::optional<RunningApp>& app)
{
    if (!app)
        return std::nullopt;
    if (inSet(terminalBundleIDs(), app))
        return true;
    if (inSet(yankKeyBundleIDs(), app))
        return false;
    return DesktopEntryNames::isTerminal(app->appId, app->name);
}

// Whether an application that says nothing of itself runs a terminal: its
// process holds the pseudo-terminal a shell runs on (a terminal under a
// name of its own, or off the accessibility bus).
bool knownOnlyAsTerminal(const Services& s, const std::optional<RunningApp>& app)
{
    return app && !windowSaysTerminal(app) && s.windows->runsTerminal(*app);
}

// A terminal runs what is before a line break as a command: known by the
// role of its focused element, by what its window says, or, where that says
// nothing, by the pseudo-terminal it runs unless its focused element is a
// text field of its own. A program that only runs a shell (an editor's
// shell buffer, an IDE's terminal panel) is no terminal.
bool isTerminal(const Services& s, const std::optional<RunningApp>& app, const AccessibleRef& field)
{
    if (field && s.access->isTerminal(field))
        return true;
    if (const std::optional<bool> said = windowSaysTerminal(app))
        return *said;
    return !(field && s.access->takesText(field)) && knownOnlyAsTerminal(s, app);
}

// Why the text cannot be typed whole into the field, or null: no key adds a
// line in a terminal (the text waits whole for the terminal's own paste,
// which keeps its lines from running) nor in a field of one line, or one
// that may be (it would submit the first); a tab moves the focus, and the keys after it would
// land elsewhere or press a button; a character the keyboard layout has no
// key for cannot be typed at all.
const char* untypable(const Services& s, bool terminal, const AccessibleRef& field, const QString& text)
{
    if (hasLineBreak(text) && terminal)
        return "a line break would run a command";
    // A window that tells nothing may hold a field of one line.
    if (hasLineBreak(text) && !field)
        return "a line break might submit the field";
    if (hasLineBreak(text) && field && s.access->isSingleLine(field))
        return "a line break would submit a single-line field";
    if (text.contains(QLatin1Char('\t')))
        return "a tab would move the focus";
    if (!s.keys->canType(text))
        return "the keyboard layout lacks some of its characters";
    return nullptr;
}

// Where nothing of ours can offer the clipboard to the focused target, or
// no paste chord can go to it, the text is typed into it and read back from
// the field; `why` tells, where there is no field, why it was typed.
QCoro::Task<Outcome> typeInto(QString text, std::optional<RunningApp> into, Services s, QElapsedTimer clock,
                              const char* why = "no paste without a clipboard here")
{
    Accessibility& access = *s.access;
    // The dictation's own words; `text` may gain a space to keep it apart
    // from what is before the caret.
    const QString words = text;
    // Left for the user, where no keys were tried or they did not all land.
    const auto offered = [&](Result result, const char* why) {
        offerText(s, words);
        return finished({QStringLiteral("clipboard-only"), std::nullopt, result}, into, clock, why);
    };
    const std::optional<RunningApp> front = s.windows->frontmostApp();
    if (pidOf(front) != pidOf(into))
        co_return offered(Result::fallback, notInFront(front));
    const std::optional<RunningApp> target = into ? into : front;
    const AccessibleRef field = focusedElement(s, target);
    const bool terminal = isTerminal(s, target, field);
    // Typed keys go only where a field takes them (or where nothing can
    // be told: a program not on the accessibility bus, a terminal): in
    // front of a button or a dialog they would press it.
    const bool onBus = target && access.available() && access.hasApplication(target->pid);
    if (onBus && !terminal && !(field && access.takesText(field)))
        co_return offered(Result::fallback, "no text field to type into");
    // A text that cannot go in whole is not begun: the field is left as
    // it was and the text offered.
    if (const char* why = untypable(s, terminal, field, typedForm(text)))
        co_return offered(Result::fallback, why);
    const std::optional<QString> was = field ? realValue(access, field) : std::nullopt;
    text = spacedForCaret(access, field, was, typedForm(text));
    ChangeWatch changes(access, field);
    // The rest of the keys go only while the field keeps the focus: a window
    // that takes it meanwhile gets none of them.
    const auto focusHeld = [&s, &access, target, field] {
        return pidOf(s.windows->frontmostApp()) == pidOf(target) && (!field || access.hasFocus(field));
    };
    QCoro::Task<Typing> typing = typeText(*s.keys, text, focusHeld);
    const Typing typed = co_await std::move(typing);
    if (typed == Typing::none)
        co_return offered(Result::fallback, "keys could not be posted");
    if (typed == Typing::cutShort)
        co_return offered(Result::failed, "only part of the text could be typed");
    if (typed == Typing::focusMoved)
        co_return offered(Result::failed, "the focus moved while the text was typed");
    if (!field || !was)
        co_return finished({QStringLiteral("system-events"), std::nullopt, Result::typed}, into, clock, why);
    // What a terminal shows is the program's answer, not the keys: a
    // program that does not echo them shows nothing of them.
    if (terminal)
        co_return finished({QStringLiteral("system-events"), std::nullopt, Result::typed}, into, clock,
                           "a terminal shows what its program echoes");
    // The keys go out one at a time: a moment per character. The text is
    // confirmed, and the words the user may then correct are read, only
    // once all of it is in the field.
    QElapsedTimer wait;
    wait.start();
    std::optional<QString> now;
    while (wait.elapsed() < kTypedCheckMs + 20 * text.size()) {
        now = realValue(access, field);
        if (now && typedInWhole(*now, was, text)) {
            std::optional<LearnContext> learn = learnContext(access, field, text);
            if (!learn)
                learn = webLearnContext(access, field, text);
            learn = unspaced(learn, text, words);
            co_return finished({QStringLiteral("system-events"), learn, Result::confirmed}, into, clock, "typed");
        }
        auto pause = QCoro::sleepFor(kLatePoll);
        co_await pause;
    }
    // A field that reads empty whatever it holds tells by its change
    // reports alone.
    if (was->isEmpty() && (!now || now->isEmpty()) && changes.seen()())
        co_return finished({QStringLiteral("system-events"), std::nullopt, Result::confirmed}, into, clock, "typed");
    // The field does not show the whole text: the keys went astray, were
    // dropped on the way, or have yet to arrive. Offered as a paste that
    // did not land, and withdrawn should the rest arrive after all.
    Outcome out {QStringLiteral("clipboard-only"), std::nullopt, Result::failed, std::make_shared<LateLanding>()};
    offerText(s, words);
    watchForLateLanding(out.late, s, LateWatch {field, was, text, std::nullopt, {}}, into, clock);
    const bool changed = now && *now != *was;
    co_return finished(out, into, clock,
                       changed ? "the field shows only part of the typed text" : "the typed text never showed in the field");
}

// What follows keys whose text the target never took off the clipboard:
// a target too busy to handle them takes it later, and must then be given
// it in no other way as well; where no chord of ours pastes, the text is
// typed.
struct Untaken {
    bool busy = false;
    bool typed = false;
    const char* why = "the target never took the text";
};

QCoro::Task<Untaken> whenUntaken(Services s, std::optional<RunningApp> into, QString text, bool focusKnown,
                                 std::function<bool()> taken)
{
    Untaken out;
    if (!into || !into->window)
        co_return out;
    QCoro::Task<std::optional<bool>> ping = s.windows->answersPing(into->window, kPingMs);
    out.busy = (co_await std::move(ping)) == false;
    // A clipboard request sent just before the answer is let in.
    auto letIn = QCoro::sleepFor(50ms);
    co_await letIn;
    if (out.busy) {
        out.why = "the target is busy";
        co_return out;
    }
    // Typed only into a program that is not on the accessibility bus at
    // all (xterm and other X toolkits): one that is, and neither takes the
    // paste nor shows a text field, has something else in front, such as a
    // dialog whose buttons typed keys would press.
    Accessibility& access = *s.access;
    if (focusKnown || taken() || !access.available() || access.hasApplication(into->pid)
        || pidOf(s.windows->frontmostApp()) != pidOf(into))
        co_return out;
    // No typed key adds a line where the paste chord did nothing: the
    // window is not known for what it is, and its Return may run or send.
    if (hasLineBreak(text)) {
        out.why = "a typed line break could run or send something";
        co_return out;
    }
    // Nor is a text begun that cannot be typed whole.
    if (const char* why = untypable(s, false, {}, typedForm(text))) {
        out.why = why;
        co_return out;
    }
    QCoro::Task<Typing> typing = typeText(*s.keys, typedForm(text));
    const Typing typed = co_await std::move(typing);
    out.typed = typed == Typing::whole;
    if (typed == Typing::cutShort)
        out.why = "only part of the text could be typed";
    co_return out;
}

QCoro::Task<> modifiersReleased(Services s)
{
    QElapsedTimer waited;
    waited.start();
    const auto held = [&s] { return s.keys->modifiersHeld() || (s.shortcutHeld && s.shortcutHeld()); };
    while (held() && waited.elapsed() < kModifiersWaitMs) {
        auto pause = QCoro::sleepFor(kModifiersPoll);
        co_await pause;
    }
}

} // namespace

QCoro::Task<Outcome> paste(QString text, std::optional<RunningApp> into, Services s)
{
    Clipboard& clipboard = *s.clipboard;
    Accessibility& access = *s.access;
    QElapsedTimer clock;
    clock.start();
    // The dictation's own words; `text` may gain a space to keep it apart
    // from what is before the caret.
    const QString words = text;
    const auto putOnClipboard = [&clipboard, &text] { return clipboard.write({transientText(text)}); };

    // Without key events the user pastes by hand.
    if (!s.keys->available()) {
        offerText(s, text);
        co_return finished({QStringLiteral("clipboard-only"), std::nullopt, Result::fallback}, into, clock,
                           "no key events");
    }
    QCoro::Task<> released = modifiersReleased(s);
    co_await std::move(released);
    if (s.keys->typesInsteadOfPasting()) {
        QCoro::Task<Outcome> typing = typeInto(text, into, s, clock);
        Outcome typed;
        typed = co_await std::move(typing);
        co_return typed;
    }

    // A window nothing can see (off the accessibility bus where the
    // compositor names no windows) may be a terminal, whose program would
    // take any paste chord for a control character: a line is typed there,
    // or left whole for the user.
    std::optional<RunningApp> seenFront;
    if (!into) {
        QCoro::Task<std::optional<RunningApp>> asking = s.windows->askFrontmostApp();
        seenFront = co_await std::move(asking);
    }
    if (!into && !seenFront) {
        QCoro::Task<Outcome> typing = typeInto(text, into, s, clock, "no paste chord into a window that cannot be seen");
        Outcome typed;
        typed = co_await std::move(typing);
        co_return typed;
    }

    // What the user has on the clipboard is read first, and what is in
    // front only after: its owner may take long to answer (or never), and
    // another window may come in front meanwhile.
    Chord chord = pasteChord(into);
    // A terminal known only by the pseudo-terminal it runs gets Shift+Insert,
    // which nearly every terminal pastes with (the text offered as the
    // primary selection too): its Ctrl+V would hand the shell a control
    // character and paste nothing.
    if (chord == Chord::controlV && knownOnlyAsTerminal(s, into))
        chord = Chord::shiftInsert;
    // Where the layout in use has no key for the chord's letter (one of
    // another script), Shift+Insert, at the same place on every layout:
    // Emacs takes Ctrl with that layout's letter for no Ctrl+Y, Chromium
    // Ctrl with a borrowed key for no Ctrl+V, and GTK and Qt, where no
    // layout has a V, Ctrl at its place for none either.
    const bool letterOffLayout
        = (chord == Chord::controlV || chord == Chord::controlY) && !s.keys->layoutHasKey(keyOf(chord));
    if (letterOffLayout)
        chord = Chord::shiftInsert;
    // What could not be read is not put back (nor taken for nothing).
    QCoro::Task<std::optional<QList<Clipboard::Item>>> reading = snapshot(clipboard);
    std::optional<QList<Clipboard::Item>> saved;
    saved = co_await std::move(reading);
    std::optional<QList<Clipboard::Item>> savedSelection;
    if (chord == Chord::shiftInsert) {
        QCoro::Task<std::optional<QList<Clipboard::Item>>> readingSelection
            = snapshot(clipboard, Clipboard::Selection::primary);
        savedSelection = co_await std::move(readingSelection);
    }

    // The field, what the target allows and what the field holds, all read
    // before the clipboard changes: a Qt Quick field asks the clipboard's
    // owner what it offers as soon as it changes, and while it waits for
    // that answer it cannot answer a read of ours, nor we its question.
    QCoro::Task<std::optional<RunningApp>> askingAgain = s.windows->askFrontmostApp();
    const std::optional<RunningApp> frontmost = co_await std::move(askingAgain);
    const AccessibleRef element = focusedElement(s, into ? into : frontmost);
    const bool remote = inSet(remoteDesktopBundleIDs(), into);
    const bool terminal = isTerminal(s, into ? into : frontmost, element);
    const bool axAllowed = !into || (!remote && !terminal);
    // A terminal known only by what it runs or by its role pastes with
    // the terminals' chord as well.
    if (terminal && (chord == Chord::controlV || letterOffLayout))
        chord = Chord::controlShiftV;
    // No line of a text goes into a terminal, pasted or typed: a shell
    // without bracketed paste runs each line as it arrives. The text waits
    // whole for the user.
    if (terminal && hasLineBreak(text)) {
        offerText(s, words);
        co_return finished({QStringLiteral("clipboard-only"), std::nullopt, Result::fallback}, into, clock,
                           "a line break would run a command");
    }

    // Keys go only to the application that is still in front, and never
    // into a control that takes no text (a dialog's button would be pressed).
    const bool stillFront = pidOf(frontmost) == pidOf(into);
    const bool pressable = stillFront && element && access.isPressable(element);
    std::optional<QString> before;
    if (stillFront && element)
        before = realValue(access, element);
    if (axAllowed)
        text = spacedForCaret(access, element, before, text);

    // The text goes on the clipboard, marked as not worth recording, and
    // is on offer to the target before the keys go.
    const quint64 token = putOnClipboard();
    QCoro::Task<> settling = clipboard.settle(token);
    co_await std::move(settling);
    // A clipboard that did not take it would paste what was there before:
    // the text is typed instead, with the typed text's own checks. One that
    // has not said (its process has stopped) gets no keys at all: the text
    // is left to copy.
    if (!clipboard.holds(token) && !clipboard.answered(token)) {
        co_return finished({QStringLiteral("clipboard-only"), std::nullopt, Result::fallback}, into, clock,
                           "the clipboard did not answer");
    }
    if (!clipboard.holds(token)) {
        QCoro::Task<Outcome> typing = typeInto(words, into, s, clock);
        Outcome typed;
        typed = co_await std::move(typing);
        co_return typed;
    }
    const bool selectionOffered = stillFront && chord == Chord::shiftInsert && clipboard.offerSelection(text);
    // Once the text is in, the user's own selection comes back, and so does
    // the clipboard where the paste was seen to land, or where nothing can
    // show it and the target was seen to take the text: the text stays on
    // offer where nothing showed that, or the field shows only part of it.
    const auto takenSeen = [&clipboard, token, into] { return into && clipboard.seenFetchedBy(token, *into); };
    const auto inserted = [&](Outcome out, const char* why = nullptr, bool taken = false) {
        if (selectionOffered && savedSelection)
            clipboard.restoreSelection(*savedSelection);
        const bool seen = out.result != Result::unconfirmed && out.result != Result::typed;
        const bool restored = saved && (seen || taken) && restore(clipboard, *saved, token);
        out.keptOnClipboard = !restored && clipboard.unchangedSince(token);
        out.learn = unspaced(out.learn, text, words);
        return finished(out, into, clock, why);
    };
    const auto learnAfterPaste = [&]() -> std::optional<LearnContext> {
        if (!element)
            return std::nullopt;
        std::optional<LearnContext> learn = learnContext(access, element, text);
        return learn ? learn : webLearnContext(access, element, text);
    };
    bool posted = false;
    bool busy = false;
    const char* why = !stillFront ? notInFront(frontmost) : pressable ? "the focused control takes no text" : nullptr;
    if (stillFront && !pressable) {
        if (remote) {
            auto pause = QCoro::sleepFor(kRemotePause);
            co_await pause;
        }

        // Listening from before the keys, so the field's own reports of
        // the paste are not missed.
        const AccessibleRef checked = axAllowed ? element : AccessibleRef {};
        ChangeWatch changes(access, checked);
        // Asked again right before the keys: another window may have come
        // in front while the clipboard took the text.
        QCoro::Task<std::optional<RunningApp>> askingLast = s.windows->askFrontmostApp();
        const std::optional<RunningApp> front = co_await std::move(askingLast);
        if (pidOf(front) != pidOf(into)) {
            why = notInFront(front);
        } else if (inSet(commandKeyPressBundleIDs(), into)) {
            QCoro::Task<bool> pressing = postCommandVKeyPress(*s.keys, chord);
            posted = co_await std::move(pressing);
        } else {
            posted = postCommandV(*s.keys, chord);
        }

        if (posted) {
            // Named first: GCC 12 destroys class temporaries of a co_await twice.
            const auto taken = [&clipboard, token, into] { return takenBy(clipboard, token, into); };
            QCoro::Task<Evidence> check = pasteEvidence(access, checked, before, text, taken, changes.seen());
            const Evidence evidence = co_await std::move(check);
            if (evidence == Evidence::landed)
                co_return inserted({QStringLiteral("system-events"), learnAfterPaste(), Result::confirmed});
            if (evidence == Evidence::unconfirmed) {
                std::optional<LearnContext> learn;
                if (element)
                    learn = webLearnContext(access, element, text);
                // A field that shows only part of it keeps it on offer.
                const bool fetched = takenSeen() && (!checked || !exposesValue(access, checked));
                if (fetched) {
                    auto settling = QCoro::sleepFor(kTakeSettles);
                    co_await settling;
                }
                co_return inserted({QStringLiteral("system-events"), learn, Result::unconfirmed}, nullptr, fetched);
            }
            if (taken()) {
                why = "the field did not change";
            } else {
                QCoro::Task<bool> answering = clipboard.responsive();
                const bool handsOut = co_await std::move(answering);
                // The target may be waiting on the process of ours that
                // holds the clipboard, and take the text once it answers.
                Untaken untaken {true, false, "the clipboard's process is not answering"};
                if (handsOut) {
                    QCoro::Task<Untaken> following = whenUntaken(s, into, text, element != nullptr, taken);
                    untaken = co_await std::move(following);
                }
                if (untaken.typed)
                    co_return inserted({QStringLiteral("system-events"), std::nullopt, Result::typed},
                                       "no paste chord works here");
                busy = untaken.busy;
                why = untaken.why;
            }
        } else if (!why) {
            why = "keys could not be posted";
        }
    }

    // Splice the text in at the caret (never into a busy target: the paste
    // it has yet to handle would land as well).
    if (axAllowed && element && !busy && !pressable) {
        const std::optional<QString> spliceBefore = realValue(access, element);
        // A paste that arrived after the last check must not land twice;
        // one that shows only in part is not taken for all of it.
        if (posted && spliceBefore && typedInWhole(*spliceBefore, before, text))
            co_return inserted({QStringLiteral("system-events"), learnAfterPaste(), Result::confirmed});
        if (posted && spliceBefore && landed(*spliceBefore, before, text))
            co_return inserted({QStringLiteral("system-events"), std::nullopt, Result::unconfirmed},
                               "the field shows only part of the text");
        if (const auto splice = axSpliceAtCaret(access, element, text)) {
            const std::optional<QString> after = realValue(access, element);
            if (insertionConfirmed(spliceBefore, after, text)) {
                co_return inserted({QStringLiteral("ax"), LearnContext {element, splice->prefix, text, splice->suffix},
                                    Result::spliced},
                                   why);
            }
        }
    }
    Outcome out {QStringLiteral("clipboard-only"), std::nullopt, posted ? Result::failed : Result::fallback, {}};
    // Left to paste by hand: the dictation's own words, without the space
    // kept for this field's caret.
    const bool taken = takenBy(clipboard, token, into);
    quint64 offered = token;
    if (text != words) {
        text = words;
        offered = putOnClipboard();
    }
    // The text stays on offer: a target that was only busy takes it later.
    if (posted && !taken) {
        out.late = std::make_shared<LateLanding>();
        watchForLateLanding(out.late, s, LateWatch {element, before, text, offered, saved}, into, clock);
    }
    co_return finished(out, into, clock, why);
}

} // namespace Paster
