// The statistics screen's figures over a session of fakes: the number texts,
// sixty days of history worked out by hand, the training-log panels, and
// the typing-speed stepper.
#include "app/DictationModel.h"
#include "app/HistoryStats.h"
#include "app/SessionFakes.h"
#include "storage/History.h"
#include "ui/DictationModelSingleton.h"
#include "ui/QmlModule.h"
#include "ui/screens/home/HomeScreenModel.h"
#include "ui/screens/stats/StatsScreenModel.h"
#include "vocabulary/TrainingLog.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QJSValue>
#include <QJsonObject>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QSignalSpy>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(VocellePlugin)

namespace {

const QString dash = QStringLiteral("\u2014");

// Noon, 15 March 2026, UTC: "today" of every test here.
QDateTime testNow()
{
    return QDateTime(QDate(2026, 3, 15), QTime(12, 0), QTimeZone::utc());
}

struct Screen {
    FakeSession fakes;
    std::unique_ptr<DictationModel> model;
    StatsScreenModel stats;

    explicit Screen(const QList<HistoryEntry>& history, qint64 typingWpm = 40)
    {
        clearDataFolder();
        Config::set(QStringLiteral("typingWpm"), typingWpm);
        History::save(history);
        DictationServices services = fakes.services();
        services.stats = std::make_shared<HistoryStats>();
        model = std::make_unique<DictationModel>(std::move(services));
        drainEvents();
        stats.setTimeZone(QTimeZone::utc());
        stats.setClock(testNow);
        stats.setModel(model.get());
    }
};

// Sixty days up to today, one dictation a day at 9:00 of one minute's
// talking, except every ninth day from the fifth (days 4, 13, … 58 back):
// 120 words a day in the last week, 80 before. Apps take turns.
QList<HistoryEntry> sixtyDays(const QDateTime& now = testNow())
{
    const QString apps[] = {QStringLiteral("firefox"), QStringLiteral("thunderbird"), QStringLiteral("slack")};
    QList<HistoryEntry> out;
    for (int d = 0; d < 60; ++d) {
        if (d % 9 == 4)
            continue;
        const QDateTime nine(now.date().addDays(-d), QTime(9, 0), now.timeZone());
        // Today's is a minute ago when it is not yet nine.
        const double at = std::min(double(nine.toMSecsSinceEpoch()), double(now.toMSecsSinceEpoch()) - 60000);
        out.append({QStringLiteral("day-%1").arg(d), at, QStringLiteral("raw"),
            QStringLiteral("text"), d < 7 ? 120 : 80, 60000, 0, 0, apps[d % 3]});
    }
    return out;
}

QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (!item || item->objectName() == name)
        return item;
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

QStringList column(const StatRowList* list, int role)
{
    QStringList out;
    for (int i = 0; i < list->rowCount(); ++i)
        out.append(list->data(list->index(i), role).toString());
    return out;
}

} // namespace

TEST(StatsScreenModel, NumberTexts)
{
    const std::pair<QString, QString> cases[] = {
        {StatsScreenModel::minutesText(0), "0 min"},
        {StatsScreenModel::minutesText(-5), "0 min"},
        {StatsScreenModel::minutesText(45), "45 min"},
        {StatsScreenModel::minutesText(59), "59 min"},
        {StatsScreenModel::minutesText(60), "1h 0m"},
        {StatsScreenModel::minutesText(75), "1h 15m"},
        {StatsScreenModel::hoursText(2.34), "2.3 hours"},
        {StatsScreenModel::hoursText(0.5), "30 minutes"},
        {StatsScreenModel::hoursText(0.999), "60 minutes"},
        {StatsScreenModel::secsText(45), "45s"},
        {StatsScreenModel::secsText(125), "2m 5s"},
        {StatsScreenModel::pct(0.456), "46%"},
        {StatsScreenModel::pct(0.004), "0%"},
        {StatsScreenModel::pct(0), dash},
        {StatsScreenModel::pct(std::nan("")), dash},
        {StatsScreenModel::perDayText(12.4), "12m"},
        {StatsScreenModel::perDayText(9.94), "9.9m"},
        {StatsScreenModel::perDayText(9.96), "10.0m"},
        {StatsScreenModel::perDayText(0), "0.0m"},
        {StatsScreenModel::busiestText(0), "busiest 12a"},
        {StatsScreenModel::busiestText(9), "busiest 9a"},
        {StatsScreenModel::busiestText(12), "busiest 12p"},
        {StatsScreenModel::busiestText(15), "busiest 3p"},
        {StatsScreenModel::modeName(QString()), dash},
        {StatsScreenModel::modeName("raw"), "Raw"},
        {StatsScreenModel::modeName("plain-transcript"), "Minimal"},
        {StatsScreenModel::modeName("polished-bullets"), "Polished + bullets"},
        {StatsScreenModel::modeName("email"), "Email"},
        {StatsScreenModel::modeName("custom:GONE"), "Custom (deleted)"},
        {StatsScreenModel::engineLabel("parakeet-v2"), "Parakeet"},
        {StatsScreenModel::engineLabel("ParaKeet-TDT"), "Parakeet"},
        {StatsScreenModel::engineLabel("whisper-base.en"), "whisper-base.en"},
    };
    for (const auto& [shown, expected] : cases)
        EXPECT_EQ(shown, expected);
}

