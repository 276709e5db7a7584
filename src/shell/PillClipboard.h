#pragma once

#include "platform/Clipboard.h"

// The clipboard of the pill's process (see XwaylandPill): an X client of
// the compositor's X server, which owns the clipboard without any focus and
// whose content the compositor hands to its Wayland clients. A paste on
// GNOME takes its text from here. Each call goes to the running pill; with
// none, the clipboard reads empty and a write holds nothing.
class PillClipboard final : public Clipboard {
public:
    QCoro::Task<QList<Item>> snapshot(Selection which = Selection::clipboard) override;
    quint64 write(const QList<Item>& items) override;
    bool unchangedSince(quint64 token) override;
    // Anyone's fetch: every request comes through the compositor, which
    // names no client (and reads each new content itself).
    bool fetchedSince(quint64 token) override;
    // The compositor takes each new content of the X clipboard in steps of
    // its own (it asks the owner what it offers, then reads it to keep a
    // copy): until it has read it, a paste may still get the one before.
    QCoro::Task<> settle(quint64 token) override;
    QString text() override;

private:
    quint64 token_ = 0;
    // The pill's token for the content of our last write; 0: none holds it.
    quint64 pillToken_ = 0;
    QString text_;
};
