#pragma once

#include "platform/Clipboard.h"
#include "storage/SerialQueue.h"

#include <QObject>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

struct zwlr_data_control_v1;
struct zwlr_data_control_offer_v1;
struct zwlr_data_control_source_v1;
class WaylandConnection;

// The clipboard through the compositor's data-control protocol
// (zwlr_data_control_v1: wlroots compositors and KWin), which works without
// a focused window of ours and tells when another application reads what we
// offered: the evidence a paste check needs.
class WaylandClipboard final : public QObject, public Clipboard {
    Q_OBJECT
public:
    explicit WaylandClipboard(WaylandConnection* connection, QObject* parent = nullptr);
    ~WaylandClipboard() override;

    // Whether the compositor offers data control at all.
    bool available() const;

    QCoro::Task<std::optional<QList<Item>>> snapshot(Selection which = Selection::clipboard) override;
    quint64 write(const QList<Item>& items) override;
    bool unchangedSince(quint64 token) override;
    bool holds(quint64 token) override;
    bool fetchedSince(quint64 token) override;
    // Told by the process holding the pipe the content went into.
    bool fetchedBy(quint64 token, const RunningApp& app) override;
    // The same, by readers that could be looked for.
    bool seenFetchedBy(quint64 token, const RunningApp& app) override;
    bool offerSelection(const QString& text) override;
    void restoreSelection(const QList<Item>& items) override;
    QString text() override;

    // The process that reads what is written into the pipe `fd`: one other
    // than `skip` holding its other end, else `skip` when it alone holds
    // it; 0 when none does, -1 when there is no way to look.
    static qint64 pipeReader(int fd, qint64 skip);
    // Whether those readers include the application `app` (or someone we
    // could not look for, or Xwayland or the `compositor` fetching for an X
    // client); for an application whose process is not known, whether
    // anyone but us and the clipboard managers read it.
    static bool readBy(const QSet<qint64>& readers, const RunningApp& app, qint64 compositor = 0);

    // The MIME types a text item is offered under besides its own.
    static QStringList textAliases();

    // Reads each pipe to its end, all at once, and closes it: a pipe that
    // stays silent for `idleMs`, or has not ended after `totalMs`, gives
    // none (what came of it would be cut short).
    static QList<std::optional<QByteArray>> readPipes(const QList<int>& fds, int idleMs, int totalMs);

    struct Offer; // an offer of another client, with its MIME types
    struct Source; // content we offer

private:
    bool ensureControl();
    std::shared_ptr<Source> offer(const Item& item, bool primary);
    // Asks the offer's owner for a type; the pipe's end to read from, or -1.
    int receive(zwlr_data_control_offer_v1* offer, const QString& mimeType);

    WaylandConnection* connection_;
    zwlr_data_control_v1* control_ = nullptr;
    // The offers of the data device: the latest one introduced and the one
    // that is the selection now.
    std::shared_ptr<Offer> introduced_;
    std::shared_ptr<Offer> selection_;
    std::shared_ptr<Offer> primarySelection_;
    quint64 selections_ = 0; // selection events so far
    std::shared_ptr<Source> source_;  // the clipboard content of our last write
    std::shared_ptr<Source> primary_; // the primary selection offered with it
    // The user's primary selection put back in its place.
    std::shared_ptr<Source> restoredPrimary_;
    quint64 token_ = 0;
    quint64 heldToken_ = 0; // the write the compositor announced as the selection
    bool emptied_ = false; // our last write emptied the clipboard
    SerialQueue reader_;
};
