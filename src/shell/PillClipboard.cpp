#include "shell/PillClipboard.h"

#include "insertion/Paster.h"
#include "shell/XwaylandPill.h"

#include <QCoro/QCoroTimer>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>

namespace {

// How long the pill gets to read another client's content (its own read
// gives up after two seconds).
constexpr int kReadTimeoutMs = 3000;
// How long the compositor gets to take a new content for itself, and how
// long after its last read it is taken to be done.
constexpr qint64 kSettleMs = 1500;
constexpr qint64 kQuietMs = 150;
constexpr auto kPoll = std::chrono::milliseconds(10);
// How long the process gets to answer a call before it is taken for stalled.
constexpr int kPingMs = 300;

// An item as the bus carries it: its formats, and their data.
QPair<QStringList, QByteArrayList> split(const QList<Clipboard::Item>& items)
{
    QPair<QStringList, QByteArrayList> out;
    for (const auto& [format, bytes] : items.value(0)) {
        out.first.append(format);
        out.second.append(bytes);
    }
    return out;
}

} // namespace

QCoro::Task<std::optional<QList<Clipboard::Item>>> PillClipboard::snapshot(Selection which)
{
    XwaylandPill* pill = XwaylandPill::active();
    if (!pill)
        co_return std::nullopt;
    // Read without holding up the loop: the owner may take long to answer.
    QDBusPendingReply<QStringList, QByteArrayList> reply
        = pill->readClipboard(which == Selection::primary, kReadTimeoutMs);
    while (!reply.isFinished()) {
        auto pause = QCoro::sleepFor(kPoll);
        co_await pause;
    }
    if (reply.isError())
        co_return std::nullopt;
    const QStringList formats = reply.argumentAt<0>();
    const QByteArrayList data = reply.argumentAt<1>();
    Item item;
    for (qsizetype i = 0; i < formats.size() && i < data.size(); ++i)
        item.append({formats.at(i), data.at(i)});
    if (item.isEmpty())
        co_return QList<Item> {};
    co_return QList<Item> {item};
}

quint64 PillClipboard::write(const QList<Item>& items)
{
    // Over content of our last write (held, or on its way) a write only
    // replaces it; it is taken late only where that was a text of ours
    // marked as passing (the user's own content going back over it), any
    // other only within a moment.
    const quint64 replacing = hold_ == Hold::held || hold_ == Hold::asked ? token_ : 0;
    const bool late = replacing && passing_;
    passing_ = std::any_of(items.value(0).cbegin(), items.value(0).cend(),
                           [](const auto& format) { return format.first == Paster::transientType; });
    ++token_;
    hold_ = Hold::none;
    fetches_ = 0;
    settled_ = 0;
    text_.clear();
    XwaylandPill* pill = XwaylandPill::active();
    if (!pill)
        return token_;
    // The X clipboard holds one item.
    for (const auto& [format, bytes] : items.value(0)) {
        if (format == QLatin1String("text/plain"))
            text_ = QString::fromUtf8(bytes);
    }
    const auto [formats, data] = split(items);
    hold_ = Hold::asked;
    const QDBusPendingCall call
        = pill->holdClipboard(token_, late ? 0 : XwaylandPill::deadlineIn(holdWithinMs), replacing, formats, data);
    auto* watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, token = token_](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        // No answer in time tells nothing of what became of it.
        const QDBusPendingReply<bool> reply = *w;
        if (token == token_ && hold_ == Hold::asked)
            hold_ = reply.isError() ? Hold::none : reply.value() ? Hold::held : Hold::lost;
    });
    return token_;
}

void PillClipboard::noteState(quint64 token, bool held, int fetches)
{
    if (token != token_ || hold_ == Hold::none)
        return;
    hold_ = held ? Hold::held : Hold::lost;
    fetches_ = std::max(fetches_, fetches);
}

bool PillClipboard::unchangedSince(quint64 token)
{
    return token == token_ && (hold_ == Hold::held || hold_ == Hold::asked) && XwaylandPill::active();
}

bool PillClipboard::holds(quint64 token)
{
    return token == token_ && hold_ == Hold::held && XwaylandPill::active();
}

bool PillClipboard::answered(quint64 token)
{
    return token != token_ || hold_ != Hold::asked;
}

bool PillClipboard::fetchedSince(quint64 token)
{
    // Not ours to tell any more.
    if (token != token_ || hold_ == Hold::lost || !XwaylandPill::active())
        return true;
    return fetches_ > settled_;
}

bool PillClipboard::fetchedBy(quint64 token, const RunningApp& app)
{
    Q_UNUSED(app);
    return fetchedSince(token);
}

bool PillClipboard::seenFetchedBy(quint64 token, const RunningApp& app)
{
    Q_UNUSED(app);
    return token == token_ && fetches_ > settled_;
}

QCoro::Task<> PillClipboard::settle(quint64 token)
{
    // The compositor may read it more than once, each in a moment of the
    // last: settled once its reads have stopped for a while.
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer quiet;
    int seen = 0;
    const auto settling = [&] {
        if (fetches_ != seen) {
            seen = fetches_;
            quiet.start();
        }
        return hold_ == Hold::asked || (hold_ == Hold::held && (seen == 0 || quiet.elapsed() < kQuietMs));
    };
    while (token == token_ && settling() && clock.elapsed() < kSettleMs) {
        auto pause = QCoro::sleepFor(kPoll);
        co_await pause;
    }
    if (token == token_)
        settled_ = fetches_;
}

QCoro::Task<bool> PillClipboard::responsive()
{
    XwaylandPill* pill = XwaylandPill::active();
    if (!pill)
        co_return true;
    const QDBusPendingCall ping = pill->ping(kPingMs);
    while (!ping.isFinished()) {
        auto pause = QCoro::sleepFor(kPoll);
        co_await pause;
    }
    co_return !ping.isError();
}

bool PillClipboard::offerSelection(const QString& text)
{
    XwaylandPill* pill = XwaylandPill::active();
    return (hold_ == Hold::held || hold_ == Hold::asked) && pill && pill->offerSelection(text);
}

void PillClipboard::restoreSelection(const QList<Item>& items)
{
    if (XwaylandPill* pill = XwaylandPill::active()) {
        const auto [formats, data] = split(items);
        pill->restoreSelection(formats, data);
    }
}

QString PillClipboard::text()
{
    return text_;
}
