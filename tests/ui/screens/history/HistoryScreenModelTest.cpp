// The History screen's rows: day sections against a fixed clock, the card
// slices of each row, and the actions on entries.
#include "app/DictationModel.h"
#include "app/SessionFakes.h"
#include "llm/ModelAvailability.h"
#include "storage/History.h"
#include "ui/screens/history/HistoryDays.h"
#include "ui/screens/history/HistoryScreenModel.h"
#include "vocabulary/TrainingLog.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QSignalSpy>

#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

const QTimeZone zone(QByteArrayLiteral("Europe/Berlin"));
// Wednesday 2026-06-17, 09:30 in Berlin.
const QDateTime now(QDate(2026, 6, 17), QTime(9, 30), zone);

double at(int y, int m, int d, int h = 12, int min = 0)
{
    return double(QDateTime(QDate(y, m, d), QTime(h, min), zone).toMSecsSinceEpoch());
}

HistoryEntry entry(const QString& id, double ms, const QString& text = {}, const QString& raw = {})
{
    HistoryEntry e;
    e.id = id;
    e.at = ms;
    e.text = text.isEmpty() ? QStringLiteral("text of ") + id : text;
    e.raw = raw;
    return e;
}

struct SectionShape {
    QString label;
    QStringList ids;
};

QList<SectionShape> shape(const QList<HistoryEntry>& history)
{
    QList<SectionShape> out;
    for (const HistoryDays::Section& s : HistoryDays::groups(history, now)) {
        SectionShape shape {s.label, {}};
        for (qsizetype i : s.items)
            shape.ids.append(history[i].id);
        out.append(shape);
    }
    return out;
}

} // namespace

TEST(HistoryDays, LabelsDaysAgainstTheClock)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct {
        double at;
        QString label;
    } cases[] = {
        {at(2026, 6, 17, 0, 0), "Today"},
        {at(2026, 6, 17, 23, 59), "Today"},
        {at(2026, 6, 16, 23, 59), "Yesterday"},
        {at(2026, 6, 15), "June 15"},
        {at(2026, 1, 1, 0, 5), "January 1"},
        {at(2025, 12, 31, 23, 0), "December 31, 2025"},
        {at(2026, 6, 18), "June 18"},      // a day after today
        {at(2027, 2, 3), "February 3, 2027"},
    };
    for (const auto& c : cases) {
        const QList<SectionShape> s = shape({entry(QStringLiteral("x"), c.at)});
        ASSERT_EQ(s.size(), 1);
        EXPECT_EQ(s[0].label, c.label);
    }
    EXPECT_EQ(HistoryDays::timeOfDay(at(2026, 6, 17, 14, 5), zone), QStringLiteral("2:05 PM"));
    EXPECT_EQ(HistoryDays::timeOfDay(at(2026, 6, 17, 0, 7), zone), QStringLiteral("12:07 AM"));
}

TEST(HistoryDays, KeepsOneSectionPerDayWhereItsFirstEntryStands)
{
    // Out of order on purpose: a day that comes back later joins its section.
    const QList<SectionShape> s = shape({
        entry("a", at(2026, 6, 17, 9)),
        entry("b", at(2026, 6, 15, 8)),
        entry("c", at(2026, 6, 17, 7)),
        entry("d", at(2026, 6, 16, 8)),
        entry("e", at(2026, 6, 15, 6)),
    });
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[0].label, "Today");
    EXPECT_EQ(s[0].ids, QStringList({"a", "c"}));
    EXPECT_EQ(s[1].ids, QStringList({"b", "e"}));
    EXPECT_EQ(s[2].label, "Yesterday");
    EXPECT_EQ(s[2].ids, QStringList({"d"}));
}

class HistoryScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        clearDataFolder();
        History::save({
            entry("a", at(2026, 6, 17, 9), "Newest.", "newest raw"),
            entry("b", at(2026, 6, 16, 8), "Only yesterday."),
            entry("c", at(2026, 6, 17, 7), "Earlier today.", ""),
        });
        model = std::make_unique<DictationModel>(fakes.services());
        drainEvents();
        screen.setClock([] { return now; });
        screen.setSession(model.get());
    }

    QStringList column(int role) const
    {
        QStringList out;
        for (int r = 0; r < screen.rowCount(); ++r)
            out.append(screen.data(screen.index(r), role).toString());
        return out;
    }

    FakeSession fakes;
    std::unique_ptr<DictationModel> model;
    HistoryScreenModel screen;
};

