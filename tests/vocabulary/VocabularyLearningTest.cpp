#include "vocabulary/Vocabulary.h"

#include "VocabularyFixture.h"

namespace {

using Verdict = Vocabulary::LearnVerdict;
using Outcome = Vocabulary::TeachOutcome;

class VocabularyLearning : public VocabularyFixture { };

std::optional<std::pair<QString, QString>> span(const char* before, const char* after)
{
    const auto s = Vocabulary::correctionSpan(QString::fromUtf8(before), QString::fromUtf8(after));
    if (!s)
        return std::nullopt;
    return std::pair {s->term, s->variant};
}

} // namespace

TEST_F(VocabularyLearning, CorrectionSpans)
{
    using P = std::pair<QString, QString>;
    EXPECT_EQ(span("we moved to cuban eats last week", "we moved to Kubernetes last week"),
              P(QStringLiteral("Kubernetes"), QStringLiteral("cuban eats")));
    EXPECT_EQ(span("ask \"sentinel one\", then", "ask \"SentinelOne\", then"),
              P(QStringLiteral("SentinelOne"), QStringLiteral("sentinel one")));
    EXPECT_EQ(span("it works it. Then go", "it works fine it. Then go"), std::nullopt); // words only added
    EXPECT_EQ(span("a b it. Then c", "a x it. Then c"), P(QStringLiteral("x"), QStringLiteral("b")));
    EXPECT_EQ(span("we fixed the x", "we fixed done. Then we x"), std::nullopt); // across a sentence end
    EXPECT_EQ(span("say a then", "say it. Then then"), P(QStringLiteral("it. Then"), QStringLiteral("a")));
    for (const auto& [before, after] : std::initializer_list<std::pair<const char*, const char*>> {
             {"push it to github", "push it to GitHub"},
             {"ship it.", "ship it!"},
             {"one two", "one two three"},
             {"one two three", "one three"},
             {"x", "a b c d e f"},
             {"", "word"},
         }) {
        EXPECT_EQ(span(before, after), std::nullopt) << before << " -> " << after;
    }
}

TEST_F(VocabularyLearning, Verdicts)
{
    const struct {
        const char* variant;
        const char* term;
        Verdict verdict;
    } cases[] = {
        {"hub spot", "HubSpot", Verdict::learn},
        {"my sequel", "MySQL", Verdict::learn},
        {"kubernetis", "Kubernetes", Verdict::ask},
        {"there", "their", Verdict::ignore},
        {"cube control", "kubectl", Verdict::ignore},
        {"Jenkins", "Jenkins CI", Verdict::ignore},
        {"sequel", "SQL", Verdict::ask},                 // a real word, though the term is specialised
        {"ab cd ef gh", "ABCD", Verdict::ignore},        // four heard words
        {"kubernetis", "Kubernetes\u200b", Verdict::ignore}, // a format character
        {"sentin one", "SentinelOne", Verdict::learn},
        {"", "", Verdict::ignore},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Vocabulary::learnVerdict(QString::fromUtf8(c.variant), QString::fromUtf8(c.term)), c.verdict)
            << c.variant << " -> " << c.term;
    }
}

TEST_F(VocabularyLearning, LearningStoresTranscriptionFixesOnly)
{
    // Too far from the term, and not specialised: an edit of content.
    EXPECT_FALSE(Vocabulary::learnFromCorrection(QStringLiteral("we moved to cuban eats last week"),
                                                 QStringLiteral("we moved to Kubernetes last week")));
    const auto learned = Vocabulary::learnFromCorrection(QStringLiteral("we run my sequel here"),
                                                         QStringLiteral("we run MySQL here"));
    ASSERT_TRUE(learned);
    EXPECT_EQ(learned->term, QStringLiteral("MySQL"));
    const auto stored = Vocabulary::load();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].variants, QStringList {QStringLiteral("my sequel")});
    EXPECT_EQ(stored[0].source, QStringLiteral("auto"));

    // A read-aloud line heard word for word, and a change of content.
    EXPECT_FALSE(Vocabulary::learnFromCorrection(QStringLiteral("dont stop"), QStringLiteral("Dont stop!")));
    EXPECT_FALSE(Vocabulary::learnIfTranscriptionFix(QStringLiteral("meet there now"), QStringLiteral("meet their now")));
    EXPECT_EQ(Vocabulary::load().size(), 1);
}

TEST_F(VocabularyLearning, SpokenFormsAndTeaching)
{
    EXPECT_EQ(Vocabulary::spokenForm(QStringLiteral("  Cooper netties.  ")), QStringLiteral("cooper netties"));
    EXPECT_EQ(Vocabulary::spokenForm(QStringLiteral("QBECTL")), QStringLiteral("QBECTL"));
    EXPECT_EQ(Vocabulary::spokenForm(QStringLiteral("Cooper Netties")), QStringLiteral("Cooper Netties"));
    EXPECT_EQ(Vocabulary::spokenForm(QStringLiteral("\u00c9t\u00e9")), QStringLiteral("\u00e9t\u00e9"));

    const QString k = QStringLiteral("Kubernetes");
    EXPECT_EQ(Vocabulary::teachOutcome(QString(), k), Outcome::nothingHeard());
    EXPECT_EQ(Vocabulary::teachOutcome(QStringLiteral("cooper netties"), QStringLiteral(" ")), Outcome::needsSpelling());
    EXPECT_EQ(Vocabulary::teachOutcome(QStringLiteral("Kubernetes."), k), Outcome::alreadyAccurate(k));
    EXPECT_EQ(Vocabulary::teachOutcome(QStringLiteral("the kubernetes cluster"), k), Outcome::alreadyAccurate(k));
    EXPECT_EQ(Vocabulary::teachOutcome(QStringLiteral("the kubernetesx cluster"), k),
              Outcome::learned(k, QStringLiteral("the kubernetesx cluster")));

    EXPECT_EQ(Vocabulary::teach(QStringLiteral("Cooper netties"), k), Outcome::learned(k, QStringLiteral("cooper netties")));
    EXPECT_EQ(Vocabulary::teach(QStringLiteral("kubernetes"), k), Outcome::alreadyAccurate(k));
    EXPECT_EQ(Vocabulary::teach(QString(), k), Outcome::nothingHeard());
    const auto stored = Vocabulary::load();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].source, QStringLiteral("manual"));
    EXPECT_EQ(stored[0].variants, QStringList {QStringLiteral("cooper netties")});
}
