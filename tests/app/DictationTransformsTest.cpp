#include "app/DictationTransforms.h"

#include <gtest/gtest.h>

namespace {

// Each step's output carries words an earlier step would have turned into
// marks, so the result changes when any two steps trade places.
DictationTransforms::Input chain(const QString& style, bool cleaned)
{
    DictationTransforms::Input in;
    in.style = style;
    in.resolvedMode = style;
    in.cleaned = cleaned;
    in.spokenPunctuation = true;
    in.output.lowercaseFirst = true;
    in.output.noTrailingPeriod = true;
    in.snippets = {Snippet {QStringLiteral("sig"), QStringLiteral("Best comma Bo")}};
    in.correct = [](const QString& text) {
        QString out = text;
        out.replace(QStringLiteral("wrap"), QStringLiteral("sig slash"), Qt::CaseInsensitive);
        return std::make_pair(out, QStringList {QStringLiteral("sig")});
    };
    return in;
}

} // namespace

TEST(DictationTransforms, FixedOrder)
{
    const auto r = DictationTransforms::apply(
        QStringLiteral("input slash output comma new line wrap period"), chain(QStringLiteral("one-line"), false));
    // Corrections run after the spoken marks ("slash" stays), snippets after
    // corrections and spoken punctuation ("comma" stays), the finishing
    // options after the quick tidy, the layout after the line break.
    EXPECT_EQ(r.text.toStdString(), "input/output, Best comma Bo slash");
    EXPECT_EQ(r.usedTerms, QStringList {QStringLiteral("sig")});
}

// Which steps run on which path and style.
TEST(DictationTransforms, StepsByPathAndStyle)
{
    struct Case {
        const char* style;
        const char* resolved;
        bool cleaned;
        bool spoken;
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        // raw: no marks, no tidy; spoken punctuation still applies
        {"raw", "raw", false, true, "input slash output comma yes", "input slash output, yes"},
        // skip path: marks and tidy
        {"polished-paragraph", "polished-paragraph", false, false, "we often use input slash output", "We often use input/output."},
        // after a cleanup: no tidy, spoken punctuation only for the handled modes
        {"polished-paragraph", "polished-paragraph", true, true, "input slash output comma yes", "input/output comma yes"},
        {"plain-transcript", "plain-transcript", true, true, "input slash output comma yes", "input/output, yes"},
        // a custom style: marks run, no layout
        {"custom:abc", "custom", true, false, "input slash output", "input/output"},
        // "Period" with a capital does not call for the period step
        {"plain-transcript", "plain-transcript", true, false, "end Period", "end Period"},
    };
    for (const Case& c : cases) {
        DictationTransforms::Input in;
        in.style = QString::fromUtf8(c.style);
        in.resolvedMode = QString::fromUtf8(c.resolved);
        in.cleaned = c.cleaned;
        in.spokenPunctuation = c.spoken;
        EXPECT_EQ(DictationTransforms::apply(QString::fromUtf8(c.in), in).text.toStdString(), c.out)
            << c.style << " " << c.in;
    }
}
