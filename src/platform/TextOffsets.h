#pragma once

#include <QString>

// Converts between code-point offsets (what AT-SPI counts) and UTF-16
// positions (what QString and the insertion code count). Offsets past the
// end clamp to the end; a UTF-16 position inside a surrogate pair counts the
// whole pair as before it.
namespace TextOffsets {

int toUtf16(const QString& text, int codePoints);
int toCodePoints(const QString& text, int utf16);

} // namespace TextOffsets