TEST_F(HistoryScreen, RowsSliceTheDayCards)
{
    QAbstractItemModelTester tester(&screen, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(column(HistoryScreenModel::IdRole), QStringList({"a", "c", "b"}));
    EXPECT_EQ(column(HistoryScreenModel::DayLabelRole), QStringList({"Today", "Today", "Yesterday"}));
    EXPECT_EQ(column(HistoryScreenModel::FirstOfDayRole), QStringList({"true", "false", "true"}));
    // A divider follows every row but the last of its day: n - 1 per card.
    EXPECT_EQ(column(HistoryScreenModel::LastOfDayRole), QStringList({"false", "true", "true"}));
    EXPECT_EQ(column(HistoryScreenModel::TimeRole), QStringList({"9:00 AM", "7:00 AM", "8:00 AM"}));

    // A new dictation republished by the session shows at once.
    History::append(entry("n", at(2026, 6, 17, 9, 20), "Brand new."));
    model->reloadHistory();
    EXPECT_EQ(column(HistoryScreenModel::IdRole), QStringList({"n", "a", "c", "b"}));
}

// Each screen opened shows the history and the day as they are then, even
// where an earlier screen already laid out the same history.
TEST_F(HistoryScreen, AScreenOpenedAgainShowsTheHistoryAndDayOfNow)
{
    const auto open = [&](const QDateTime& when) {
        auto other = std::make_unique<HistoryScreenModel>();
        other->setClock([when] { return when; });
        other->setSession(model.get());
        QStringList out;
        for (int r = 0; r < other->rowCount(); ++r)
            out.append(other->data(other->index(r), HistoryScreenModel::IdRole).toString() + " "
                       + other->data(other->index(r), HistoryScreenModel::DayLabelRole).toString());
        return out;
    };
    EXPECT_EQ(open(now), QStringList({"a Today", "c Today", "b Yesterday"}));
    EXPECT_EQ(open(now.addDays(1)), QStringList({"a Yesterday", "c Yesterday", "b June 16"}));
    EXPECT_EQ(open(now), QStringList({"a Today", "c Today", "b Yesterday"}));

    // Changed while no screen is open.
    screen.setSession(nullptr);
    model->removeFromHistory(QStringLiteral("c"));
    EXPECT_EQ(open(now), QStringList({"a Today", "b Yesterday"}));
    // Changed while one is.
    screen.setSession(model.get());
    History::append(entry("n", at(2026, 6, 17, 9, 20)));
    model->reloadHistory();
    EXPECT_EQ(open(now), QStringList({"n Today", "a Today", "b Yesterday"}));
}

// What the session republishes reaches the views row by row, so a list keeps
// its place and the delegates of the rows that stay: a new dictation is one
// row put in, an edited or re-cleaned entry one row changed.
TEST_F(HistoryScreen, ChangesReachTheRowsInPlace)
{
    QAbstractItemModelTester tester(&screen, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy reset(&screen, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&screen, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&screen, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&screen, &QAbstractItemModel::dataChanged);
    const auto changedRows = [&] {
        QList<std::pair<int, int>> out;
        for (const QList<QVariant>& args : changed)
            out.append({args[0].toModelIndex().row(), args[1].toModelIndex().row()});
        changed.clear();
        return out;
    };

    // A new dictation: one row on top; the row below no longer opens the day.
    History::append(entry("n", at(2026, 6, 17, 9, 20), "Brand new."));
    model->reloadHistory();
    EXPECT_EQ(column(HistoryScreenModel::IdRole), QStringList({"n", "a", "c", "b"}));
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 0);
    EXPECT_EQ(changedRows(), (QList<std::pair<int, int>> {{1, 1}}));
    EXPECT_EQ(column(HistoryScreenModel::FirstOfDayRole), QStringList({"true", "false", "false", "true"}));

    // An edit changes its row and nothing else.
    ASSERT_EQ(model->editEntry("c", "Earlier today, edited.").kind, DictationModel::EditOutcome::Kind::saved);
    EXPECT_EQ(changedRows(), (QList<std::pair<int, int>> {{2, 2}}));
    EXPECT_EQ(column(HistoryScreenModel::TextRole)[2], "Earlier today, edited.");

    // So does a re-clean.
    fakes.llm->cleaned = LanguageModelServices::CleanupOutcome {"Yesterday, polished.", false, "edited", std::nullopt};
    screen.reclean("b", QStringLiteral("polished-paragraph"));
    drainEvents();
    EXPECT_EQ(changedRows(), (QList<std::pair<int, int>> {{3, 3}}));
    EXPECT_EQ(column(HistoryScreenModel::TextRole)[3], "Yesterday, polished.");

    // Another program's file: entries gone and come at once, in their places.
    History::flush();
    History::save({
        entry("n", at(2026, 6, 17, 9, 20), "Brand new."),
        entry("m", at(2026, 6, 17, 8), "In between."),
        entry("c", at(2026, 6, 17, 7), "Earlier today, edited."),
        entry("b", at(2026, 6, 16, 8), "Yesterday, polished."),
    });
    model->reloadHistory();
    EXPECT_EQ(column(HistoryScreenModel::IdRole), QStringList({"n", "m", "c", "b"}));
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(inserted.size(), 2);
    EXPECT_EQ(reset.size(), 0);
}

TEST_F(HistoryScreen, DeleteAndClearGoToTheStoreAndTheSession)
{
    QAbstractItemModelTester tester(&screen, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy removed(&screen, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&screen, &QAbstractItemModel::modelReset);
    screen.remove(1); // "c", the second row
    EXPECT_EQ(column(HistoryScreenModel::IdRole), QStringList({"a", "b"}));
    // Only that row goes (the others keep their delegates); "a" now closes its day.
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 1);
    EXPECT_EQ(removed[0][2].toInt(), 1);
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(column(HistoryScreenModel::LastOfDayRole), QStringList({"true", "true"}));
    EXPECT_EQ(History::load().size(), 2);
    EXPECT_EQ(model->history().size(), 2);

    TrainingLog::write(QJsonObject {{"event", "dictation"}, {"at", 1.0}});
    screen.clearHistory(false);
    EXPECT_EQ(screen.rowCount(), 0);
    EXPECT_TRUE(History::load().isEmpty());
    EXPECT_TRUE(QFile::exists(TrainingLog::logPath())) << "Clear history leaves the training log";

    History::save({entry("z", at(2026, 6, 17))});
    model->reloadHistory();
    EXPECT_EQ(screen.rowCount(), 1);
    screen.clearHistory(true);
    EXPECT_EQ(screen.rowCount(), 0);
    EXPECT_FALSE(QFile::exists(TrainingLog::logPath()));
}

// The list follows a delete at once while the file is written behind it;
// changes from the screen and from edits land in the order made, and a
// session that ends right after a delete leaves it on disk.
TEST_F(HistoryScreen, ChangesReachTheFileInOrderAndBeforeTheSessionEnds)
{
    QAbstractItemModelTester tester(&screen, QAbstractItemModelTester::FailureReportingMode::Fatal);
    screen.remove(0); // "a"
    EXPECT_EQ(column(HistoryScreenModel::IdRole), QStringList({"c", "b"}));
    EXPECT_EQ(model->editEntry("b", "Edited yesterday.").kind, DictationModel::EditOutcome::Kind::saved);
    screen.remove(0); // "c"
    EXPECT_EQ(column(HistoryScreenModel::IdRole), QStringList({"b"}));
    EXPECT_EQ(column(HistoryScreenModel::TextRole), QStringList({"Edited yesterday."}));

    // Another program's change to the file shows once the writer is done.
    History::save({entry("b", at(2026, 6, 16, 8), "Edited yesterday."), entry("x", at(2026, 6, 15), "From elsewhere.")});
    screen.remove(0); // "b"
    EXPECT_EQ(screen.rowCount(), 0);
    History::flush();
    drainEvents();
    EXPECT_EQ(column(HistoryScreenModel::IdRole), QStringList({"x"}));

    // A long history takes the writer a while: the session ends with the
    // delete still on its way, and waits for it.
    QList<HistoryEntry> many;
    for (int i = 0; i < 3000; ++i)
        many.append(entry(QStringLiteral("m%1").arg(i), at(2026, 6, 17) - i * 60000.0, QString(80, u'w')));
    History::save(many);
    model->reloadHistory();
    screen.remove(0);
    model.reset();
    const QJsonArray file = QJsonDocument::fromJson(readDataFile(QStringLiteral("history.json"))).array();
    ASSERT_EQ(file.size(), 2999);
    EXPECT_EQ(file.first().toObject().value("id").toString(), "m1");
}

TEST_F(HistoryScreen, CopiesTextOrRawTranscript)
{
    QClipboard* board = QGuiApplication::clipboard();
    screen.copy(0);
    EXPECT_EQ(board->text(), "Newest.");
    screen.copyRaw("a");
    EXPECT_EQ(board->text(), "newest raw");
    screen.copyRaw("c"); // no raw transcript: the final text
    EXPECT_EQ(board->text(), "Earlier today.");
    screen.copyRaw("gone");
    EXPECT_EQ(board->text(), "Earlier today.");
}

TEST_F(HistoryScreen, RecleanWaitsForTheModel)
{
    fakes.llm->available = false;
    screen.refresh();
    EXPECT_FALSE(screen.recleanAvailable());
    screen.reclean("a", QStringLiteral("polished-paragraph"));
    EXPECT_TRUE(fakes.llm->cleanupInputs.isEmpty());

    // The model's download finishes while the screen is shown.
    QSignalSpy availability(&screen, &HistoryScreenModel::recleanAvailableChanged);
    fakes.llm->available = true;
    ModelAvailability::announce();
    EXPECT_TRUE(screen.recleanAvailable());
    EXPECT_EQ(availability.count(), 1);
    EXPECT_GT(screen.styleChoices()->rowCount(), 0);
    screen.reclean("a", QStringLiteral("polished-paragraph"));
    drainEvents();
    EXPECT_EQ(fakes.llm->cleanupInputs, QStringList({"newest raw"}));
}
