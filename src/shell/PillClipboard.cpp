#include "shell/PillClipboard.h"

#include "shell/XwaylandPill.h"

#include <QCoro/QCoroTimer>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QElapsedTimer>

#include <chrono>

namespace {

// How long the pill gets to read another client's content.
constexpr int kReadTimeoutMs = 6000;
// How long a new content gets to reach the compositor's Wayland side.
constexpr qint64 kSettleMs = 300;

} // namespace

QCoro::Task<QList<Clipboard::Item>> PillClipboard::snapshot(Selection which)
{
    XwaylandPill* pill = XwaylandPill::active();
    if (which != Selection::clipboard || !pill)
        co_return {};
    // Read without holding up the loop: the owner may take long to answer.
    QDBusPendingReply<QStringList, QByteArrayList> reply = pill->readClipboard(kReadTimeoutMs);
    while (!reply.isFinished()) {
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(10));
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

quint64 PillClipboard::write(const QList<Item>& items)
{
    ++token_;
    pillToken_ = 0;
    text_.clear();
    XwaylandPill* pill = XwaylandPill::active();
    if (!pill)
        return token_;
    // The X clipboard holds one item.
    QStringList formats;
    QByteArrayList data;
    if (!items.isEmpty()) {
        for (const auto& [format, bytes] : items.first()) {
            formats.append(format);
            data.append(bytes);
            if (format == QLatin1String("text/plain"))
                text_ = QString::fromUtf8(bytes);
        }
    }
    pillToken_ = pill->holdClipboard(formats, data);
    return token_;
}

bool PillClipboard::unchangedSince(quint64 token)
{
    XwaylandPill* pill = XwaylandPill::active();
    return token == token_ && pillToken_ != 0 && pill && pill->clipboardHeld(pillToken_);
}

bool PillClipboard::fetchedSince(quint64 token)
{
    XwaylandPill* pill = XwaylandPill::active();
    return token != token_ || pillToken_ == 0 || !pill || pill->clipboardFetched(pillToken_);
}

QCoro::Task<> PillClipboard::settle(quint64 token)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kSettleMs && !fetchedSince(token)) {
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(10));
        co_await pause;
    }
}

QString PillClipboard::text()
{
    return text_;
}
