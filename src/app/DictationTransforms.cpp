#include "app/DictationTransforms.h"

#include "text/QuickTidy.h"
#include "text/Snippets.h"
#include "text/SpokenMarks.h"
#include "text/SpokenPunctuation.h"
#include "text/StyleLayout.h"
#include "text/TimeEntry.h"

namespace DictationTransforms {

Result apply(const QString& input, const Input& in)
{
    Result r;
    QString text = input;
    const bool raw = in.style == QLatin1String("raw");
    if (!raw) {
        text = SpokenMarks::slash(text);
        if (text.contains(QLatin1String("period")))
            text = SpokenMarks::period(text);
    }
    if (in.spokenPunctuation && (!in.cleaned || SpokenPunctuation::handledModes().contains(in.resolvedMode)))
        text = SpokenPunctuation::apply(text);
    if (!in.cleaned && !raw)
        text = QuickTidy::apply(text);
    if (in.correct) {
        auto [corrected, used] = in.correct(text);
        text = corrected;
        r.usedTerms = used;
    }
    text = Snippets::expand(text, in.snippets);
    if (in.output.lowercaseFirst)
        text = OutputFormat::lowercasingFirst(text, in.output.properNouns);
    if (in.output.noTrailingPeriod)
        text = OutputFormat::droppingTrailingPeriod(text);
    if (const auto layout = StyleLayout::fromRawValue(in.style))
        text = layout->apply(text);
    if (in.style == QLatin1String("time-entry"))
        text = TimeEntry::layout(text);
    r.text = text;
    return r;
}

} // namespace DictationTransforms
