#include "shell/PillClipboard.h"

#include "shell/XwaylandPill.h"

#include <QCoro/QCoroTimer>
#include <QDBusPendingReply>
#include <QElapsedTimer>

#include <chrono>

namespace {

// How long the pill gets to read another client's content.
constexpr int kReadTimeoutMs = 6000;
// How long the compositor gets to take a new content for itself.
constexpr qint64 kSettleMs = 1500;
constexpr auto kPoll = std::chrono::milliseconds(10);

} // namespace

QCoro::Task<QList<Clipboard::Item>> PillClipboard::snapshot(Selection which)
{
    XwaylandPill* pill = XwaylandPill::active();
    if (!pill)
        co_return {};
    // Read without holding up the loop: the owner may take long to answer.
    QDBusPendingReply<QStringList, QByteArrayList> reply
        = pill->readClipboard(which == Selection::primary, kReadTimeoutMs);
    while (!reply.isFinished()) {
        auto pause = QCoro::sleepFor(kPoll);
        co_await pause;
    }
    if (reply.isError())
        co_return {};
    const QStringList formats = reply.argumentAt<0>();
    const QByteArrayList data = reply.argumentAt<1>();
    Item item;
    for (qsizetype i = 0; i < formats.size() && i < data.size(); ++i)
        item.append({formats.at(i), data.at(i)});
    if (item.isEmpty())
        co_return {};
    co_return QList<Item> {item};
}

namespace {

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

quint64 PillClipboard::write(const QList<Item>& items)
{
    ++token_;
    pillToken_ = 0;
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
    pillToken_ = pill->holdClipboard(formats, data);
    return token_;
}

bool PillClipboard::unchangedSince(quint64 token)
{
    XwaylandPill* pill = XwaylandPill::active();
    return token == token_ && pillToken_ != 0 && pill && pill->clipboardHeld(pillToken_);
}

int PillClipboard::fetches() const
{
    XwaylandPill* pill = XwaylandPill::active();
    return pillToken_ != 0 && pill ? pill->clipboardFetches(pillToken_) : -1;
}

bool PillClipboard::fetchedSince(quint64 token)
{
    if (token != token_)
        return true; // not ours to tell any more
    const int n = fetches();
    return n < 0 || n > settled_;
}

bool PillClipboard::fetchedBy(quint64 token, const RunningApp& app)
{
    Q_UNUSED(app);
    return fetchedSince(token);
}

QCoro::Task<> PillClipboard::settle(quint64 token)
{
    QElapsedTimer clock;
    clock.start();
    int n = fetches();
    while (token == token_ && n == 0 && clock.elapsed() < kSettleMs) {
        auto pause = QCoro::sleepFor(kPoll);
        co_await pause;
        n = fetches();
    }
    if (token == token_)
        settled_ = std::max(n, 0);
}

bool PillClipboard::offerSelection(const QString& text)
{
    XwaylandPill* pill = XwaylandPill::active();
    return pillToken_ != 0 && pill && pill->offerSelection(text);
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
