#pragma once

#include <QString>
#include <QStringList>

// The typefaces shipped with the application (":/fonts/*"), registered with
// the font database at start. A few families are asked for by a name that no
// open font carries; familyFor() names the bundled stand-in.
namespace BundledFonts {

// Registers every bundled font file. Each family the interface asks for that
// is then still missing is written to the log with the family Qt falls back
// to. Returns the families that are missing (empty when all are there).
QStringList registerAll();

// The family to ask Qt for when the look asks for `family`.
QString familyFor(const QString& family);

// Every family the look can ask for, after familyFor().
QStringList families();

} // namespace BundledFonts
