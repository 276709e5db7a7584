#include "vocabulary/Onboarding.h"

#include "text/TextUtil.h"
#include "vocabulary/FieldTerms.h"
#include "vocabulary/Vocabulary.h"

namespace Onboarding {

const QList<Industry>& industries()
{
    return FieldTerms::industries();
}

QStringList terms(const QString& industryID)
{
    for (const Industry& industry : industries()) {
        if (industry.id == industryID)
            return industry.terms;
    }
    return {};
}

void seedWords(const QString& text)
{
    const QStringList pieces = TextUtil::split(text, [](char32_t c) { return c == ',' || c == '\n'; });
    for (const QString& piece : pieces) {
        const QString word = TextUtil::trimmed(piece);
        if (TextUtil::graphemeCount(word) > 1)
            Vocabulary::add(word, {}, QStringLiteral("manual"));
    }
}

} // namespace Onboarding