TEST(StatsScreenModel, AnEmptyHistoryShowsOnlyTheEmptyState)
{
    Screen s({});
    EXPECT_FALSE(s.stats.hasHistory());
    EXPECT_EQ(s.stats.timeSaved(), dash);
    EXPECT_FALSE(s.stats.showCumulative());
    EXPECT_EQ(s.stats.speedHeadline(), "0.0\u00d7");
    EXPECT_EQ(s.stats.minutesHeadline(), "0.0m/day");
    EXPECT_EQ(s.stats.wordsHeadline(), "0");
    EXPECT_FALSE(s.stats.speedChange().isValid());
    EXPECT_TRUE(s.stats.busiestLabel().isEmpty());
    EXPECT_EQ(s.stats.heatCells(), QList<int>(168, 0));
    EXPECT_EQ(s.stats.apps()->count(), 0);
}

TEST(StatsScreenModel, SixtyDaysOfHistory)
{
    Screen s(sixtyDays());
    StatsScreenModel& st = s.stats;
    ASSERT_TRUE(st.hasHistory());

    // 53 dictation days: 6 of 120 words and 47 of 80, 4480 words, each
    // a minute of talking. At 40 wpm they would take 112 minutes to type.
    EXPECT_EQ(st.timeSaved(), "59 min");
    EXPECT_EQ(st.savedSentence(), QStringLiteral("%1 words spoken \u2014 about 1.9 hours of typing at 40 wpm you didn't do.")
                                      .arg(QLocale().toString(4480)));
    EXPECT_EQ(st.typingLabel(), "Your typing speed: 40 wpm");

    // The running total over 30 days: a day saves 120 / 40 − 1 = 2 minutes
    // in the last week and 80 / 40 − 1 = 1 before; days off save nothing.
    ASSERT_EQ(st.cumulativeSaved().size(), 30);
    EXPECT_TRUE(st.showCumulative());
    EXPECT_EQ(st.cumulativeSaved().last(), 6 * 2 + 21 * 1);
    EXPECT_EQ(st.cumulativeSaved()[29 - 22], st.cumulativeSaved()[29 - 23]); // day 22 back was a day off
    EXPECT_EQ(st.dayNames().last(), QLocale().toString(testNow().date(), QStringLiteral("MMM d")));

    // Tiles.
    EXPECT_EQ(column(st.tiles(), StatRowList::ValueRole),
        QStringList({"53", QLocale().toString(4480), "2.1\u00d7", "84", "84", dash, "4", "53m 0s"}));
    EXPECT_EQ(column(st.tiles(), StatRowList::LabelRole),
        QStringList({"Dictations", "Words dictated", "Faster than typing \u00b7 all-time", "Speaking speed (wpm)",
            "Avg words / dictation", "Talking vs pausing", "Day streak", "Time spent talking"}));
    // The multiplier went from 2.0 to 3.0 week over week.
    EXPECT_NEAR(st.tiles()->rows()[2].change.toDouble(), 50, 1e-9);

    // Records: the best day is the earliest of the 120-word days.
    EXPECT_EQ(column(st.records(), StatRowList::ValueRole), QStringList({"120", "1m 0s", "120", "4", "88%"}));
    EXPECT_EQ(column(st.records(), StatRowList::LabelRole),
        QStringList({"longest (words)", "longest (time)",
            "best day \u00b7 " + QLocale().toString(testNow().date().addDays(-6), QStringLiteral("MMM d")), "day streak",
            "show-up rate"}));

    // Trends: day 4 back is a day off, missing from the rate charts but 0 in
    // the minutes chart.
    ASSERT_EQ(st.dictationDays().size(), 30);
    EXPECT_FALSE(st.dictationDays()[29 - 4]);
    EXPECT_TRUE(st.dictationDays()[29 - 5]);
    EXPECT_EQ(st.minutesValues()[29 - 4], 0);
    EXPECT_EQ(st.speedValues()[29], 3.0);
    EXPECT_EQ(st.speedValues()[29 - 7], 2.0);
    EXPECT_EQ(st.speedHeadline(), "3.0\u00d7");
    EXPECT_EQ(st.minutesHeadline(), "1.7m/day");       // 12 minutes over 7 days
    EXPECT_EQ(st.wordsHeadline(), "114");              // (6 × 120 + 80) / 7 dictation days
    EXPECT_NEAR(st.speedChange().toDouble(), 50, 1e-9);
    EXPECT_NEAR(st.minutesChange().toDouble(), 100, 1e-9);
    EXPECT_NEAR(st.wordsChange().toDouble(), 50, 1e-9);
    EXPECT_TRUE(st.trendCaption().contains("against typing at 40 wpm."));

    // Rhythm: every dictation at 9:00.
    EXPECT_EQ(st.busiestLabel(), "busiest 9a");
    int atNine = 0;
    for (int r = 0; r < 7; ++r)
        atNine += st.heatCells()[r * 24 + 9];
    EXPECT_EQ(atNine, 53);
    EXPECT_EQ(st.wordsPerDay().size(), 14);
    EXPECT_EQ(st.wordsPerDay().last(), 120);
    EXPECT_EQ(st.wordsPerDay()[13 - 4], 0);
    EXPECT_EQ(st.wordsPerDay()[13 - 8], 80);

    // Apps, most first, each scaled against the first.
    EXPECT_EQ(column(st.apps(), StatRowList::LabelRole), QStringList({"firefox", "slack", "thunderbird"}));
    for (const StatRowList::Row& r : st.apps()->rows())
        EXPECT_EQ(r.maxCount, st.apps()->rows().first().count);
}

