#pragma once

// In-memory stand-ins for the desktop services of insertion: a window
// system with a settable frontmost application, key events that are
// recorded (and can act like a paste), a clipboard, and an accessibility
// layer with one editable field per process.
#include "insertion/Paster.h"
#include "platform/Accessibility.h"
#include "platform/Clipboard.h"
#include "platform/KeyEvents.h"
#include "platform/WindowSystem.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>

#include <algorithm>
#include <functional>
#include <memory>

class FakeWindowSystem final : public WindowSystem {
public:
    std::optional<RunningApp> front;
    QList<RunningApp> activated;
    QList<RunningApp> running;
    // What a ping of any window gives: none, it cannot be asked.
    std::optional<bool> pingAnswer;
    int pings = 0;
    // The processes that run a terminal.
    QSet<qint64> terminals;

    std::optional<RunningApp> frontmostApp() override { return front; }
    QList<RunningApp> runningApps() override { return running; }
    bool activate(const RunningApp& app) override
    {
        activated.append(app);
        front = app;
        return true;
    }
    bool runsTerminal(const RunningApp& app) override { return terminals.contains(app.pid); }
    QCoro::Task<std::optional<bool>> answersPing(quint64, int) override
    {
        ++pings;
        co_return pingAnswer;
    }
};

class FakeKeyEvents final : public KeyEvents {
public:
    bool isAvailable = true;
    int modifierReleases = 0;
    QList<QPair<Key, bool>> events;
    // Called on every V press, with whether Control and Shift are down.
    std::function<void(bool control, bool shift)> onV;
    // What typeText() typed, and how many spare-key releases followed.
    QString typed;
    int spareReleases = 0;

    bool available() override { return isAvailable; }
    void releaseHeldModifiers() override { ++modifierReleases; }
    bool post(Key key, bool down) override;
    void flush() override {}
    qsizetype typeText(const QString& text) override
    {
        if (!isAvailable)
            return 0;
        // Keys for the first `keysFor` units only, when set.
        const QString part = keysFor < 0 ? text : text.left(qMax<qsizetype>(0, keysFor - typed.size()));
        typed += part;
        if (onType && !part.isEmpty())
            onType(part);
        return part.size();
    }
    void releaseSpareKeys() override { ++spareReleases; }
    qsizetype keysFor = -1;
    // Whether the desktop took every key (false: it refused some).
    bool takesKeys = true;
    QCoro::Task<bool> delivered() override { co_return takesKeys; }
    // A desktop where the text is typed instead of pasted, and what the
    // target makes of typed text.
    bool typeInstead = false;
    std::function<void(const QString&)> onType;
    bool typesInsteadOfPasting() override { return typeInstead; }
    // Characters the layout has no key for.
    QString notOnKeys;
    bool canType(const QString& text) override
    {
        return std::none_of(notOnKeys.cbegin(), notOnKeys.cend(), [&text](QChar c) { return text.contains(c); });
    }

    // Chord letters the layout in use has no key for.
    QSet<Key> offLayout;
    bool layoutHasKey(Key key) override { return !offLayout.contains(key); }

    // The events as text, e.g. "+Control +V -V -Control".
    QString trace() const;
};

class FakeClipboard final : public Clipboard {
public:
    QList<Item> items;
    // Like the X11 clipboard: tells whether a target asked for the content.
    bool tellsFetches = false;
    // A clipboard manager's process that reads every new content at once.
    qint64 reader = 0;

    // Runs while the content is read (its owner answering), before the
    // snapshot is given.
    std::function<void()> whileRead;
    // Its owner gives nothing of it.
    bool unreadable = false;
    // Held by a process that has stopped: it never says whether it took a
    // write (`writesUnanswered`), nor answers at all (`stalled`).
    bool writesUnanswered = false;
    bool stalled = false;
    QCoro::Task<std::optional<QList<Item>>> snapshot(Selection which) override
    {
        if (whileRead)
            whileRead();
        if (unreadable)
            co_return std::nullopt;
        QList<Item> out = items;
        if (which == Selection::primary) {
            out.clear();
            if (!selection.isEmpty())
                out.append(Item {{QStringLiteral("text/plain"), selection.toUtf8()}});
        }
        co_return out;
    }
    quint64 write(const QList<Item>& newItems) override
    {
        items = newItems;
        m_fetchers.clear();
        if (reader)
            m_fetchers.insert(reader);
        return ++m_token;
    }
    bool unchangedSince(quint64 token) override { return token == m_token; }
    bool holds(quint64 token) override { return !writesUnanswered && unchangedSince(token); }
    bool answered(quint64 token) override { return !writesUnanswered || token != m_token; }
    QCoro::Task<bool> responsive() override { co_return !stalled; }
    bool fetchedSince(quint64 token) override { return !tellsFetches || token != m_token || !m_fetchers.isEmpty(); }
    bool fetchedBy(quint64 token, const RunningApp& app) override
    {
        return !tellsFetches || token != m_token || m_fetchers.contains(app.pid);
    }
    bool seenFetchedBy(quint64 token, const RunningApp& app) override
    {
        return tellsFetches && token == m_token && m_fetchers.contains(app.pid);
    }
    bool offerSelection(const QString& text) override
    {
        offered = selection = text;
        m_selectionOurs = true;
        return true;
    }
    void restoreSelection(const QList<Item>& back) override;
    QString text() override;

