#include "text/Regex.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(Regex, CapturesGroupsAndTheirRanges)
{
    static const Regex re(QStringLiteral(R"((\w+)(?:-(\d+))?)"));
    const auto matches = re.matchAll(QStringLiteral("ab-12 cd"));
    ASSERT_EQ(matches.size(), 2);
    EXPECT_EQ(matches[0].captured(1), QStringLiteral("ab"));
    EXPECT_EQ(matches[0].captured(2), QStringLiteral("12"));
    EXPECT_EQ(matches[0].start(2), 3);
    EXPECT_EQ(matches[1].captured(0), QStringLiteral("cd"));
    EXPECT_FALSE(matches[1].matched(2));
    EXPECT_EQ(matches[1].captured(2), QString());
    EXPECT_EQ(matches[1].groupCount(), 2);
}

TEST(Regex, PositionsAreUtf16Offsets)
{
    const Regex re(QStringLiteral("b"));
    const auto m = re.firstMatch(QString::fromUtf8("😀éb"));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->start(), 3);
}

TEST(Regex, ReplacesWithTemplatesAndTransforms)
{
    const Regex re(QStringLiteral(R"((\d)\s+colon\s+(\d))"), Regex::CaseInsensitive);
    EXPECT_EQ(re.replaceAll(QStringLiteral("at 3 COLON 30, 4 colon 5"), QStringLiteral("$1:$2")),
        QStringLiteral("at 3:30, 4:5"));
    EXPECT_EQ(re.replaceAll(QStringLiteral("nothing"), QStringLiteral("$1")), QStringLiteral("nothing"));

    const Regex word(QStringLiteral(R"(\w+)"));
    const QString out = word.replaceEach(QStringLiteral("keep drop keep"), [](const RegexMatch& m) -> std::optional<QString> {
        if (m.captured() == QLatin1String("drop"))
            return QString();
        return std::nullopt;
    });
    EXPECT_EQ(out, QStringLiteral("keep  keep"));
}

TEST(Regex, RangeBoundsAreOpaque)
{
    const Regex re(QStringLiteral(R"((?<=\.) x$)"));
    const QString text = QStringLiteral("a. x. x y");
    EXPECT_FALSE(re.firstMatch(text));
    const auto m = re.firstMatch(text, 0, 4);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->start(), 2);
    EXPECT_FALSE(re.firstMatch(text, 3, 4)); // the look-behind cannot see the "."
}

TEST(Regex, EscapedLiteralMatchesItself)
{
    const QString literal = QStringLiteral(R"(a.b*c+?(d)[e]{2}^$|\/-#x)");
    const auto re = Regex::compile(Regex::escape(literal));
    ASSERT_TRUE(re);
    const auto m = re->firstMatch(QStringLiteral("zz") + literal);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->captured(), literal);
    EXPECT_FALSE(Regex::compile(QStringLiteral("(unclosed")));
}

TEST(Regex, SharedPatternWorksFromManyThreads)
{
    static const Regex re(QStringLiteral(R"(\b(\w)(\w*)\b)"));
    std::vector<std::thread> threads;
    std::vector<int> ok(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i)
                ok[t] += re.replaceAll(QStringLiteral("one two three"), QStringLiteral("$2$1")) == QLatin1String("neo wot hreet");
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(ok, std::vector<int>(4, 200));
}

TEST(Regex, SkippingRunsFindsTheSameMatches)
{
    const Regex slash(QString::fromUtf8(R"(\b([A-Za-z0-9][\w'’.\-]*)\s+slash\s+([A-Za-z0-9][\w'’\-]*))"), Regex::CaseInsensitive);
    const Regex slashStart(QStringLiteral(R"(\b[A-Za-z0-9])"), Regex::CaseInsensitive);
    const Regex slashRun(QString::fromUtf8(R"([\w'’.\-]+)"), Regex::CaseInsensitive);
    const Regex period(QString::fromUtf8(R"(\b([\w'’]+),?\s+period\b\.?(?=\s*$|\s+[A-Z]))"));
    const Regex periodStart(QString::fromUtf8(R"(\b[\w'’])"));
    const Regex periodRun(QString::fromUtf8(R"([\w'’]+)"));

    const char* inputs[] = {
        "a-a-a slash b", "-.x-.abc slash y", "docs slash index.html slash x.y slash z", "it’s slash don't",
        "a.b slash c.d slash e", "  slash x", "x ſlash y", "a slash slash b", "1-2 SLASH 3", "é-a slash b",
        "a\u0301b slash c", "_a slash b", "a slash", "we are done, period. Next", "a'b'c period",
        "x ’y period", "one period Two period", "a period period", "period", "ǅa period", "",
    };
    auto ranges = [](const QList<RegexMatch>& matches) {
        QList<QList<qsizetype>> out;
        for (const RegexMatch& m : matches) {
            QList<qsizetype> r;
            for (int g = 0; g <= m.groupCount(); ++g)
                r << m.start(g) << m.end(g);
            out.append(r);
        }
        return out;
    };
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        const QString text = QString::fromUtf8(input);
        EXPECT_EQ(ranges(slash.matchAllSkippingRuns(text, slashStart, slashRun)), ranges(slash.matchAll(text)));
        EXPECT_EQ(ranges(period.matchAllSkippingRuns(text, periodStart, periodRun)), ranges(period.matchAll(text)));
    }
}
