#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

#include "platform/RunningApp.h"

// The system clipboard, as items of (MIME type, data) pairs.
class Clipboard {
public:
    using Item = QList<QPair<QString, QByteArray>>;
    // The clipboard proper, or the primary selection (what X11 terminals
    // paste with Shift+Insert and the middle button).
    enum class Selection { clipboard, primary };

    virtual ~Clipboard() = default;

    // Copies of every item on it with every format that came whole: a
    // format its owner refuses, or does not hand over in full in time, is
    // left out. Read off the main thread, which keeps turning meanwhile: an
    // owner that never answers holds nothing else up. None when there is
    // content but none of it could be read (its owner did not answer):
    // that is no empty clipboard.
    virtual QCoro::Task<std::optional<QList<Item>>> snapshot(Selection which = Selection::clipboard) = 0;

    // Replaces the content with the items (nothing: empties the clipboard).
    // Returns a token that unchangedSince() compares against.
    virtual quint64 write(const QList<Item>& items) = 0;

    // True while the content is still what the write with this token put there.
    virtual bool unchangedSince(quint64 token) = 0;

    // Whether the desktop's clipboard really took the content of the write
    // with this token (a compositor may refuse it without a word).
    virtual bool holds(quint64 token) { return unchangedSince(token); }

    // Whether the desktop's clipboard has said whether it took the content
    // of the write with this token: a clipboard held by another process of
    // ours says so only once that process answers (and one that stopped
    // never does).
    virtual bool answered(quint64 token)
    {
        Q_UNUSED(token);
        return true;
    }

    // Whether whoever hands our content out answers now: a paste may be
    // waiting on a process of ours that does not, and land once it does.
    virtual QCoro::Task<bool> responsive() { co_return true; }

    // Returns once the content of the write with this token is on offer
    // to other programs, where the desktop passes a new content on in
    // steps of its own; at once elsewhere.
    virtual QCoro::Task<> settle(quint64 token)
    {
        Q_UNUSED(token);
        co_return;
    }

    // Whether another application has fetched the content the write with
    // this token put there; true when that cannot be told.
    virtual bool fetchedSince(quint64 token)
    {
        Q_UNUSED(token);
        return true;
    }

    // Whether the application `app` itself (its X client, or its process)
    // has fetched the content of the write with this token: a clipboard
    // manager that reads every new content says nothing about the paste.
    // True when who fetched it cannot be told.
    virtual bool fetchedBy(quint64 token, const RunningApp& app)
    {
        Q_UNUSED(app);
        return fetchedSince(token);
    }

    // Whether the application `app` is seen to have fetched the content of
    // the write with this token: unlike fetchedBy(), false wherever that
    // cannot be told.
    virtual bool seenFetchedBy(quint64 token, const RunningApp& app)
    {
        Q_UNUSED(token);
        Q_UNUSED(app);
        return false;
    }

    // Offers the text as the primary selection too, for as long as the
    // content of the last write stays; a fetch of it counts as a fetch of
    // that content. False where there is no primary selection.
    virtual bool offerSelection(const QString& text)
    {
        Q_UNUSED(text);
        return false;
    }

    // Puts the primary selection back to the items (nothing: no selection),
    // unless someone has selected something since offerSelection().
    virtual void restoreSelection(const QList<Item>& items) { Q_UNUSED(items); }

    virtual QString text() = 0;
};
