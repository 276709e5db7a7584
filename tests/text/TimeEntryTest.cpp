#include "text/TimeEntry.h"

#include "FakeListMarker.h"

#include <QCoroTask>

#include <gtest/gtest.h>

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

QStringList list(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* item : items)
        out.append(u(item));
    return out;
}

QString shape(const QString& text, FakeListMarker& marker)
{
    return QCoro::waitFor(TimeEntry::shape(text, marker));
}

} // namespace

TEST(TimeEntry, Layout)
{
    struct Case { const char* input; const char* expected; };
    const Case cases[] = {
        { "Resolved the issue by restarting the print spooler", "Resolved by restarting the print spooler." },
        { "I'm working on the migration script", "Working on the migration script." },
        { " Fixed it? ", "Fixed it?" },
        { "Helped the client by doing a walkthrough", "Helped the client by a walkthrough." },
        { "Called the client about the renewal and then updated the quote, sent it to finance",
            "- Called the client about the renewal\n- Updated the quote\n- Sent it to finance" },
        { "Okay so I fixed the login page. We're still testing the build.",
            "- Fixed the login page\n- Testing the build" },
        { "Okay, that's all.", "" },
        { "Fixed it.\nUpdated it.", "Fixed it.\nUpdated it." },
        { "  - fixed it ", "  - fixed it " },
        { " \n ", " \n " },
        { "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(TimeEntry::layout(u(c.input)), u(c.expected));
    }
}

TEST(TimeEntry, EntriesCutOnlyBeforeAnAction)
{
    struct Case { const char* input; QStringList expected; };
    const Case cases[] = {
        { "Fixed the printer and the scanner", list({ "Fixed the printer and the scanner" }) },
        { "Fixed it, then tested it", list({ "Fixed it, then tested it" }) },
        { "Fixed the printer and then tested", list({ "Fixed the printer and then tested" }) },
        { "Checked the old logs, I restarted the server and we are now watching the graphs",
            list({ "Checked the old logs", "Restarted the server", "Watching the graphs" }) },
        { "Um. Updated the docs... Yeah.", list({ "Updated the docs" }) },
        { "", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(TimeEntry::entries(u(c.input)), c.expected);
    }
}

TEST(TimeEntry, RenderAndCondense)
{
    EXPECT_EQ(TimeEntry::render({}), QString());
    EXPECT_EQ(TimeEntry::render(list({ "Do we bill this?" })), u("Do we bill this?"));
    EXPECT_EQ(TimeEntry::render(list({ "Updated the docs" })), u("Updated the docs."));
    EXPECT_EQ(TimeEntry::render(list({ "A", "B" })), u("- A\n- B"));
    EXPECT_EQ(TimeEntry::render(list({ "Resolved the issue by restarting the spooler", "B" })),
        u("- Resolved the issue by restarting the spooler\n- B"));

    EXPECT_EQ(TimeEntry::condense(u("Resolved the issue by doing a restart of the spooler")),
        u("Resolved by a restart of the spooler"));
    EXPECT_EQ(TimeEntry::condense(u("fixed that problem by swapping the cable")), u("fixed by swapping the cable"));
    EXPECT_EQ(TimeEntry::condense(u("Assisted Ana with the export by doing a screen share")),
        u("Assisted Ana with the export by a screen share"));
    EXPECT_EQ(TimeEntry::condense(u("Resolved issue by restarting")), u("Resolved issue by restarting"));
}

TEST(TimeEntry, StrippingLeadAndTidy)
{
    struct Case { const char* input; const char* expected; };
    const Case leads[] = {
        { "and then also, next we migrated the data", "migrated the data" },
        { "Okay so I went ahead and fixed the login page", "fixed the login page" },
        { "I've also fixed it", "fixed it" },
        { "We were able to ship", "ship" },
        { "Andrew called", "Andrew called" },
        { "Installed the update", "Installed the update" },
        { "I am building it", "building it" },
        { "I am done", "am done" },
        { "  ok, , so  ", "so" },
    };
    for (const Case& c : leads) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(TimeEntry::strippingLead(u(c.input)), u(c.expected));
    }

    EXPECT_EQ(TimeEntry::tidy(u("Updated the docs...")), u("Updated the docs"));
    EXPECT_EQ(TimeEntry::tidy(u("that\u2019s it")), u("That\u2019s it"));
    EXPECT_EQ(TimeEntry::tidy(u("and then iPad setup done!")), u("iPad setup done!"));
    for (const char* filler : { "yeah", "That's it.", "ok, so.", " ,. " })
        EXPECT_FALSE(TimeEntry::tidy(u(filler))) << filler;
}

TEST(TimeEntry, Believable)
{
    EXPECT_TRUE(TimeEntry::believable(list({ "Called the client", "Updated the quote" })));
    EXPECT_TRUE(TimeEntry::believable(list({ "The client called", "Updated the quote" })));
    EXPECT_TRUE(TimeEntry::believable(list({ "So I'm testing the build", "The client called" })));
    EXPECT_FALSE(TimeEntry::believable(list({ "The client called", "It was about the quote", "Updated it" })));
    EXPECT_FALSE(TimeEntry::believable(list({ "Called the client" })));
    EXPECT_FALSE(TimeEntry::believable({}));
}

TEST(TimeEntry, ShapeAsksForMarkingFromTwelveWords)
{
    const QString eleven = u("Checked the backup logs on the main server after the restore");
    const QString twelve = u("Checked the backup logs on the main server the restore test passed");

    FakeListMarker marker;
    EXPECT_EQ(shape(eleven, marker), u("Checked the backup logs on the main server after the restore."));
    EXPECT_EQ(marker.requestCount(), 0);

    EXPECT_EQ(shape(twelve, marker), twelve + QLatin1Char('.'));
    EXPECT_EQ(marker.workLogRequests, QStringList { twelve });
    EXPECT_TRUE(marker.listRequests.isEmpty());

    const QString bulleted = u("- Checked the backup logs on the main server\n- the restore test passed fine");
    EXPECT_EQ(shape(bulleted, marker), bulleted);
    EXPECT_EQ(marker.requestCount(), 1);
}

TEST(TimeEntry, ShapeUsesOnlyMarkingsThatCheckOut)
{
    const QString text = u("Checked the backup logs on the main server the restore test passed without errors");
    const QString whole = text + QLatin1Char('.');
    struct Case { const char* name; std::optional<QString> answer; QString expected; };
    const Case cases[] = {
        { "accepted", u("Checked the backup logs on the main server || the restore test passed without errors"),
            u("- Checked the backup logs on the main server\n- The restore test passed without errors") },
        { "no answer", std::nullopt, whole },
        { "no marker", text, whole },
        { "not believable", u("The backup logs on the main server were checked || the restore test passed without errors"),
            whole },
        { "words dropped", u("Checked the logs on the server || the restore test passed"), whole },
        { "words added", u("Checked the backup logs on the main server || then I wrote a report, the restore test passed without errors"),
            whole },
        { "reordered", u("the restore test passed without errors || Checked the backup logs on the main server"), whole },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeListMarker marker;
        marker.workLogAnswers = { c.answer };
        EXPECT_EQ(shape(text, marker), c.expected);
    }
}