// The home screen and this one say the same of time saved and speed-up, a
// dash on both where the figure would mislead, and the sentence under the
// figure never speaks of typing saved while none was.
TEST(StatsScreenModel, AgreesWithHomeOnTimeSavedAndSpeed)
{
    const auto taken = [](qint64 words, double speakMs) {
        return HistoryEntry {QStringLiteral("one"), double(testNow().toMSecsSinceEpoch()) - 60000,
            QStringLiteral("raw"), QStringLiteral("text"), words, speakMs, 0, 0, QStringLiteral("app")};
    };
    const struct {
        const char* name;
        QList<HistoryEntry> history;
        QString timeSaved;
        QString faster;
        QString sentence;
        bool chart;
    } cases[] = {
        // 80 words take 2 minutes to type at 40 wpm; said in 2.2 minutes.
        {"slower than typing", {taken(80, 132000)}, dash, dash,
         QString::fromUtf8("80 words spoken \u2014 about 2 minutes of typing at 40 wpm; talking and processing them "
                           "took about 2 minutes."), false},
        // 30 words in 10 seconds: faster, but under a minute saved.
        {"under a minute saved", {taken(30, 10000)}, dash, QString::fromUtf8("4.5\u00d7"),
         QString::fromUtf8("30 words spoken \u2014 about 45 seconds of typing at 40 wpm; talking and processing them "
                           "took about 10 seconds."), false},
        // Exactly as fast as typing.
        {"as fast as typing", {taken(40, 60000)}, dash, QString::fromUtf8("1.0\u00d7"),
         QString::fromUtf8("40 words spoken \u2014 about 1 minutes of typing at 40 wpm; talking and processing them "
                           "took about 1 minutes."), false},
        {"no words", {taken(0, 60000)}, dash, dash,
         QString::fromUtf8("0 words spoken \u2014 about 0 minutes of typing at 40 wpm you didn't do."), false},
        // 4 hours of typing said in an hour: 3 hours saved.
        {"hours saved", {taken(9600, 3600000)}, "3h 0m", QString::fromUtf8("4.0\u00d7"),
         QString::fromUtf8("%1 words spoken \u2014 about 4.0 hours of typing at 40 wpm you didn't do.")
             .arg(QLocale().toString(9600)), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s(c.history);
        HomeScreenModel home;
        home.setModel(s.model.get());
        EXPECT_EQ(s.stats.timeSaved(), c.timeSaved);
        EXPECT_EQ(home.timeSaved(), c.timeSaved);
        EXPECT_EQ(s.stats.tiles()->rows()[2].value, c.faster);
        EXPECT_EQ(home.fasterThanTyping(), c.faster);
        EXPECT_EQ(s.stats.savedSentence(), c.sentence);
        EXPECT_EQ(s.stats.showCumulative(), c.chart);
    }
}

TEST(StatsScreenModel, FollowsTheHistoryAndStepsTheTypingSpeed)
{
    Screen s(sixtyDays());
    QAbstractItemModelTester tiles(s.stats.tiles());
    QSignalSpy figures(&s.stats, &StatsScreenModel::figuresChanged);

    s.stats.stepTypingSpeed(1);
    EXPECT_EQ(s.model->config().typingWpm, 41);
    EXPECT_EQ(Config::raw().value("typingWpm").toInt(), 41);
    EXPECT_EQ(s.stats.typingLabel(), "Your typing speed: 41 wpm");
    EXPECT_GE(figures.count(), 1);

    // The stepper keeps within 10 to 250, also from a stored speed outside it.
    const std::tuple<int, int, int> steps[] = {{250, 1, 250}, {10, -1, 10}, {5, 1, 10}, {300, -1, 250}};
    for (const auto& [stored, step, after] : steps) {
        s.model->update(QStringLiteral("typingWpm"), QVariant(stored));
        s.stats.stepTypingSpeed(step);
        EXPECT_EQ(s.model->config().typingWpm, after) << stored << " " << step;
    }

    // A cleared history empties the screen at once.
    History::save({});
    s.model->reloadHistory();
    EXPECT_FALSE(s.stats.hasHistory());
    EXPECT_EQ(s.stats.apps()->count(), 0);
}

TEST(StatsScreenModel, TrainingLogPanels)
{
    Screen s(sixtyDays());
    s.stats.reload();
    EXPECT_FALSE(s.stats.hasRecords());
    EXPECT_EQ(s.stats.corrections()->count(), 0);

    const auto record = [](const QString& model, const QString& mode, int transcribe, int cleanup, bool guarded) {
        TrainingLog::write(QJsonObject {{"at", 1.7e12}, {"final", "text"}, {"model", model}, {"cleanupMode", mode},
            {"transcribeMs", transcribe}, {"cleanupMs", cleanup}, {"guarded", guarded}});
    };
    record("parakeet-v2", "polished-bullets", 300, 1000, false);
    record("Parakeet-TDT", "polished-bullets", 200, 900, true);
    record("whisper-base.en", "raw", 400, 0, false);
    record("parakeet-v2", "", 337, 0, true);
    TrainingLog::writeCorrection({}, 1.7e12, {}, "I met Jon today", "I met John today", false);
    TrainingLog::writeCorrection({}, 1.7e12 + 1, {}, "call jon", "call John", false);
    TrainingLog::writeCorrection({}, 1.7e12 + 2, {}, "the teh end", "the the end", false);

    // Shown only after the screen is shown again.
    EXPECT_FALSE(s.stats.hasRecords());
    s.stats.reload();
    EXPECT_TRUE(s.stats.hasRecords());
    EXPECT_EQ(column(s.stats.engines(), StatRowList::LabelRole), QStringList({"Parakeet", "whisper-base.en"}));
    EXPECT_EQ(column(s.stats.engines(), StatRowList::ValueRole), QStringList({"3", "1"}));
    EXPECT_EQ(s.stats.engines()->rows()[1].maxCount, 3);
    EXPECT_EQ(column(s.stats.styles(), StatRowList::LabelRole), QStringList({"Polished + bullets", "Raw", dash}));
    // (300 + 200 + 400 + 337) / 4 = 309.25 and 1900 / 4 = 475, truncated.
    EXPECT_EQ(s.stats.transcribeMs(), 309);
    EXPECT_EQ(s.stats.cleanupMs(), 475);
    EXPECT_EQ(s.stats.transcribeLegend(), "transcribe 309ms");
    EXPECT_EQ(s.stats.cleanupLegend(), "cleanup 475ms");
    EXPECT_EQ(s.stats.guardedCount(), 2);

    ASSERT_EQ(s.stats.corrections()->count(), 2);
    const StatRowList::Row first = s.stats.corrections()->rows().first();
    EXPECT_EQ(first.label.toLower(), "jon");
    EXPECT_EQ(first.detail, "John");
    EXPECT_EQ(first.value, "2");
}

TEST(StatsScreenModel, DistributionsCountExactValuesMostFirst)
{
    using Pairs = QList<std::pair<QString, qint64>>;
    EXPECT_EQ(StatsScreenModel::distribution({"a", "B", "b", "b", "a", "b"}),
        Pairs({{"b", 3}, {"a", 2}, {"B", 1}}));
    EXPECT_TRUE(StatsScreenModel::distribution({}).isEmpty());
}

// The screen itself in the main window, over sixty days up to now: every
// section shows, and the charts draw the days the figures say.
TEST(StatsScreen, ShowsSixtyDays)
{
    Screen s(sixtyDays(QDateTime::currentDateTime()));
    DictationModelSingleton::provide(s.model.get());
    {
        QQmlApplicationEngine engine;
        QmlModule::prepare(engine);
        engine.setInitialProperties({{QStringLiteral("showOnboard"), false}, {QStringLiteral("tab"), 2}});
        engine.load(QmlModule::mainWindow());
        ASSERT_FALSE(engine.rootObjects().isEmpty());
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        ASSERT_TRUE(window);
        drainEvents();
        const auto item = [&](const char* name) {
            return findItem(window->contentItem(), QString::fromLatin1(name));
        };
        ASSERT_TRUE(item("stats"));
        EXPECT_FALSE(item("emptyState")->isVisible());
        for (const char* section : {"hero", "tiles", "records", "trends", "rhythm", "apps", "corrections", "underTheHood"})
            EXPECT_TRUE(item(section) && item(section)->isVisible()) << section;

        // 30 days in the minutes chart; the 27 with a dictation in the rate charts.
        QQuickItem* speed = item("speedTrend")->property("chart").value<QQuickItem*>();
        QQuickItem* minutes = item("minutesTrend")->property("chart").value<QQuickItem*>();
        EXPECT_EQ(speed->property("points").value<QList<QPointF>>().size(), 27);
        EXPECT_EQ(minutes->property("points").value<QList<QPointF>>().size(), 30);
        EXPECT_EQ(speed->property("dayTicks").value<QList<int>>(), QList<int>({0, 7, 14, 21, 28}));
        // The last week's 120 words fill the day bars; 80 reach two thirds.
        const QVariant heights = item("wordBars")->property("barHeights");
        const QVariantList bars = heights.metaType() == QMetaType::fromType<QJSValue>()
            ? heights.value<QJSValue>().toVariant().toList()
            : heights.toList();
        ASSERT_EQ(bars.size(), 14);
        EXPECT_NEAR(bars[13].toDouble(), 44, 1e-9);
        EXPECT_NEAR(bars[13 - 8].toDouble(), 80.0 / 120 * 44, 1e-9);
        EXPECT_NEAR(bars[13 - 4].toDouble(), 4, 1e-9);
        // 53 dictations at nine over the seven weekdays: seven or more on one.
        EXPECT_GE(item("rhythmHeatmap")->property("peak").toInt(), 7);
        // The panel under the hood opens collapsed.
        EXPECT_FALSE(item("internals")->isVisible());
        EXPECT_FALSE(item("internalsOff")->isVisible());
        // The typing speed's stepper tells a screen reader its value and range.
        QAccessibleInterface* stepper = QAccessible::queryAccessibleInterface(item("typingStepper"));
        ASSERT_TRUE(stepper && stepper->valueInterface());
        EXPECT_EQ(stepper->role(), QAccessible::SpinBox);
        EXPECT_EQ(stepper->valueInterface()->currentValue().toInt(), 40);
        EXPECT_EQ(stepper->valueInterface()->minimumValue().toInt(), 10);
        EXPECT_EQ(stepper->valueInterface()->maximumValue().toInt(), 250);
        s.stats.stepTypingSpeed(1);
        drainEvents();
        EXPECT_EQ(stepper->valueInterface()->currentValue().toInt(), 41);
        window->close();
    }
    DictationModelSingleton::provide(nullptr);
}
