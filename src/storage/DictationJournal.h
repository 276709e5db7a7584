#pragma once

#include "storage/HistoryEntry.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A finished dictation, written down for good before its text is pasted:
// ~/.vocelle/pending_dictations.jsonl, one JSON object per line, appended
// and synced. History and the training log take their records a moment
// after the paste (the history file is rewritten whole on a writer thread);
// a process that dies in between, or a data folder that does not take them
// (its disk is full), leaves them here, and the next start folds them in.
// Where the data folder takes no write, the line goes to the same file in
// Vocelle's cache folder, or else in the user's runtime folder (both private,
// like the data folder); the journal is all of these files. Main thread
// only.
namespace DictationJournal {

struct Pending {
    QString id;
    std::optional<HistoryEntry> entry; // for the history, when it is kept
    std::optional<QJsonObject> record; // for the training log, when it is kept
    bool logged = false;               // the training log has it already
};

// The file in the data folder.
QString path();
// Every place the journal may be, in the order they are tried.
QStringList places();

// Appends the dictation and syncs the file; false when no place took it.
bool record(const QString& id, const std::optional<HistoryEntry>& entry, const std::optional<QJsonObject>& record);

// The training-log record of `id` is written.
void noteLogged(const QString& id);

// At the start: the dictations the journal holds that are on their way
// again in this run (the data folder did not take them yet); the only ones
// on their way so far.
void adopt(const QStringList& ids);

// Everything about `id` has reached its files. The journal is removed once
// no dictation recorded or adopted in this run is still on its way.
void settle(const QString& id);

// What the journal holds, oldest first within each place (a line cut short
// by a crash is skipped, an id in more than one place counts once), and
// removing it (at start, once it is folded in).
QList<Pending> pending();
void clear();

} // namespace DictationJournal
