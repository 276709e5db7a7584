// The list-shaping entry point against a scripted marker.
#include "text/ListShaper.h"

#include "FakeListMarker.h"

#include <QCoroTask>

#include <gtest/gtest.h>

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

const QString bullets = QStringLiteral("polished-bullets");

QString shape(const QString& text, FakeListMarker& marker, const QString& mode = bullets,
    const QString& custom = QString())
{
    return QCoro::waitFor(ListShaper::shape(text, mode, custom, marker));
}

// Neither rule of its own applies, it reads like a work log, and it carries no rundown cue.
const QString workLogText = u("The vendor confirmed the firmware was the problem. Downloaded the new firmware, "
                              "applied it to both switches, and updated the documentation.");
const QString workLogMarked = u("The vendor confirmed the firmware was the problem. || Downloaded the new firmware, "
                                "|| applied it to both switches, || and updated the documentation.");
const QString workLogList = u("The vendor confirmed the firmware was the problem.\n\n- Downloaded the new firmware.\n"
                              "- Applied it to both switches.\n- Updated the documentation.");

// A rundown: a cue phrase, no colon, no past-tense run.
const QString rundownText = u("We need a few things for the trip. The big tent, the camping stove, and a paper map.");
const QString rundownMarked = u("We need a few things for the trip. || The big tent, || the camping stove, || and a paper map.");
const QString rundownList = u("We need a few things for the trip.\n- The big tent\n- The camping stove\n- A paper map.");

} // namespace

TEST(ListShaper, ShapeLeavesTextAloneWhenTheStyleWantsNoLists)
{
    FakeListMarker marker;
    marker.listResponder = marker.workLogResponder = [](const QString&) { return u("a b c || d e f"); };
    const QString run = u("Bring the following: tent, stove, and map.");
    EXPECT_EQ(shape(run, marker, QStringLiteral("polished-paragraph")), run);
    EXPECT_EQ(shape(workLogText, marker, bullets, u("Never use bullet points.")), workLogText);
    EXPECT_EQ(shape(rundownText, marker, QStringLiteral("custom:abc")), rundownText);
    EXPECT_EQ(marker.requestCount(), 0);
}

TEST(ListShaper, ShapeRunsTheDeterministicRulesFirst)
{
    FakeListMarker marker;
    EXPECT_EQ(shape(u("Quick update. I need three things: milk, eggs, and bread. Thanks"), marker),
        u("Quick update.\n\nI need three things:\n- Milk\n- Eggs\n- Bread\n\nThanks"));
    // An announced run that is also a long work log.
    EXPECT_EQ(shape(u("Here are the tasks: fixed the printer, updated the drivers, deployed the image, "
                      "and restarted the server for the whole team."),
                  marker),
        u("Here are the tasks:\n- Fixed the printer\n- Updated the drivers\n- Deployed the image\n"
          "- Restarted the server for the whole team"));
    EXPECT_EQ(shape(u("Reset the password. Unlocked the account. Closed the ticket."), marker),
        u("- Reset the password.\n- Unlocked the account.\n- Closed the ticket."));
    EXPECT_EQ(shape(u("Buy these things: milk, eggs, bread."), marker, QStringLiteral("custom:x"),
                  u("Use a list where it fits")),
        u("Buy these things:\n- Milk\n- Eggs\n- Bread"));
    EXPECT_EQ(marker.requestCount(), 0);
}

TEST(ListShaper, ShapeNeverReshapesABulletedText)
{
    FakeListMarker marker;
    marker.listResponder = marker.workLogResponder = [](const QString& t) { return t; };
    const QString text = u("First we check the logs on every server, then we restart the service and tell the "
                           "client.\n- Fixed the printer, updated the drivers, deployed the image.\n* Items: a, b, c");
    EXPECT_EQ(shape(text, marker), text);
    EXPECT_EQ(marker.requestCount(), 0);
}

TEST(ListShaper, ShapeAcceptsAWorkLogMarkingThatKeptTheWords)
{
    FakeListMarker marker;
    marker.workLogAnswers = { workLogMarked };
    EXPECT_EQ(shape(workLogText, marker), workLogList);
    EXPECT_EQ(marker.workLogRequests, QStringList { workLogText });
    EXPECT_TRUE(marker.listRequests.isEmpty());
}

TEST(ListShaper, ShapeKeepsTheTextWhenAMarkingChangedTheWords)
{
    struct Case { const char* name; std::optional<QString> workLog; };
    const Case cases[] = {
        { "no answer", std::nullopt },
        { "no marker", workLogText },
        { "words dropped", u("The vendor confirmed the problem. || Downloaded the firmware, || applied it to switches, "
                             "|| and updated the documentation.") },
        { "words added", u("The vendor confirmed the firmware was the problem. || Downloaded the new firmware from "
                           "the portal, || applied it to both core switches, || and updated the documentation wiki.") },
        { "items reordered", u("The vendor confirmed the firmware was the problem. || Applied it to both switches, "
                               "|| downloaded the new firmware, || and updated the documentation.") },
        { "list lines", u("- The vendor confirmed the firmware was the problem. || - Downloaded the new firmware, "
                          "|| - applied it to both switches, || - and updated the documentation.") },
        { "not a log", u("The vendor confirmed the firmware was the problem. Downloaded the new firmware, || applied "
                         "it to both switches, and updated the documentation.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeListMarker marker;
        marker.workLogAnswers = { c.workLog };
        EXPECT_EQ(shape(workLogText, marker), workLogText);
        EXPECT_EQ(marker.workLogRequests.size(), 1);
        EXPECT_TRUE(marker.listRequests.isEmpty()); // no rundown cue
    }
}

TEST(ListShaper, ShapeMarksRundownsWhereTheSystemCan)
{
    FakeListMarker marker;
    marker.listAnswers = { rundownMarked };
    EXPECT_EQ(shape(rundownText, marker), rundownList);
    EXPECT_EQ(marker.listRequests, QStringList { rundownText });
    EXPECT_TRUE(marker.workLogRequests.isEmpty());

    FakeListMarker rejected;
    rejected.listAnswers = { u("We need a few things for the trip. || The big tent, || the camping stove, "
                               "|| and a paper map, || and snacks, drinks and sunscreen.") };
    EXPECT_EQ(shape(rundownText, rejected), rundownText);

    FakeListMarker unable;
    unable.listsSupported = false;
    unable.listAnswers = { rundownMarked };
    unable.workLogAnswers = { workLogMarked };
    EXPECT_EQ(shape(rundownText, unable), rundownText);
    EXPECT_TRUE(unable.listRequests.isEmpty());
    // The work-log marking is still asked there.
    EXPECT_EQ(shape(workLogText, unable), workLogList);
}

TEST(ListShaper, ShapeFallsFromTheWorkLogMarkingToTheListMarking)
{
    // A past-tense run with a rundown cue: both requests, work log first.
    const QString text = u("First we fixed the printer, updated the drivers, deployed the image, and restarted "
                           "the server for the whole team.");
    FakeListMarker marker;
    marker.workLogAnswers = { u("First we fixed the printer, updated the drivers, || deployed the image, and "
                                "restarted the server for the whole team.") };
    marker.listAnswers = { u("First we fixed the printer, || updated the drivers, || deployed the image, || and "
                             "restarted the server for the whole team.") };
    EXPECT_EQ(shape(text, marker), u("- First we fixed the printer\n- Updated the drivers\n- Deployed the image\n"
                                     "- Restarted the server for the whole team."));
    EXPECT_EQ(marker.workLogRequests, QStringList { text });
    EXPECT_EQ(marker.listRequests, QStringList { text });
}
