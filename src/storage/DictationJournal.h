#pragma once

#include "storage/HistoryEntry.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// A finished dictation, written down for good before its text is pasted:
// ~/.vocelle/pending_dictations.jsonl, one JSON object per line, appended
// and synced. History and the training log take their records a moment
// after the paste (the history file is rewritten whole on a writer thread);
// a process that dies in between leaves them here, and the next start folds
// them in. Main thread only.
namespace DictationJournal {

struct Pending {
    QString id;
    std::optional<HistoryEntry> entry; // for the history, when it is kept
    std::optional<QJsonObject> record; // for the training log, when it is kept
    bool logged = false;               // the training log has it already
};

QString path();

// Appends the dictation and syncs the file; false when it could not.
bool record(const QString& id, const std::optional<HistoryEntry>& entry, const std::optional<QJsonObject>& record);

// The training-log record of `id` is written.
void noteLogged(const QString& id);

// Everything about `id` has reached its files. The journal is removed once
// no recorded dictation of this run is still on its way.
void settle(const QString& id);

// What the journal holds, oldest first (a line cut short by a crash is
// skipped), and removing it (at start, once it is folded in).
QList<Pending> pending();
void clear();

// What the journal holds could not all be folded in (the history file could
// not be written): it stays, this run's dictations are added to it, and the
// next start tries again.
void holdOver();

} // namespace DictationJournal
