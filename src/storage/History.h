#pragma once

#include "storage/HistoryEntry.h"

#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The dictation history store: ~/.vocelle/history.json, newest first, at most
// 1000 entries. Keeps nothing in memory; every operation reads the whole
// file and writes it back whole.
//
// Every operation runs on one writer thread, one after the other in the
// order asked, so a slow disk never holds up the window and no change can
// overwrite another. The queue* functions return at once; the others wait
// for their turn (and so see every change queued before them). Call them from
// the main thread; the writer finishes what is queued before the program
// ends, and flush() waits for it.
namespace History {

constexpr qsizetype maxEntries = 1000;

// What one queued change left behind.
struct Written {
    bool saved = false;          // the change reached the file
    bool asExpected = false;     // the file now holds the list the caller expected
    // The file's entries afterwards, as load() gives them; left empty when
    // the change was saved as expected (the caller has that list already).
    QList<HistoryEntry> stored;
    // Why it was not saved (JsonFile::lastWriteError()).
    QString error;
};

// The stored entries, sorted newest first (stable for equal times). A
// missing or unusable file gives an empty list; an unparseable file is moved
// aside, and single malformed elements are skipped.
QList<HistoryEntry> load();

// Puts the entry first and keeps at most 1000 entries; false when the file
// was not written.
bool append(const HistoryEntry& entry);
// The same with several entries at once, in the order given.
Written append(const QList<HistoryEntry>& entries);

// Replaces text and word count of the first entry with that id; writes
// nothing when there is none. False when there is none or it was not saved.
bool update(const QString& id, const QString& text, qint64 words);

// Drops every entry with that id (and rewrites the file, normalised).
void remove(const QString& id);

// Writes the list in the order received; an empty list clears the history.
void save(const QList<HistoryEntry>& entries);

// The operations above, queued; the future finishes once the file is
// written. `expected` is the list the caller reckons the file will hold
// afterwards (its own copy with the same change made).
QFuture<Written> queueAppend(const HistoryEntry& entry, const QList<HistoryEntry>& expected);
QFuture<Written> queueAppend(const QList<HistoryEntry>& entries, const QList<HistoryEntry>& expected);
QFuture<Written> queueUpdate(const QString& id, const QString& text, qint64 words, const QList<HistoryEntry>& expected);
QFuture<Written> queueRemove(const QString& id, const QList<HistoryEntry>& expected);
QFuture<Written> queueSave(const QList<HistoryEntry>& entries, const QList<HistoryEntry>& expected);

// Returns once every change queued before has reached the file.
void flush();

// The file's object for one entry (the nine keys), and back: no entry
// without a "text"; missing fields take their defaults.
QJsonObject encode(const HistoryEntry& entry);
std::optional<HistoryEntry> decode(const QJsonObject& object);

// 64-bit FNV-1a of the text's UTF-8 bytes (legacy ids).
quint64 fnv1a(const QString& text);

// Path of the history file.
QString path();

} // namespace History
