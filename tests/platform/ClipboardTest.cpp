// The clipboard layer against other X clients that own the clipboard: a
// Qt program, and owners that answer slowly, in parts, or never.
#include "platform/Desktop.h"
#include "platform/DesktopTarget.h"
#include "platform/DesktopTests.h"
#include "platform/KeyEvents.h"
#include "platform/X11SelectionOwner.h"
#include "insertion/Paster.h"
#include "platform/QtClipboard.h"

#include <QCoro/QCoroTask>

namespace {

bool hasFormat(const Clipboard::Item& item, const QString& type, const QByteArray& data)
{
    for (const auto& [t, d] : item) {
        if (t == type && d == data)
            return true;
    }
    return false;
}

TEST(Clipboard, SnapshotAndOwnership)
{
    REQUIRE_DESKTOP();
    Clipboard& board = Desktop::clipboard();
    const quint64 token = board.write({Clipboard::Item {{"text/plain", "ours"}, {"application/x-marker", ""}}});
    EXPECT_TRUE(board.unchangedSince(token));
    EXPECT_FALSE(board.unchangedSince(token - 1));
    auto items = QCoro::waitFor(board.snapshot()).value_or(QList<Clipboard::Item> {});
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(hasFormat(items[0], "text/plain", "ours"));
    EXPECT_TRUE(hasFormat(items[0], "application/x-marker", ""));

    // Another application copies: we no longer own it, and its data reads back.
    DesktopTarget other;
    ASSERT_TRUE(other.startTextField({"--copy", "theirs"}));
    EXPECT_TRUE(spinUntil([&] { return !board.unchangedSince(token); }, desktopPatienceMs));
    EXPECT_EQ(board.text(), "theirs");
    items = QCoro::waitFor(board.snapshot()).value_or(QList<Clipboard::Item> {});
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(hasFormat(items[0], "text/plain", "theirs"));

    // Writing nothing empties it.
    const quint64 empty = board.write({});
    EXPECT_EQ(QCoro::waitFor(board.snapshot()), QList<Clipboard::Item> {});
    EXPECT_TRUE(board.unchangedSince(empty));
}

TEST(Clipboard, TellsWhenAnotherApplicationFetchedOurText)
{
    REQUIRE_DESKTOP();
    DesktopTarget target;
    ASSERT_TRUE(target.startTextField());
    target.focus();
    Clipboard& board = Desktop::clipboard();
    const quint64 token = board.write({Clipboard::Item {{"text/plain", "fetched"}}});
    spinFor(200);
    EXPECT_FALSE(board.fetchedSince(token));
    ASSERT_TRUE(Paster::postCommandV(Desktop::keyEvents()));
    ASSERT_TRUE(target.waitForText("fetched"));
    EXPECT_TRUE(board.fetchedSince(token));
    EXPECT_TRUE(board.fetchedSince(token - 1)); // an older write cannot be told about
}

// What comes back is what came whole: text once, as plain text; a long
// answer sent in parts; a type answered with nothing. A type the owner
// refuses, and one it never answers, are left out.
TEST(Clipboard, SnapshotKeepsWhatCameWholeAndLeavesOutTheRest)
{
    REQUIRE_DESKTOP();
    using Answer = X11SelectionOwner::Target::Answer;
    const QByteArray page = "<p>" + QByteArray(300000, 'x') + "</p>";
    X11SelectionOwner owner("CLIPBOARD", {{"UTF8_STRING", "th\xc3\xa9irs"},
                                          {"text/html", page, Answer::data, 65536},
                                          {"application/x-empty", ""},
                                          {"image/png", "", Answer::refusal},
                                          {"application/x-late", "late", Answer::none}});
    ASSERT_TRUE(owner.owning());
    const QList<Clipboard::Item> items = QCoro::waitFor(Desktop::clipboard().snapshot()).value_or(QList<Clipboard::Item> {});
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0], (Clipboard::Item {{"text/plain", "th\xc3\xa9irs"},
                                          {"text/html", page},
                                          {"application/x-empty", ""}}));
}

// An owner that never answers: the snapshot gives up on it while the event
// loop goes on turning (the window stays responsive), and says it read
// nothing, which is no empty clipboard to put back.
TEST(Clipboard, OwnerThatNeverAnswersHoldsNothingUp)
{
    REQUIRE_DESKTOP();
    X11SelectionOwner hung("CLIPBOARD", {{"UTF8_STRING", "never"}}, false);
    ASSERT_TRUE(hung.owning());
    bool turned = false;
    EXPECT_EQ(snapshotWatchingTheLoop(Desktop::clipboard(), &turned), std::nullopt);
    EXPECT_TRUE(turned);
}

} // namespace
