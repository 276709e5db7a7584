#include "text/RestartRepair.h"

#include "text/TextCases.h"

#include <gtest/gtest.h>

namespace {

void expectAll(std::initializer_list<TextCase> cases)
{
    expectCases(RestartRepair::apply, cases);
}

} // namespace

TEST(RestartRepair, RepairsEachKindOfFalseStart)
{
    expectAll({
        { "so the plan The plan is simple", "so the plan is simple" },
        { "The report is The report was late", "The report was late" },
        { "so we went we went to the store", "so we went to the store" },
        { "Because since it rained we stayed", "Since it rained we stayed" },
        { "I think I think so", "I think so" },
    });
}

TEST(RestartRepair, LeavesTextWithoutFalseStartsAlone)
{
    expectAll({
        { "", "" },
        { "hello", "hello" },
        { "...!? ,", "...!? ," },
        { "so the plan, The plan is simple", "so the plan, The plan is simple" },
        { "the plan. The plan is simple", "the plan. The plan is simple" },
        { "the plan was The answer is", "the plan was The answer is" },
        { "so the Big plan The plan is", "so the Big plan The plan is" },
        // The nearest earlier "the" fails; the older one is not tried.
        { "the plan the x The plan", "the plan the x The plan" },
        { "page 2 page 2", "page 2 page 2" },
        { "very very very very", "very very very very" },
        { "we went, we went", "we went, we went" },
        { "because, since it rained", "because, since it rained" },
        { "because because it rained", "because because it rained" },
    });
}

TEST(RestartRepair, IgnoresCutsOverlappingAnAcceptedOne)
{
    expectAll({ { "we went we went we went home", "we went we went home" } });
}

TEST(RestartRepair, KeptWordTakesTheInitialCaseOfTheCutWord)
{
    expectAll({
        { "we saw nasa launch NASA launch today", "we saw NASA launch today" },
        { "a plan A plan works", "a plan works" },
        { "Ça va ça va 👍🏽", "Ça va 👍🏽" },
        { "we went we went. Then we left", "we went. Then we left" },
    });
}

TEST(RestartRepair, SurvivesOddAndLongInput)
{
    const QString odd = QString::fromUtf8("e\u0301\u0301 \u0301\u0301 👨‍👩‍👧 日本語のテキスト 😀😀 «» — … \xF0\x9F\x87\xAB\xF0\x9F\x87\xB7");
    EXPECT_EQ(RestartRepair::apply(odd), odd);

    QString longText;
    while (longText.size() < 100000)
        longText += QStringLiteral("so we went we went to the store. ");
    const QString repaired = RestartRepair::apply(longText);
    EXPECT_FALSE(repaired.contains(QLatin1String("we went we went")));
    EXPECT_TRUE(repaired.startsWith(QLatin1String("so we went to the store. so we went to the store.")));
}
