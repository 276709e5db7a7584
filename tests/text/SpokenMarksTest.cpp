#include "text/SpokenMarks.h"

#include "text/TextCases.h"

#include <gtest/gtest.h>

TEST(SpokenMarks, SlashAndColon)
{
    expectCases(SpokenMarks::slash, {
        { "input slash output", "input/output" },
        { "save it under slash home", "save it under /home" },
        { "from slash users slash me", "from /users/me" },
        { "x slash slash y", "x/y" },
        { "meet at 3 colon 30", "meet at 3:30" },
        { "at 9 colon 15", "at 9:15" },
        { "Note colon this", "Note colon this" },
        { "I will slash the budget", "I will slash the budget" },
        { "this slash that", "this slash that" },
        { "and slash or", "and slash or" },
        { "example.com slash docs", "example.com/docs" },
        { "docs slash index.html", "docs/index.html" },
        { "input Slash output", "input/output" },
        { "red slash green slash blue slash black", "red/green/blue/black" },
        { "it’s slash don’t", "it’s/don’t" },
        { "x ſlash y", "x/y" },
        { "a,b slash c", "a,b/c" },
        { "x slash\u00a0y slash z", "x/y/z" },
        { "", "" },
        { "slash", "slash" },
        { "🙂 slash 🙂", "🙂 slash 🙂" },
    });
}

TEST(SpokenMarks, Period)
{
    expectCases(SpokenMarks::period, {
        { "We are done period", "We are done." },
        { "We are done, period. Next week", "We are done. Next week" },
        { "We are done period Next", "We are done. Next" },
        { "We are done Period", "We are done Period" },
        { "it ends with the trial period", "it ends with the trial period" },
        { "a grace period", "a grace period" },
        { "done period and more", "done period and more" },
        { "period", "period" },
        { "", "" },
    });
}
