// XTest key events into a real window, and the frontmost-application lookup.
#include "insertion/Paster.h"
#include "platform/Clipboard.h"
#include "platform/Desktop.h"
#include "platform/DesktopTarget.h"
#include "platform/DesktopTests.h"
#include "platform/KeyEvents.h"
#include "platform/WindowSystem.h"
#include "platform/X11ActivationWatcher.h"

#include <QCoro/QCoroTask>

namespace {

TEST(XKeys, FrontmostApplicationFromActiveWindow)
{
    REQUIRE_DESKTOP();
    DesktopTarget target;
    ASSERT_TRUE(target.startTextField());
    target.focus();
    const auto front = Desktop::windowSystem().frontmostApp();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->window, target.window());
    EXPECT_GT(front->pid, 0);
    EXPECT_EQ(front->appId, "vocelle-text-target");
}

TEST(XKeys, ActivationWatcherReportsEachNewActiveWindow)
{
    REQUIRE_DESKTOP();
    QList<RunningApp> seen;
    X11ActivationWatcher watcher([&](const RunningApp& app) { seen.append(app); });
    ASSERT_TRUE(watcher.watching());
    DesktopTarget first, second;
    ASSERT_TRUE(first.startTextField());
    ASSERT_TRUE(second.startXterm());
    first.focus();
    ASSERT_TRUE(spinUntil([&] { return !seen.isEmpty() && seen.last().window == first.window(); }, desktopPatienceMs));
    EXPECT_EQ(seen.last().appId, "vocelle-text-target");
    EXPECT_GT(seen.last().pid, 0);
    second.focus();
    ASSERT_TRUE(spinUntil([&] { return seen.last().window == second.window(); }, desktopPatienceMs));
    EXPECT_EQ(seen.last().appId, "xterm");
}

TEST(XKeys, PasteChordReachesFocusedWindowDespiteHeldModifier)
{
    REQUIRE_DESKTOP();
    KeyEvents& keys = Desktop::keyEvents();
    ASSERT_TRUE(keys.available());
    DesktopTarget target;
    ASSERT_TRUE(target.startTextField());
    target.focus();
    Desktop::clipboard().write({Clipboard::Item {{"text/plain", "typed by keys"}}});

    // The user still holds Shift from the hot key.
    keys.post(KeyEvents::Key::Shift, true);
    keys.flush();
    ASSERT_TRUE(Paster::postCommandV(keys));
    EXPECT_TRUE(target.waitForText("typed by keys"));

    ASSERT_TRUE(QCoro::waitFor(Paster::postCommandVKeyPress(keys)));
    EXPECT_TRUE(target.waitForText("typed by keystyped by keys"));
}

} // namespace
