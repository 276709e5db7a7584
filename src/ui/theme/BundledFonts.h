#pragma once

#include <QString>
#include <QStringList>

// The typefaces shipped with the application (":/fonts/*/*.woff"), registered with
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

// The family that carries `family` at `weight` (a QFont::Weight value). The
// bundled files name their medium and semibold faces as families of their
// own ("Lexend SemiBold"); those are used when registered, so the look gets
// the drawn weight rather than a synthesised one.
QString faceFor(const QString& family, int weight);

// The weight to ask for so that `family` at `weight` draws visibly heavier:
// `step(weight)` where the family has a heavier face there, else the next
// step up that draws heavier (DejaVu Sans, standing in for Verdana, has no
// medium face: its regular steps up to bold); `step(weight)` when no face
// is heavier.
int heavier(const QString& family, int weight, int (*step)(int));

} // namespace BundledFonts
