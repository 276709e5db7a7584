#include "text/ListShaper.h"

#include "text/Regex.h"

#include <QCoroTask>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

std::optional<QString> opt(const char* text) { return text ? std::optional<QString>(u(text)) : std::nullopt; }

QStringList list(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* item : items)
        out.append(u(item));
    return out;
}

// `count` distinct content words: "w1 w2 …".
QString words(int count, int from = 1)
{
    QStringList out;
    for (int i = from; i < from + count; ++i)
        out.append(QStringLiteral("w%1").arg(i));
    return out.join(QLatin1Char(' '));
}

bool anything(const QStringList&) { return true; }

} // namespace

TEST(ListShaper, WantsListsFromModeOrInstructions)
{
    struct Case { const char* mode; const char* custom; bool expected; };
    const Case cases[] = {
        { "polished-bullets", "", true },
        { "polished-paragraph", "", false },
        { "custom:3F2A", "", false },
        { "polished-bullets", " \n\t", true },
        { "polished-paragraph", "   ", false },
        { "polished-paragraph", "Use bullet points", true },
        { "polished-bullets", "Never use bullet points", false },
        { "polished-paragraph", "Write a shopping list", true },
        { "polished-paragraph", "List the steps", false },
        { "polished-bullets", "Checklist style", false },
        { "polished-paragraph", "Keep it short; DO NOT USE LISTS, even a short list", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " / " + c.custom);
        EXPECT_EQ(ListShaper::wantsLists(u(c.mode), u(c.custom)), c.expected);
    }
}

TEST(ListShaper, IsBulletedLooksAtEveryLine)
{
    for (const char* text : { "- milk", "  * milk", "\u2022 milk", "\t- milk", "1. milk", "10) milk",
             "\u0661. milk", "one\ntwo\n- three" })
        EXPECT_TRUE(ListShaper::isBulleted(u(text))) << text;
    for (const char* text : { "\u2022milk", "-milk", "1.5 kg of flour", "a) milk", ". milk", "1.", "", "\n\n",
             "milk - eggs" })
        EXPECT_FALSE(ListShaper::isBulleted(u(text))) << text;
}

TEST(ListShaper, IsPastAndClauseContinuation)
{
    for (const char* word : { "Fixed,", "re-ran", "Rebuilt.", "used", "\u201cwent\u201d", "RESET" })
        EXPECT_TRUE(ListShaper::isPast(u(word))) << word;
    for (const char* word : { "need", "shed", "bed", "red", "", "...", "ed", "fix" })
        EXPECT_FALSE(ListShaper::isPast(u(word))) << word;

    for (const char* text : { "", "\u2026", "so we left", "Because it rained", "and then we left", "And, then" })
        EXPECT_TRUE(ListShaper::continuesTheClause(u(text))) << text;
    for (const char* text : { "and we left", "milk", "And", "Sonic boom" })
        EXPECT_FALSE(ListShaper::continuesTheClause(u(text))) << text;
}

TEST(ListShaper, SplitTrimsAndDropsEmptyPieces)
{
    const Regex comma(QStringLiteral(","));
    EXPECT_EQ(ListShaper::split(u("  no match here "), Regex(QStringLiteral("zzz"))), list({ "no match here" }));
    EXPECT_EQ(ListShaper::split(u(", a ,\n b,, "), comma), list({ "a", "b" }));
    EXPECT_TRUE(ListShaper::split(u(" \n "), comma).isEmpty());
}