    // The primary selection's text, and the text a paste last offered as it.
    QString selection;
    QString offered;

    // The process `pid` asks for the content (a target, or a clipboard
    // manager that reads whatever is copied).
    void fetch(qint64 pid) { m_fetchers.insert(pid); }
    // Someone else copies something.
    void copyByUser(const QString& text);

private:
    quint64 m_token = 0;
    QSet<qint64> m_fetchers;
    bool m_selectionOurs = false;
};

class FakeField final : public AccessibleElement {
public:
    qint64 pid = 0;
    QString value;
    std::optional<QString> placeholder;
    TextRange selection;
    bool hasText = true;
    bool editable = true;
    bool readable = true;
    // Reports its text as "" whatever it holds.
    bool readsEmpty = false;
    // A terminal; a button or other control keys would work.
    bool terminal = false;
    bool pressable = false;
    // A field of one line; whether it has the keyboard focus.
    bool singleLine = false;
    bool focused = true;
};

class FakeAccessibility final : public Accessibility {
public:
    bool isAvailable = true;
    int switchOnCalls = 0;
    int valueReads = 0;
    // Called before every value read with the number of that read.
    std::function<void(int read)> onRead;
    QHash<qint64, std::shared_ptr<FakeField>> focused;
    // Processes on the bus without a focused field.
    QSet<qint64> onBus;

    std::shared_ptr<FakeField> addField(qint64 pid, const QString& value = {});

    // Types into the field as a user would: replaces the text, moves the
    // caret to the end and tells the watchers.
    void userEdit(const std::shared_ptr<FakeField>& field, const QString& value);
    // Tells the field's watchers that its text changed.
    void announce(const AccessibleRef& field);

    bool isSwitchedOn = true;
    bool available() override { return isAvailable; }
    void switchOn() override
    {
        ++switchOnCalls;
        isSwitchedOn = true;
    }
    bool switchedOn() override { return isAvailable && isSwitchedOn; }
    AccessibleRef focusedElement(qint64 pid) override { return focused.value(pid); }
    bool hasApplication(qint64 pid) override { return focused.contains(pid) || onBus.contains(pid); }
    qint64 processId(const AccessibleRef& element) override;
    bool exposesValue(const AccessibleRef& element) override;
    bool takesText(const AccessibleRef& element) override;
    bool isTerminal(const AccessibleRef& element) override;
    bool isPressable(const AccessibleRef& element) override;
    bool isSingleLine(const AccessibleRef& element) override;
    bool hasFocus(const AccessibleRef& element) override;
    std::optional<QString> value(const AccessibleRef& element) override;
    std::optional<QString> placeholder(const AccessibleRef& element) override;
    std::optional<TextRange> selectedRange(const AccessibleRef& element) override;
    std::optional<QString> selectedText(const AccessibleRef& element) override;
    bool replaceText(const AccessibleRef& element, TextRange range, const QString& text) override;
    bool setCaret(const AccessibleRef& element, int position) override;
    int watchTextChanged(const AccessibleRef& element, std::function<void()> onChange) override;
    void unwatch(int watchId) override { m_watches.remove(watchId); }

    int watchCount() const { return int(m_watches.size()); }

private:
    QHash<int, QPair<AccessibleRef, std::function<void()>>> m_watches;
    int m_nextWatch = 1;
};

// The four fakes wired together: a V press with Control down takes the
// clipboard's text and pastes it into the focused field of the frontmost
// process (telling the field's watchers), unless pasteLands is false.
struct FakeDesktop {
    FakeWindowSystem windows;
    FakeKeyEvents keys;
    FakeClipboard clipboard;
    FakeAccessibility access;
    bool pasteLands = true;
    // What the field makes of a pasted text (its own quotes, a length it
    // keeps to); unset: the text as it is.
    std::function<QString(const QString&)> pasteAs;

    FakeDesktop();
    Paster::Services services() { return {&windows, &keys, &access, &clipboard}; }
};
