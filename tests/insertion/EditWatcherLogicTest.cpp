// The edit watcher's decisions against a fake field, with a short quiet time.
#include "fakes/FakeDesktop.h"
#include "insertion/EditWatcher.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Watch {
    FakeAccessibility access;
    std::shared_ptr<FakeField> field;
    QList<QPair<QString, QString>> reports;
    std::unique_ptr<EditWatcher> watcher;

    Watch(const QString& prefix, const QString& inserted, const QString& suffix, double seconds = 5)
    {
        field = access.addField(42, prefix + inserted + suffix);
        watcher = std::make_unique<EditWatcher>(
            Paster::LearnContext {field, prefix, inserted, suffix},
            [this](const QString& a, const QString& b) { reports.append({a, b}); }, &access);
        watcher->setSettleInterval(50);
        watcher->start(seconds);
    }
};

TEST(EditWatcherLogic, ReportsCorrectionAfterQuietTime)
{
    struct Case {
        const char* prefix;
        const char* inserted;
        const char* suffix;
        const char* edited;   // the whole field after the user's edit
        const char* reported; // the edited middle, or nullptr for no report
    };
    const Case cases[] = {
        {"", "their", "", "there", "there"},
        {"I saw ", "their car", ".", "I saw there car.", "there car"},
        {"", "hello", " world", "Hello world", nullptr},       // only case
        {"", "hello", "", "  hello  ", nullptr},               // only spaces
        {"Dear ", "bob", "", "Hi bob", nullptr},               // edit outside the insertion
        {"Dear ", "bob", "!", "Dear !", nullptr},              // insertion deleted
        {"", "wreck", " a nice beach", "recognize speech", nullptr},
    };
    for (const Case& c : cases) {
        Watch w(c.prefix, c.inserted, c.suffix);
        w.access.userEdit(w.field, c.edited);
        spin(120);
        if (c.reported) {
            ASSERT_EQ(w.reports.size(), 1) << c.edited;
            EXPECT_EQ(w.reports[0].first, QString(c.inserted).trimmed());
            EXPECT_EQ(w.reports[0].second, c.reported);
            EXPECT_EQ(w.access.watchCount(), 0); // stopped after firing
        } else {
            EXPECT_TRUE(w.reports.isEmpty()) << c.edited;
            EXPECT_EQ(w.access.watchCount(), 1) << c.edited; // still watching
        }
    }
}

TEST(EditWatcherLogic, ContinuousTypingDelaysEvaluation)
{
    Watch w("", "their", "");
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 5; ++i) {
        w.access.userEdit(w.field, i % 2 ? "there" : "thera");
        spin(30);
    }
    EXPECT_TRUE(w.reports.isEmpty());
    spin(100);
    ASSERT_EQ(w.reports.size(), 1);
    EXPECT_EQ(w.reports[0].second, "thera");

    // Later edits are ignored.
    w.access.userEdit(w.field, "them");
    spin(100);
    EXPECT_EQ(w.reports.size(), 1);
}

TEST(EditWatcherLogic, EndOfWatchCancelsPendingEvaluation)
{
    Watch w("", "their", "", 0.03);
    w.access.userEdit(w.field, "there");
    spin(150);
    EXPECT_TRUE(w.reports.isEmpty());
    EXPECT_EQ(w.access.watchCount(), 0);
}

TEST(EditWatcherLogic, UnwatchableFieldStaysInert)
{
    FakeAccessibility access;
    auto field = access.addField(0, "x"); // no process
    EditWatcher watcher({field, "", "x", ""}, [](const QString&, const QString&) {}, &access);
    watcher.start(5);
    EXPECT_EQ(access.watchCount(), 0);
    watcher.stop();
    watcher.stop();
}

} // namespace