TEST(ListShaper, AnnouncedRun)
{
    const QString twelve = QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
    struct Case { const char* input; const char* expected; };
    const Case cases[] = {
        { "Quick update. I need three things: milk, eggs, and bread. Thanks",
            "Quick update.\n\nI need three things:\n- Milk\n- Eggs\n- Bread\n\nThanks" },
        { "Bring the following: tent, stove, and map.", "Bring the following:\n- Tent\n- Stove\n- Map" },
        { "items: a, b, or c", "items:\n- A\n- B\n- C" },
        { "Gadgets: iPhone, eBay account, and a laptop!", "Gadgets:\n- iPhone\n- eBay account\n- A laptop" },
        { "Tools: hammer, saw, drill. Snacks: chips, nuts, fruit.",
            "Tools:\n- Hammer\n- Saw\n- Drill\n\nSnacks: chips, nuts, fruit." },
        { "Plan: eat, sleep, rest. Tools: hammer, saw, drill.",
            "Plan: eat, sleep, rest.\n\nTools:\n- Hammer\n- Saw\n- Drill" },
        { "Here is the plan: eat, sleep, and rest.", nullptr },
        { "He always says: milk, eggs, bread.", nullptr },
        { "Bus: a, b, c", nullptr },
        { "Two things: milk and eggs.", nullptr },
        { "Three things: a, b, but then c.", nullptr },
        { "Items:\n milk, eggs, bread", "Items:\n- Milk\n- Eggs\n- Bread" },
        { "Intro line\nItems: a, b, c. Done", "Intro line\n\nItems:\n- A\n- B\n- C\n\nDone" },
        { "Note, a1b: x, y, z", nullptr },
        { "Ratio 3: a, b, c", nullptr },
        { "Items: a, , c", nullptr },
        { "Items:a, b, c", nullptr },
        { "No colon, here, at all", nullptr },
        { "", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(ListShaper::announcedRun(u(c.input)), opt(c.expected));
    }
    // An item may hold 12 blank words, not 13.
    EXPECT_TRUE(ListShaper::announcedRun(QStringLiteral("Notes: a, b, ") + twelve));
    EXPECT_FALSE(ListShaper::announcedRun(QStringLiteral("Notes: a, b, ") + twelve + QStringLiteral(" more")));
}

TEST(ListShaper, WorkLog)
{
    struct Case { const char* input; const char* expected; };
    const Case cases[] = {
        { "I restarted the server and I cleared the cache and I reviewed the logs.",
            "- I restarted the server.\n- I cleared the cache.\n- I reviewed the logs." },
        { "Reset the password. Unlocked the account. Closed the ticket.",
            "- Reset the password.\n- Unlocked the account.\n- Closed the ticket." },
        { "Fixed the page and I think it works. Updated the docs. Deployed.",
            "- Fixed the page and I think it works.\n- Updated the docs.\n- Deployed." },
        // "and then updated" and "And updated" are no joins; a lower-case or
        // unspaced sentence start is no sentence end.
        { "Fixed the bug and then updated the docs. Deployed it. Closed it.",
            "- Fixed the bug and then updated the docs.\n- Deployed it.\n- Closed it." },
        { "Fixed the page And updated the docs. Closed it. Shipped it.",
            "- Fixed the page And updated the docs.\n- Closed it.\n- Shipped it." },
        { "Fixed it.Updated it. Closed it. Shipped it!", "- Fixed it.Updated it.\n- Closed it.\n- Shipped it!" },
        { "we fixed the page, and we updated the docs and we shipped",
            "- We fixed the page.\n- We updated the docs.\n- We shipped." },
        { "Fixed it. updated it. Closed it.", nullptr },
        { "I fixed the login page and updated the docs and deployed.", nullptr },
        { "We shipped it. I tested it. We closed it.", nullptr },
        { "Fixed the page. Updated the docs.", nullptr },
        { "Fixed the page. Updated the docs? Deployed it.", nullptr },
        { "Fixed it.\nUpdated it. Deployed it.", nullptr },
        { "The page works. Updated the docs. Deployed it.", nullptr },
        { "Fixed the page for the team in the office on the second floor near the kitchen today. Updated it. Closed it.",
            nullptr },
        { "", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(ListShaper::workLog(u(c.input)), opt(c.expected));
    }
    EXPECT_TRUE(ListShaper::workLog(
        u("Fixed the page for the team in the office on the second floor near the kitchen. Updated it. Closed it.")));
}

TEST(ListShaper, MightBeWorkLogCountsBareVerbsAtClauseStarts)
{
    EXPECT_TRUE(ListShaper::mightBeWorkLog(u("Fixed the printer in the lobby, updated the drivers on every laptop, "
                                             "and then deployed the new image to staging.")));
    EXPECT_FALSE(ListShaper::mightBeWorkLog(u("I fixed the printer in the lobby, I updated the drivers on every "
                                              "laptop, and I deployed the new image today.")));
    // Two openings only; then 16 words.
    EXPECT_FALSE(ListShaper::mightBeWorkLog(u("Fixed the printer in the lobby, updated the drivers on every laptop, "
                                              "and the new image went to staging.")));
    EXPECT_FALSE(ListShaper::mightBeWorkLog(u("Fixed the printer in the lobby, updated the drivers on every laptop, "
                                              "deployed the new image.")));
    EXPECT_FALSE(ListShaper::mightBeWorkLog(u("- Fixed the printer in the lobby, updated the drivers on every laptop, "
                                              "and then deployed the new image to staging.")));
}

TEST(ListShaper, IsWorkLog)
{
    EXPECT_TRUE(ListShaper::isWorkLog(list({ "Here's what I did today:", "Downloaded the firmware,",
        "applied it to both switches,", "and updated the docs." })));
    EXPECT_FALSE(ListShaper::isWorkLog(list({ "Fixed the printer", "the scanner works", "it was fine",
        "Updated the docs" })));
    EXPECT_TRUE(ListShaper::isWorkLog(list({ "Fixed a", "Updated b", "Closed c", "Shipped d", "the e thing",
        "the f thing" })));
    EXPECT_FALSE(ListShaper::isWorkLog(list({ "Here's what I did:", "Fixed a", "Updated b" })));
    EXPECT_FALSE(ListShaper::isWorkLog({}));
    EXPECT_FALSE(ListShaper::isWorkLog(list({ "Fixed a", "Updated b",
        "Closed c and then went on with one two three four five six seven eight nine ten eleven twelve thirteen "
        "fourteen fifteen sixteen seventeen eighteen nineteen twenty" })));
}

TEST(ListShaper, RenderWorkLog)
{
    EXPECT_EQ(ListShaper::renderWorkLog(list({ "The vendor confirmed the firmware was the problem.",
                  "Downloaded the new firmware,", "applied it to both switches,", "and updated the documentation." })),
        u("The vendor confirmed the firmware was the problem.\n\n- Downloaded the new firmware.\n"
          "- Applied it to both switches.\n- Updated the documentation."));
    EXPECT_EQ(ListShaper::renderWorkLog(list({ "Then deployed", "fixed it;,", "and then deployed to staging,", "done!" })),
        u("Then deployed.\n\n- Fixed it.\n- Deployed to staging.\n- Done!"));
    EXPECT_EQ(ListShaper::renderWorkLog(list({ "Here's what I did today:", "updated it" })),
        u("Here's what I did today:\n\n- Updated it."));
    EXPECT_EQ(ListShaper::renderWorkLog(list({ "fixed it", "Then tested it" })), u("- Fixed it.\n- Tested it."));
}

TEST(ListShaper, ContentWords)
{
    EXPECT_EQ(ListShaper::contentWords(u("Here's what we'll do: it's the 2nd time, it\u2019s TIME")),
        list({ "here's", "what", "we'll", "it's", "2nd", "time", "s", "time" }));
    EXPECT_TRUE(ListShaper::contentWords(u("and the, of it")).isEmpty());
}

TEST(ListShaper, SegmentsKeepTheSpeakersWords)
{
    const QString base = words(30);
    // "||" after the 10th and the 20th word.
    auto marked = [](const QString& text) {
        QStringList w = text.split(QLatin1Char(' '));
        for (qsizetype i = 10; i <= 21; i += 11)
            w.insert(i, QStringLiteral("||"));
        return w.join(QLatin1Char(' '));
    };
    ASSERT_TRUE(ListShaper::segments(base, marked(base), anything));
    EXPECT_EQ(ListShaper::segments(base, marked(base), anything)->size(), 3);

    struct Case { const char* name; QString base; QString marked; bool accepted; };
    const Case cases[] = {
        { "no marker", base, base, false },
        { "two words dropped", base, marked(words(28)), true },
        { "three words dropped", base, marked(words(27)), false },
        { "two words added", base, marked(words(30) + QStringLiteral(" x1 x2")), true },
        { "three words added", base, marked(words(30) + QStringLiteral(" x1 x2 x3")), false },
        { "two words swapped", base, marked(words(30).replace(QStringLiteral("w3 w4"), QStringLiteral("w4 w3"))), false },
        { "pieces reordered", base, marked(words(15, 16) + QLatin1Char(' ') + words(15)), false },
        // Repeats are no missing words, but the copy is 80 % of the base.
        { "repeats dropped", words(24) + QLatin1Char(' ') + words(6), marked(words(24)), false },
        { "repeats moved", QStringLiteral("a1 x a2 x a3 x b1 b2 b3 b4"), QStringLiteral("a1 x a2 || a3 x x b1 || b2 b3 b4"), true },
        { "short piece", u("Milk and eggs"), u("Milk and eggs || bread"), false },
        { "list lines", u("we need milk and eggs too please"), u("- we need milk || - and eggs too please"), false },
        { "nothing but function words", u("and the of it it it"), u("and the of || it it it"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ListShaper::segments(c.base, c.marked, anything).has_value(), c.accepted);
    }

    EXPECT_EQ(ListShaper::segments(u("we need milk, and eggs too"), u("we need milk, || and eggs too\n"), anything),
        list({ "we need milk,", "and eggs too" }));
    EXPECT_FALSE(ListShaper::segments(base, marked(base), [](const QStringList&) { return false; }));
    // The evidence sees the trimmed, non-empty pieces.
    QStringList seen;
    ListShaper::segments(u("a b c d e f"), u("|| a b c ||  || d e f ||"), [&](const QStringList& s) {
        seen = s;
        return true;
    });
    EXPECT_EQ(seen, list({ "a b c", "d e f" }));
}

TEST(ListShaper, MightBeRundownAndAnnouncedRuns)
{
    const QString pad16 = QStringLiteral("we go to the shop and buy some bread for the whole team at noon today");
    EXPECT_TRUE(ListShaper::mightBeRundown(QStringLiteral("At first ") + pad16));
    EXPECT_TRUE(ListShaper::mightBeRundown(QStringLiteral("A first-class ") + pad16));
    EXPECT_TRUE(ListShaper::mightBeRundown(QStringLiteral("Here's what: ") + pad16));
    EXPECT_TRUE(ListShaper::mightBeRundown(QStringLiteral("After that, ") + pad16));
    EXPECT_FALSE(ListShaper::mightBeRundown(QStringLiteral("Firstly ") + pad16));
    EXPECT_FALSE(ListShaper::mightBeRundown(QStringLiteral("Lots of ") + pad16));
    EXPECT_FALSE(ListShaper::mightBeRundown(QStringLiteral("Afterthat ") + pad16 + QStringLiteral(" ok")));
    EXPECT_TRUE(ListShaper::mightBeRundown(pad16 + QStringLiteral(" we need: milk, eggs, bread.")));
    EXPECT_FALSE(ListShaper::mightBeRundown(QStringLiteral("- First ") + pad16));

    for (const char* text : { "We need: milk, eggs, bread.", "Time: 10:30, a, b", "a: b, c. d: e, f, g" })
        EXPECT_TRUE(ListShaper::announcesARun(u(text))) << text;
    for (const char* text : { "We need: milk, eggs. Then bread, butter.", "Note:milk, eggs, bread", "end:", "",
             "We need: milk, eggs\nbread, butter, jam" })
        EXPECT_FALSE(ListShaper::announcesARun(u(text))) << text;
}

TEST(ListShaper, HasItemEvidence)
{
    struct Case { QStringList segments; bool expected; };
    const Case cases[] = {
        { list({ "Three things matter:", "speed", "cost" }), true },
        { list({ "We need milk,", "eggs,", "and bread" }), true },
        { list({ "We need milk,", "eggs,", "but not bread" }), false },
        { list({ "We need milk,", "eggs", "and bread" }), false },
        { list({ "I went home,", "then I slept." }), false },
        { list({ "We plan.", "Next we build.", "Finally we ship." }), true },
        { list({ "We plan.", "We build.", "Finally we ship." }), false },
        { list({ "We plan.", "Next we build." }), false },
        { {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segments.join(QStringLiteral(" | ")).toStdString());
        EXPECT_EQ(ListShaper::hasItemEvidence(c.segments), c.expected);
    }
}

TEST(ListShaper, IsAnnouncementAndRender)
{
    for (const char* text : { "We need a few things for the trip.", "Here's what we need:", "Buy the following!" })
        EXPECT_TRUE(ListShaper::isAnnouncement(u(text))) << text;
    for (const char* text : { "We need a few things for the trip", "Here\u2019s what we need:", "We need a few things?",
             "2 things:", "" })
        EXPECT_FALSE(ListShaper::isAnnouncement(u(text))) << text;

    struct Case { QStringList segments; const char* expected; };
    const Case cases[] = {
        { list({ "We need a few things for the trip.", "the tent,", "the stove,", "and a map" }),
            "We need a few things for the trip.\n- The tent\n- The stove\n- A map" },
        { list({ "Here's what we need:", "milk", "eggs" }), "Here's what we need:\n- Milk\n- Eggs" },
        { list({ "Here's what we need:", "milk and eggs" }), "Here's what we need: milk and eggs" },
        { list({ "milk;", "or eggs,", "We left." }), "- Milk\n- Eggs\n- We left." },
        { list({ "Andrew called", "iPhone", "And", "\u00e9clair" }), "- Andrew called\n- IPhone\n- And\n- \u00c9clair" },
        { {}, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(ListShaper::render(c.segments), u(c.expected));
    }
}
