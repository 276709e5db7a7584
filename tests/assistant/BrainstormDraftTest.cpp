// The Brainstorm text kept in the data folder: what was typed comes back in
// the next run, a pause or the end of the process writes it, and an emptied
// box leaves nothing behind.
#include "assistant/BrainstormDraft.h"
#include "assistant/BrainstormSession.h"
#include "platform/DesktopTarget.h"
#include "storage/DataFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <thread>

namespace {

const QString typed = QStringLiteral("call the venue about parking, then draft the budget for the spring "
                                     "offsite and ask Dana");

} // namespace

TEST(BrainstormDraft, TypedTextComesBackInTheNextRun)
{
    QDir(DataFolder::path()).removeRecursively();
    {
        BrainstormSession session;
        BrainstormDraft draft(&session);
        session.setText(typed);
        // Written once the typing pauses, before the process ends.
        ASSERT_TRUE(spinUntil([] { return QFile::exists(BrainstormDraft::path()); }, 10000));
        // The newest text is written at the end without waiting.
        session.setText(typed + QStringLiteral("\nbook the train"));
        draft.flush();
    }
    {
        BrainstormSession session;
        BrainstormDraft draft(&session);
        EXPECT_EQ(session.text(), typed + QStringLiteral("\nbook the train"));
        session.setText(QString());
        draft.flush();
        EXPECT_FALSE(QFile::exists(BrainstormDraft::path()));
    }
    BrainstormSession session;
    BrainstormDraft draft(&session);
    EXPECT_EQ(session.text(), QString());
}

// The words the ending process writes into the text come on the thread that
// ends it, with no event loop left to run.
TEST(BrainstormDraft, WordsWrittenAsTheProcessEndsAreKept)
{
    QDir(DataFolder::path()).removeRecursively();
    BrainstormSession session;
    BrainstormDraft draft(&session);
    std::thread ending([&] {
        session.setText(typed);
        draft.flush();
    });
    ending.join();
    BrainstormSession next;
    BrainstormDraft again(&next);
    EXPECT_EQ(next.text(), typed);
}
