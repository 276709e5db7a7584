#include "platform/TextOffsets.h"

namespace TextOffsets {

int toUtf16(const QString& text, int codePoints)
{
    int i = 0;
    for (int n = 0; n < codePoints && i < text.size(); ++n) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            i += 2;
        else
            i += 1;
    }
    return i;
}

int toCodePoints(const QString& text, int utf16)
{
    int n = 0;
    int i = 0;
    while (i < utf16 && i < text.size()) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            i += 2;
        else
            i += 1;
        ++n;
    }
    return n;
}

} // namespace TextOffsets
