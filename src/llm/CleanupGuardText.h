#pragma once

#include <QString>
#include <QStringList>

// Character-level helpers the guards share.
namespace CleanupGuardText {

// The lower-cased text in composed form, so canonically equivalent words compare equal.
QString lowered(const QString& text);
// The text in composed form.
QString composed(const QString& text);

// Maximal runs of letters and numbers (and, with `apostrophe`, the straight
// apostrophe) of an already lower-cased text.
QStringList runs(const QString& lower, bool apostrophe);

// The text padded with one blank on each side, lower-cased.
QString padded(const QString& text);

// Whitespace and newlines at both ends removed.
QString trimmed(const QString& text);

bool containsAny(const QString& text, const QStringList& needles);

} // namespace CleanupGuardText
