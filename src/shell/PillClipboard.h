#pragma once

#include "platform/Clipboard.h"

// The clipboard of the pill's process (see XwaylandPill): an X client of
// the compositor's X server, which owns the clipboard without any focus and
// whose content the compositor hands to its Wayland clients. A paste on
// GNOME takes its text from here. Each call goes to the running pill; with
// none, the clipboard reads empty and a write holds nothing.
//
// Every read of a Wayland client reaches the pill as a request of the
// compositor's own X client, which names no one; the compositor also reads
// each new content once itself, to keep a copy should its owner go. Those
// reads come before settle() returns; a fetch is one that comes after.
class PillClipboard final : public Clipboard {
public:
    QCoro::Task<QList<Item>> snapshot(Selection which = Selection::clipboard) override;
    quint64 write(const QList<Item>& items) override;
    bool unchangedSince(quint64 token) override;
    bool fetchedSince(quint64 token) override;
    // Anyone's fetch: the compositor names no client.
    bool fetchedBy(quint64 token, const RunningApp& app) override;
    // Waits until the compositor has read the new content for itself (it
    // asks the pill what the content offers, then reads it), a while at
    // most: until then a paste may still get the content before.
    QCoro::Task<> settle(quint64 token) override;
    bool offerSelection(const QString& text) override;
    void restoreSelection(const QList<Item>& items) override;
    QString text() override;

private:
    // The pill's count of requests answered for our last write; -1: it no
    // longer holds it, or there is no pill.
    int fetches() const;

    quint64 token_ = 0;
    // The pill's token for the content of our last write; 0: none holds it.
    quint64 pillToken_ = 0;
    // Requests answered before the content was settled: the compositor's own.
    int settled_ = 0;
    QString text_;
};
