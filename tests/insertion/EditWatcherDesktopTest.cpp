// The edit watcher on a real field: the test edits it through AT-SPI as a
// user would and the watcher reports the correction.
#include "insertion/EditWatcher.h"
#include "insertion/Paster.h"
#include "platform/Desktop.h"
#include "platform/DesktopTarget.h"
#include "platform/DesktopTests.h"

namespace {

TEST(EditWatcher, ReportsCorrectionMadeInTheField)
{
    REQUIRE_DESKTOP();
    DesktopTarget target;
    ASSERT_TRUE(target.startTextField({"--text", "I saw their car"}));
    target.focus();
    Paster::Services s = Paster::desktop();
    const AccessibleRef field = Paster::focusedElement(s, target.app());
    ASSERT_TRUE(field);

    QList<QPair<QString, QString>> reports;
    EditWatcher watcher({field, "I saw ", "their", " car"},
                        [&](const QString& a, const QString& b) { reports.append({a, b}); });
    watcher.setSettleInterval(300);
    watcher.start(25);
    // The accessibility registry tells the application that someone listens
    // before it answers the watch; a call the application answers comes
    // after that news.
    ASSERT_EQ(s.access->value(field), QStringLiteral("I saw their car"));

    // Changing the case only is no correction.
    ASSERT_TRUE(s.access->replaceText(field, {6, 5}, "Their"));
    ASSERT_TRUE(target.waitForText("I saw Their car"));
    spinFor(600);
    EXPECT_TRUE(reports.isEmpty());

    ASSERT_TRUE(s.access->replaceText(field, {6, 5}, "there"));
    ASSERT_TRUE(target.waitForText("I saw there car"));
    EXPECT_TRUE(spinUntil([&] { return !reports.isEmpty(); }, desktopPatienceMs));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].first, "their");
    EXPECT_EQ(reports[0].second, "there");
}

} // namespace
