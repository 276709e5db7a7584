#include "app/A11yAnnounce.h"
#include "app/AppDelegate.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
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
QList<std::pair<QObject*, QString>> announced;
void recordAnnouncement(QAccessibleEvent* e)
{
    if (e->type() == QAccessible::ValueChanged)
        announced.append({e->object(), static_cast<QAccessibleValueChangeEvent*>(e)->value().toString()});
}
} // namespace

TEST(A11yAnnounce, SpeaksFromTheBestElement)
{
    if (!QGuiApplication::focusWindow()) {
        EXPECT_EQ(A11yAnnounce::announcingElement(), QCoreApplication::instance()); // no window open
    }
    SheetFixture f; // a window named "main"
    QObject* expected = QGuiApplication::focusWindow() ? static_cast<QObject*>(QGuiApplication::focusWindow())
                                                       : static_cast<QObject*>(&f.main);
    EXPECT_EQ(A11yAnnounce::announcingElement(), expected);

    // Where an accessibility bridge listens, the text goes out (Qt 6.8 hands
    // it to an installed handler even where none does); an empty text never
    // does.
    announced.clear();
    const auto previous = QAccessible::installUpdateHandler(recordAnnouncement);
    A11yAnnounce::say(QString(), true);
    A11yAnnounce::say(QStringLiteral("Inserted"), false);
    QAccessible::installUpdateHandler(previous);
    if (QAccessible::isActive()) {
        ASSERT_EQ(announced.size(), 1);
    }
    ASSERT_LE(announced.size(), 1);
    for (const auto& [element, text] : announced) {
        EXPECT_EQ(element, expected);
        EXPECT_EQ(text, "Inserted");
    }
}
