// List and time-entry shaping through the model client, against the scripted model.
#include "llm/ModelCleanupListMarker.h"

#include "llm/ScriptedModel.h"
#include "text/ListShaper.h"
#include "text/TimeEntry.h"

#include <QCoroTask>

#include <gtest/gtest.h>

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

class ModelCleanupListMarking : public ScriptedModelTest {
protected:
    ModelCleanupListMarker marker;
};

const QString rundown = u("We need a few things for the trip. The big tent, the camping stove, and a paper map.");

} // namespace

TEST_F(ModelCleanupListMarking, ListMarkingReachesTheModel)
{
    model->queueAnswer(u("  We need a few things for the trip. || The big tent, || the camping stove, || and a paper map.\n"));
    const QString shaped
        = QCoro::waitFor(ListShaper::shape(rundown, QStringLiteral("polished-bullets"), QString(), marker));
    EXPECT_EQ(shaped, u("We need a few things for the trip.\n- The big tent\n- The camping stove\n- A paper map."));
    const auto requests = model->requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].prompt, rundown);
    EXPECT_EQ(requests[0].transcript.instructions, ModelCleanup::markerTranscript().instructions);
}

TEST_F(ModelCleanupListMarking, ADroppedWordOrAFailureKeepsTheText)
{
    model->queueAnswer(u("We need things. || The tent, || the stove, || and a map."));
    EXPECT_EQ(QCoro::waitFor(ListShaper::shape(rundown, QStringLiteral("polished-bullets"), QString(), marker)), rundown);
    model->queueError(QStringLiteral("context window exceeded"));
    EXPECT_EQ(QCoro::waitFor(ListShaper::shape(rundown, QStringLiteral("polished-bullets"), QString(), marker)), rundown);
    model->setUnavailable(QStringLiteral("model file missing"));
    EXPECT_EQ(QCoro::waitFor(ListShaper::shape(rundown, QStringLiteral("polished-bullets"), QString(), marker)), rundown);
    EXPECT_EQ(model->requests().size(), 2);
}

TEST_F(ModelCleanupListMarking, TimeEntryAsksForTheWorkLogMarking)
{
    const QString text = u("Checked the backup logs on the main server the restore test passed without errors");
    model->queueAnswer(u("Checked the backup logs on the main server || the restore test passed without errors"));
    EXPECT_EQ(QCoro::waitFor(TimeEntry::shape(text, marker)),
        u("- Checked the backup logs on the main server\n- The restore test passed without errors"));
    const auto requests = model->requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].transcript.instructions, ModelCleanup::workLogTranscript().instructions);
}
