#include "app/A11yAnnounce.h"
#include "app/AppDelegate.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// A sheet that ignores every request to close.
class StubbornSheet : public QWindow {
protected:
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

struct SheetFixture {
    QWindow main;
    SheetFixture()
    {
        main.setObjectName(QStringLiteral("main"));
        main.resize(200, 200);
        main.show();
    }
};

void runUntil(const bool& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

TEST(AppDelegate, NoSheetsRunsAtOnceWithoutNotice)
{
    int notices = 0;
    const auto c = QObject::connect(AppDelegate::instance(), &AppDelegate::closeSheets, [&] { ++notices; });
    bool done = false;
    AppDelegate::afterSheetsClose(8, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(notices, 0);
    QObject::disconnect(c);
}

TEST(AppDelegate, BudgetZeroRunsEvenWithASheet)
{
    SheetFixture f;
    StubbornSheet sheet;
    sheet.setTransientParent(&f.main);
    sheet.show();
    ASSERT_TRUE(AppDelegate::hasSheets());
    bool done = false;
    AppDelegate::afterSheetsClose(0, [&] { done = true; });
    EXPECT_TRUE(done);
}

TEST(AppDelegate, SheetThatClosesOnTheNotice)
{
    SheetFixture f;
    QWindow sheet;
    sheet.setTransientParent(&f.main);
    sheet.show();
    int notices = 0;
    const auto c = QObject::connect(AppDelegate::instance(), &AppDelegate::closeSheets, [&] {
        ++notices;
        sheet.hide();
    });
    bool done = false;
    AppDelegate::afterSheetsClose(8, [&] { done = true; });
    EXPECT_FALSE(done); // the next attempt comes 0.25 s later
    runUntil(done, 3000);
    EXPECT_TRUE(done);
    EXPECT_EQ(notices, 1);
    QObject::disconnect(c);
}

TEST(AppDelegate, SheetThatNeverClosesGetsEightNotices)
{
    SheetFixture f;
    StubbornSheet sheet;
    sheet.setTransientParent(&f.main);
    sheet.show();
    int notices = 0;
    const auto c = QObject::connect(AppDelegate::instance(), &AppDelegate::closeSheets, [&] { ++notices; });
    bool done = false;
    QElapsedTimer t;
    t.start();
    AppDelegate::afterSheetsClose(8, [&] { done = true; });
    runUntil(done, 5000);
    EXPECT_TRUE(done);
    EXPECT_EQ(notices, 8);
    EXPECT_GE(t.elapsed(), 1900);
    QObject::disconnect(c);
}

namespace {
struct Heard {
    QObject* element;
    QAccessible::Event type;
    bool high;
};
QList<Heard> heard;
void recordAnnouncement(QAccessibleEvent* e)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (e->type() == QAccessible::Announcement) {
        const auto politeness = static_cast<QAccessibleAnnouncementEvent*>(e)->politeness();
        heard.append({e->object(), e->type(), politeness == QAccessible::AnnouncementPoliteness::Assertive});
    }
#endif
    if (e->type() == QAccessible::ObjectShow || e->type() == QAccessible::ValueChanged)
        heard.append({e->object(), e->type(), false});
}
} // namespace

// The text goes out from a notification element that stands under the
// focused window, else the window "main", else the application; an empty
// text never does.
TEST(A11yAnnounce, SpeaksFromTheBestElement)
{
    if (!QGuiApplication::focusWindow()) {
        EXPECT_EQ(A11yAnnounce::announcingElement(), QCoreApplication::instance()); // no window open
    }
    QQuickWindow main; // as the app's windows are, with an accessible face
    main.setObjectName(QStringLiteral("main"));
    main.resize(200, 200);
    main.show();
    QObject* expected = QGuiApplication::focusWindow() ? static_cast<QObject*>(QGuiApplication::focusWindow())
                                                       : static_cast<QObject*>(&main);
    EXPECT_EQ(A11yAnnounce::announcingElement(), expected);

    heard.clear();
    const auto previous = QAccessible::installUpdateHandler(recordAnnouncement);
    A11yAnnounce::say(QString(), true);
    A11yAnnounce::say(QStringLiteral("Inserted"), false);
    QObject* notice = A11yAnnounce::lastNotice();
    A11yAnnounce::say(QStringLiteral("Couldn't insert. Press the Copy button to keep your text."), true);
    QAccessible::installUpdateHandler(previous);

    // What a screen reader finds when it asks about the element.
    ASSERT_NE(notice, nullptr);
    EXPECT_NE(notice, A11yAnnounce::lastNotice()); // each announcement its own element
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(notice);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Notification);
    EXPECT_EQ(iface->text(QAccessible::Name), "Inserted");
    EXPECT_FALSE(iface->state().invisible);
    ASSERT_NE(iface->parent(), nullptr);
    EXPECT_EQ(iface->parent()->object(), expected);
    EXPECT_EQ(iface->childCount(), 0);

    // Where an accessibility bridge listens (Qt 6.8 calls a handler even
    // where none does), one event per text: the announcement itself, polite
    // or assertive, or (before Qt 6.8) the element showing.
    if (QAccessible::isActive()) {
        ASSERT_EQ(heard.size(), 2);
    }
    ASSERT_TRUE(heard.isEmpty() || heard.size() == 2);
    if (heard.size() == 2) {
        EXPECT_EQ(heard[0].element, notice);
        EXPECT_EQ(heard[1].element, A11yAnnounce::lastNotice());
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        EXPECT_EQ(heard[0].type, QAccessible::Announcement);
        EXPECT_FALSE(heard[0].high);
        EXPECT_TRUE(heard[1].high);
#else
        EXPECT_EQ(heard[0].type, QAccessible::ObjectShow);
        EXPECT_EQ(heard[1].type, QAccessible::ObjectShow);
#endif
    }
}
