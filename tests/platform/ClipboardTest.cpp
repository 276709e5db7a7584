// The clipboard layer against another process that owns the X clipboard.
#include "platform/Desktop.h"
#include "platform/DesktopTarget.h"
#include "platform/DesktopTests.h"
#include "platform/KeyEvents.h"
#include "insertion/Paster.h"
#include "platform/QtClipboard.h"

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
    auto items = board.snapshot();
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(hasFormat(items[0], "text/plain", "ours"));
    EXPECT_TRUE(hasFormat(items[0], "application/x-marker", ""));

    // Another application copies: we no longer own it, and its data reads back.
    DesktopTarget other;
    ASSERT_TRUE(other.startTextField({"--copy", "theirs"}));
    EXPECT_TRUE(spinUntil([&] { return !board.unchangedSince(token); }, desktopPatienceMs));
    EXPECT_EQ(board.text(), "theirs");
    items = board.snapshot();
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(hasFormat(items[0], "text/plain", "theirs"));

    // Writing nothing empties it.
    const quint64 empty = board.write({});
    EXPECT_TRUE(board.snapshot().isEmpty());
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

} // namespace
