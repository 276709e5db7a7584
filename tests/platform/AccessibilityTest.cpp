// AT-SPI against a real Qt text field in another process.
#include "platform/AtspiAccessibility.h"
#include "platform/Desktop.h"
#include "platform/DesktopTarget.h"
#include "platform/DesktopTests.h"

namespace {

AccessibleRef focusedField(DesktopTarget& target)
{
    Accessibility& a = Desktop::accessibility();
    AccessibleRef element;
    spinUntil([&] { return (element = a.focusedElement(target.app().pid)) != nullptr; }, desktopPatienceMs);
    return element;
}

TEST(Accessibility, ReadsAndWritesTextInUtf16)
{
    REQUIRE_DESKTOP();
    Accessibility& a = Desktop::accessibility();
    ASSERT_TRUE(a.available());
    DesktopTarget target;
    ASSERT_TRUE(target.startTextField({"--text", QString::fromUtf8("a😀b")}));
    target.focus();
    const AccessibleRef field = focusedField(target);
    ASSERT_TRUE(field);
    EXPECT_EQ(a.processId(field), target.app().pid);
    EXPECT_TRUE(a.exposesValue(field));
    EXPECT_EQ(a.value(field), QString::fromUtf8("a😀b"));

    // Code points on the bus, UTF-16 here: after the emoji is position 3.
    ASSERT_TRUE(a.setCaret(field, 3));
    EXPECT_EQ(a.selectedRange(field), (TextRange {3, 0}));
    ASSERT_TRUE(a.replaceText(field, {1, 2}, QString::fromUtf8("é")));
    EXPECT_TRUE(target.waitForText(QString::fromUtf8("aéb")));
    ASSERT_TRUE(a.replaceText(field, {3, 0}, QString::fromUtf8("👍 ok")));
    EXPECT_TRUE(target.waitForText(QString::fromUtf8("aéb👍 ok")));
    EXPECT_EQ(a.value(field), QString::fromUtf8("aéb👍 ok"));
}

TEST(Accessibility, PasswordFieldIsNeverRead)
{
    REQUIRE_DESKTOP();
    Accessibility& a = Desktop::accessibility();
    DesktopTarget target;
    ASSERT_TRUE(target.startTextField({"--password", "--text", "hunter2"}));
    target.focus();
    const AccessibleRef field = focusedField(target);
    ASSERT_TRUE(field);
    EXPECT_FALSE(a.value(field));
    EXPECT_FALSE(a.selectedText(field));
    EXPECT_FALSE(a.exposesValue(field));
}

TEST(Accessibility, NoFocusedElementForUnknownProcess)
{
    REQUIRE_DESKTOP();
    EXPECT_FALSE(Desktop::accessibility().focusedElement(999999));
}

} // namespace
