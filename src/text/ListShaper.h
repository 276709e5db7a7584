#pragma once

#include "text/ListMarker.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Regex;

// Turns a cleaned dictation in which the speaker listed things into lines
// that start with "- ". A text that already holds a list line is never
// reshaped. Everything but shape() is pure and synchronous.
namespace ListShaper {

// The separator the marking requests put between items.
inline constexpr char16_t marker[] = u"||";

using Evidence = std::function<bool(const QStringList&)>;

// Whether the cleanup style (mode and its custom instructions) asks for lists.
bool wantsLists(const QString& mode, const QString& custom);
// Whether any line already is a list line ("- ", "* ", "• ", "1. ", "2) ").
bool isBulleted(const QString& text);
bool isPast(QStringView word);
// Whether the text opens like the rest of a clause ("so", "because", "and then").
bool continuesTheClause(const QString& text);
// The trimmed, non-empty pieces between the matches of `pattern`.
QStringList split(const QString& text, const Regex& pattern);

// "I need three things: milk, eggs, and bread." as a list; nothing when no
// announced run qualifies.
std::optional<QString> announcedRun(const QString& text);

// Work logs.
std::optional<QString> workLog(const QString& text);
bool mightBeWorkLog(const QString& text);
bool isWorkLog(const QStringList& entries);
QString renderWorkLog(const QStringList& entries);

// Model-marked lists.
std::optional<QStringList> segments(const QString& base, const QString& marked, const Evidence& evidence);
QStringList contentWords(const QString& text);
bool mightBeRundown(const QString& text);
bool announcesARun(const QString& text);
bool hasItemEvidence(const QStringList& segments);
bool isAnnouncement(const QString& text);
QString render(const QStringList& segments);

// Runs the list rules in order: announced run, work log, model-marked work
// log, model-marked list. The text comes back unchanged when none applies.
QCoro::Task<QString> shape(QString text, QString mode, QString custom, ListMarker& marker);

} // namespace ListShaper
