#pragma once

#include "storage/SerialQueue.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <mutex>

class BrainstormSession;

// Keeps the Brainstorm text in the data folder (brainstorm.json), so that a
// quit, a restart or a crash does not take what the user typed or dictated:
// read back into the session when made, written a moment after each change
// and at once by flush(). Writes are atomic and run on a thread of their
// own, in the order made. Made and used on the main thread; flush() may run
// on the thread that ends the process.
class BrainstormDraft : public QObject {
    Q_OBJECT

public:
    static constexpr int quietMs = 500; // typing that pauses this long is written

    explicit BrainstormDraft(BrainstormSession* session, QObject* parent = nullptr);
    ~BrainstormDraft() override;

    // Where the text is kept.
    static QString path();

    // Writes the newest text now, when it is not on disk yet, and returns
    // once every write is done.
    void flush();

private:
    void changed();
    void writeNewest();

    QPointer<BrainstormSession> session_;
    QTimer quiet_;
    std::mutex lock_;
    QString newest_; // under lock_
    bool dirty_ = false; // under lock_
    SerialQueue writer_;
};
