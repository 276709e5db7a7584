#pragma once

#include "platform/Clipboard.h"

#include <QObject>

// The clipboard of the pill's process (see XwaylandPill): an X client of
// the compositor's X server, which owns the clipboard without any focus and
// whose content the compositor hands to its Wayland clients. A paste on
// GNOME takes its text from here. Each call goes to the running pill; with
// none, the clipboard reads as unreadable and a write holds nothing.
//
// Nothing here waits for the process: a write is sent on, and what became
// of it (held or refused, each request answered with its data, the content
// lost to another owner) is what the process reports back. A process that
// stops answering tells nothing, which is never taken for a fetch. A write
// it has not taken within a moment is never taken later, so the user's
// content is not overwritten once the paste has gone another way; only
// the user's content going back over a text of ours is taken whenever the
// process gets to it, as long as that text is still there.
//
// Every read of a Wayland client reaches the pill as a request of the
// compositor's own X client, which names no one; the compositor also reads
// each new content once itself, to keep a copy should its owner go. Those
// reads come before settle() returns; a fetch is one that comes after.
class PillClipboard final : public QObject, public Clipboard {
    Q_OBJECT
public:
    using QObject::QObject;

    QCoro::Task<std::optional<QList<Item>>> snapshot(Selection which = Selection::clipboard) override;
    quint64 write(const QList<Item>& items) override;
    bool unchangedSince(quint64 token) override;
    bool holds(quint64 token) override;
    bool answered(quint64 token) override;
    bool fetchedSince(quint64 token) override;
    // Anyone's fetch: the compositor names no client.
    bool fetchedBy(quint64 token, const RunningApp& app) override;
    bool seenFetchedBy(quint64 token, const RunningApp& app) override;
    // Waits until the process holds the new content, then until the
    // compositor has read it for itself (it asks the pill what the content
    // offers, then reads it, at times twice) and reads no more, a while at
    // most: until then a paste may still get the content before.
    QCoro::Task<> settle(quint64 token) override;
    // Whether the process answers a call now.
    QCoro::Task<bool> responsive() override;
    bool offerSelection(const QString& text) override;
    void restoreSelection(const QList<Item>& items) override;
    QString text() override;

    // What the process reports of the content of our write with this
    // token: whether it holds it, and how many requests of other clients
    // it has answered with its data.
    void noteState(quint64 token, bool held, int fetches);

    // How long the process gets to take a write over another program's
    // content.
    static constexpr int holdWithinMs = 1000;

private:
    enum class Hold { none, asked, held, lost };

    quint64 token_ = 0;
    Hold hold_ = Hold::none;
    int fetches_ = 0;
    // Our last write was a text of ours marked as passing.
    bool passing_ = false;
    // Requests answered before the content was settled: the compositor's own.
    int settled_ = 0;
    QString text_;
};
