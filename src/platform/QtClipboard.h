#pragma once

#include "platform/Clipboard.h"
#include "storage/SerialQueue.h"

#include <QMimeData>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>

// The clipboard through QClipboard. "Unchanged" means this process still
// owns the clipboard with the very content it last wrote. On X11 each
// request for the content names the window that asked: whose X client took
// it is told by that window's id.
class QtClipboard final : public Clipboard {
public:
    QtClipboard();
    ~QtClipboard() override;

    QCoro::Task<std::optional<QList<Item>>> snapshot(Selection which = Selection::clipboard) override;
    quint64 write(const QList<Item>& items) override;
    bool unchangedSince(quint64 token) override;
    bool fetchedSince(quint64 token) override;
    bool fetchedBy(quint64 token, const RunningApp& app) override;
    // A request of the X client whose window `app` names.
    bool seenFetchedBy(quint64 token, const RunningApp& app) override;
    bool offerSelection(const QString& text) override;
    void restoreSelection(const QList<Item>& items) override;
    QString text() override;
    // How many requests of other X clients the content of the write with
    // this token has answered with data (not counting those for the list
    // of its formats); -1 when that cannot be told (not X11, or another
    // content is there).
    int fetches(quint64 token) const;
    // Called once a request of another X client has been answered with data
    // of the last write (X11 only).
    void onFetched(std::function<void()> told);

private:
    // What a new content calls when it is handed out: notes who asked.
    std::function<void()> noteRequestor();

    QPointer<QMimeData> m_last;
    QPointer<QMimeData> m_selection; // the primary selection we offered
    quint64 m_token = 0;
    std::shared_ptr<std::atomic<bool>> m_fetched;
    class Requests;
    std::unique_ptr<Requests> m_requests;
    // Reads another X client's content.
    SerialQueue m_reader;
};
