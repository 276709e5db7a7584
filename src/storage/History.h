#pragma once

#include "storage/HistoryEntry.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// The dictation history store: ~/.vocelle/history.json, newest first, at most
// 1000 entries. Keeps nothing in memory; every operation reads the whole
// file and writes it back whole. Main thread only.
namespace History {

constexpr qsizetype maxEntries = 1000;

// The stored entries, sorted newest first (stable for equal times). A
// missing or unusable file gives an empty list; an unparseable file is moved
// aside, and single malformed elements are skipped.
QList<HistoryEntry> load();

// Puts the entry first and keeps at most 1000 entries.
void append(const HistoryEntry& entry);

// Replaces text and word count of the first entry with that id; writes
// nothing when there is none. False when there is none or it was not saved.
bool update(const QString& id, const QString& text, qint64 words);

// Drops every entry with that id (and rewrites the file, normalised).
void remove(const QString& id);

// Writes the list in the order received; an empty list clears the history.
void save(const QList<HistoryEntry>& entries);

// The file's object for one entry (the nine keys).
QJsonObject encode(const HistoryEntry& entry);

// 64-bit FNV-1a of the text's UTF-8 bytes (legacy ids).
quint64 fnv1a(const QString& text);

// Path of the history file.
QString path();

} // namespace History
