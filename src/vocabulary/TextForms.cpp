#include "vocabulary/TextForms.h"

#include "text/TextUtil.h"

#include <unicode/uchar.h>

namespace TextForms {

bool isAlphanumeric(char32_t c)
{
    return (U_GET_GC_MASK(UChar32(c)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

QString spokenKey(const QString& text)
{
    const QString lowered = TextUtil::toLower(text);
    QString spaced;
    spaced.reserve(lowered.size());
    for (qsizetype i = 0; i < lowered.size();) {
        const char32_t c = TextUtil::codePointAt(lowered, i);
        const qsizetype n = c > 0xFFFF ? 2 : 1;
        if (isAlphanumeric(c) || TextUtil::isSpaceOrTab(c))
            spaced += QStringView(lowered).mid(i, n);
        else
            spaced += u' ';
        i += n;
    }
    return TextUtil::splitWords(spaced).join(u' ');
}

} // namespace TextForms
