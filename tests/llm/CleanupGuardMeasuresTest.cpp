// Tokens, word sets, sentences and the alignment the guards work on.
#include "llm/CleanupGuard.h"

#include "llm/FullAlignment.h"

#include <gtest/gtest.h>

#include <random>

namespace {

QStringList seq(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

TEST(CleanupGuard, WordTokensKeepApostrophesAndSourceRanges)
{
    const QString text = QStringLiteral(u"I’m here, aren't I?");
    const auto tokens = CleanupGuard::wordTokens(text);
    ASSERT_EQ(tokens.size(), 4);
    const QStringList texts{QStringLiteral(u"I’m"), QStringLiteral("here"), QStringLiteral("aren't"), QStringLiteral("I")};
    const QStringList lowers{QStringLiteral(u"i’m"), QStringLiteral("here"), QStringLiteral("aren't"), QStringLiteral("i")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tokens[i].text, texts[i]);
        EXPECT_EQ(tokens[i].lower, lowers[i]);
        EXPECT_EQ(text.mid(tokens[i].start, tokens[i].end - tokens[i].start), texts[i]);
    }
    // A combining accent belongs to its letter; the decomposed form compares equal to the composed one.
    const auto accented = CleanupGuard::wordTokens(QStringLiteral(u"Cafe\u0301 au lait"));
    ASSERT_EQ(accented.size(), 3);
    EXPECT_EQ(accented[0].lower, QStringLiteral(u"café"));
}

TEST(CleanupGuard, WordsAndContentWords)
{
    EXPECT_EQ(CleanupGuard::words(QStringLiteral(u"I’m here")),
              (QSet<QString>{QStringLiteral("i"), QStringLiteral("m"), QStringLiteral("here")}));
    EXPECT_EQ(CleanupGuard::words(QStringLiteral("I'm here")),
              (QSet<QString>{QStringLiteral("i'm"), QStringLiteral("here")}));
    EXPECT_EQ(CleanupGuard::contentWords(QStringLiteral("The the cat and THE dog")), seq("cat dog"));
    EXPECT_EQ(CleanupGuard::contentWords(QStringLiteral("cat cat")), seq("cat cat"));
    EXPECT_TRUE(CleanupGuard::words(QStringLiteral(" ,. ")).isEmpty());
}

TEST(CleanupGuard, SentencesEndAtEveryTerminatorNotAtLineBreaks)
{
    EXPECT_EQ(CleanupGuard::sentences(QStringLiteral("one. two\nthree! ")),
              (QStringList{QStringLiteral("one."), QStringLiteral("two\nthree!")}));
    EXPECT_TRUE(CleanupGuard::sentences(QStringLiteral("   ")).isEmpty());
    EXPECT_EQ(CleanupGuard::sentences(QStringLiteral("Wait...")),
              (QStringList{QStringLiteral("Wait."), QStringLiteral("."), QStringLiteral(".")}));
}

TEST(CleanupGuard, AlignmentAndGaps)
{
    using Pairs = QList<std::pair<int, int>>;
    EXPECT_EQ(CleanupGuard::alignedPairs(seq("a b"), seq("b a")), (Pairs{{1, 0}}));   // tie skips a's word
    EXPECT_TRUE(CleanupGuard::alignedPairs({}, seq("a")).isEmpty());

    using CleanupGuard::Gap;
    EXPECT_EQ(CleanupGuard::gaps(seq("a x b"), seq("a b")), (QList<Gap>{{{1, 2}, {1, 1}}}));
    EXPECT_TRUE(CleanupGuard::gaps(seq("a"), seq("b")).isEmpty());
    EXPECT_EQ(CleanupGuard::gaps(seq("a b"), seq("a b c")), (QList<Gap>{{{2, 2}, {2, 3}}}));
    EXPECT_EQ(CleanupGuard::gaps(seq("x a y"), seq("a z")), (QList<Gap>{{{0, 1}, {0, 0}}, {{2, 3}, {1, 2}}}));

    // 10,001 × 10,001 words is above the cap: no pairs, no gaps.
    QStringList a;
    QStringList b;
    for (int i = 0; i < 10001; ++i) {
        a.append(QStringLiteral("w%1").arg(i));
        b.append(QStringLiteral("w%1").arg(i + 1));
    }
    EXPECT_TRUE(CleanupGuard::alignedPairs(a, b).isEmpty());
    EXPECT_TRUE(CleanupGuard::gaps(a, b).isEmpty());
    EXPECT_TRUE(CleanupGuard::tooLongToAlign(a.join(' '), b.join(' ')));
    EXPECT_FALSE(CleanupGuard::tooLongToAlign(a.mid(0, 5000).join(' '), b.mid(0, 5000).join(' ')));
}

// The alignment must pick the very pairs the whole table picks, ties
// included, so every guard built on it keeps its verdicts.
TEST(CleanupGuard, AlignmentPicksThePairsOfTheWholeTable)
{
    const char* const cases[][2] = {
        {"a b", "b a"},
        {"a a a", "a a"},
        {"a b c", "c b a"},
        {"a b a b a", "b a b a b"},
        {"x y z", "p q r"},
        {"the the cat sat", "the cat the sat"},
        {"um so we should uh move it", "so we should move it"},
        {"a", "a"},
        {"a", "b"},
    };
    for (const auto& [a, b] : cases)
        EXPECT_EQ(CleanupGuard::alignedPairs(seq(a), seq(b)), fullAlignedPairs(seq(a), seq(b))) << a << " | " << b;

    // Random lists over a few words (ties everywhere), lengths across the 64-bit word edges.
    std::mt19937 random(29);
    const int lengths[] = {0, 1, 2, 7, 63, 64, 65, 127, 128, 129, 200};
    for (int round = 0; round < 400; ++round) {
        const int symbols = 2 + round % 5;
        auto make = [&](int length) {
            QStringList out;
            for (int k = 0; k < length; ++k)
                out.append(QString::number(random() % symbols));
            return out;
        };
        const QStringList a = make(lengths[random() % std::size(lengths)]);
        const QStringList b = make(lengths[random() % std::size(lengths)]);
        ASSERT_EQ(CleanupGuard::alignedPairs(a, b), fullAlignedPairs(a, b)) << a.join(QLatin1Char(' ')).toStdString() << " | " << b.join(QLatin1Char(' ')).toStdString();
    }

    // A realistic rewrite just under 775 words each: fillers gone, words swapped, a clause dropped.
    QStringList raw;
    for (int k = 0; raw.size() < 770; ++k)
        raw += seq("um so the plan is to ship the build on friday and uh we went over the the input format again");
    QStringList rewrite = raw;
    rewrite.removeIf([](const QString& w) { return w == QLatin1String("um") || w == QLatin1String("uh"); });
    for (int k = 0; k < rewrite.size(); k += 37)
        rewrite[k] = QStringLiteral("changed");
    rewrite.remove(300, 8);
    EXPECT_EQ(CleanupGuard::alignedPairs(raw, rewrite), fullAlignedPairs(raw, rewrite));
    EXPECT_EQ(CleanupGuard::alignedPairs(rewrite, raw), fullAlignedPairs(rewrite, raw));
}
