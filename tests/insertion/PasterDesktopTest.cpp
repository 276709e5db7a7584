// Whole insertions into real applications under the test X server.
#include "insertion/Paster.h"
#include "platform/Desktop.h"
#include "platform/DesktopTarget.h"
#include "platform/DesktopTests.h"
#include "platform/KeyEvents.h"
#include "platform/X11SelectionOwner.h"
#include "fakes/FakeDesktop.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTimer>

namespace {

// Keys that go nowhere: a paste that never arrives.
class SwallowedKeys final : public KeyEvents {
public:
    int posted = 0;
    bool available() override { return true; }
    void releaseHeldModifiers() override {}
    bool post(Key, bool) override { return ++posted, true; }
    void flush() override {}
};

void setClipboardText(const QString& text)
{
    Desktop::clipboard().write({Clipboard::Item {{"text/plain", text.toUtf8()}}});
}

TEST(Paster, PasteLandsAndClipboardComesBack)
{
    REQUIRE_DESKTOP();
    DesktopTarget target;
    ASSERT_TRUE(target.startTextField({"--text", "Dear Bob, "}));
    target.focus();
    setClipboardText("what the user copied");

    const auto out = QCoro::waitFor(Paster::paste("see you soon", target.app()));
    EXPECT_EQ(out.how, "system-events");
    EXPECT_TRUE(target.waitForText("Dear Bob, see you soon"));
    ASSERT_TRUE(out.learn);
    EXPECT_EQ(out.learn->prefix, "Dear Bob, ");
    EXPECT_EQ(out.learn->inserted, "see you soon");
    EXPECT_EQ(out.learn->suffix, "");
    EXPECT_EQ(Desktop::clipboard().text(), "what the user copied");
}

TEST(Paster, SplicesAtCaretWhenPasteDoesNotArrive)
{
    REQUIRE_DESKTOP();
    DesktopTarget target;
    ASSERT_TRUE(target.startTextField({"--text", "one three"}));
    target.focus();
    setClipboardText("earlier");
    Paster::Services s = Paster::desktop();
    const AccessibleRef field = Paster::focusedElement(s, target.app());
    ASSERT_TRUE(field);
    ASSERT_TRUE(s.access->setCaret(field, 4));

    SwallowedKeys keys;
    s.keys = &keys;
    QElapsedTimer clock;
    clock.start();
    const auto out = QCoro::waitFor(Paster::paste("two ", target.app(), s));
    EXPECT_GT(keys.posted, 0);
    EXPECT_GE(clock.elapsed(), 1400); // read back until the last check
    EXPECT_EQ(out.how, "ax");
    EXPECT_TRUE(target.waitForText("one two three"));
    ASSERT_TRUE(out.learn);
    EXPECT_EQ(out.learn->prefix, "one ");
    EXPECT_EQ(out.learn->suffix, "three");
    EXPECT_EQ(s.access->selectedRange(field), (TextRange {8, 0}));
    EXPECT_EQ(Desktop::clipboard().text(), "earlier");
}

// The user's clipboard belongs to a program that never answers: the paste
// waits for it with the event loop turning, and the keys go only to the
// window still in front, not to one that came in front meanwhile.
TEST(Paster, HungClipboardOwnerHoldsNothingUpAndKeysFollowTheFront)
{
    REQUIRE_DESKTOP();
    X11SelectionOwner hung("CLIPBOARD", {{"UTF8_STRING", "never"}}, false);
    ASSERT_TRUE(hung.owning());
    FakeDesktop fakes;
    const RunningApp editor {100, "Editor", "org.example.editor", 100};
    fakes.windows.front = editor;
    Paster::Services s = fakes.services();
    s.clipboard = &Desktop::clipboard();
    // Another window comes in front as soon as the event loop turns.
    QTimer::singleShot(0, [&] { fakes.windows.front = RunningApp {200, "Other", "org.example.other", 200}; });
    const auto out = QCoro::waitFor(Paster::paste("hello", editor, s));
    EXPECT_TRUE(fakes.keys.events.isEmpty()) << fakes.keys.trace().toStdString();
    EXPECT_EQ(out.how, "clipboard-only");
    EXPECT_EQ(Desktop::clipboard().text(), "hello");
}

} // namespace
