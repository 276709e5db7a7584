// The home screen's figures and the "Edit & teach" sheet over a session of
// fakes, on a clean data folder.
#include "app/DictationModel.h"
#include "app/HistoryStats.h"
#include "app/SessionFakes.h"
#include "llm/ModelAvailability.h"
#include "storage/History.h"
#include "ui/screens/history/EditSheetModel.h"
#include "ui/screens/home/HomeScreenModel.h"
#include "vocabulary/Vocabulary.h"

#include <QLocale>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct Home {
    FakeSession fakes;
    std::unique_ptr<DictationModel> model;

    explicit Home(const QList<HistoryEntry>& history = {})
    {
        clearDataFolder();
        Config::set(QStringLiteral("typingWpm"), 40);
        History::save(history);
        DictationServices services = fakes.services();
        services.stats = std::make_shared<HistoryStats>();
        model = std::make_unique<DictationModel>(std::move(services));
        drainEvents();
    }
    // One ordinary dictation of "hello world" through the fakes.
    void dictate()
    {
        model->beginRecording();
        drainEvents();
        model->setStopReason(QStringLiteral("toggle"));
        model->endAndProcess();
        drainEvents();
    }
};

HistoryEntry entry(const QString& id, double at, qint64 words, double speakMs, double procMs)
{
    return {id, at, QStringLiteral("raw ") + id, QStringLiteral("text ") + id, words, speakMs, procMs, 0,
        QStringLiteral("app")};
}

TEST(HomeScreenModel, cardTextsFollowTheirThresholds)
{
    const std::pair<QString, QString> cases[] = {
        {HomeScreenModel::speakingText(0), QStringLiteral("\u2014")},
        {HomeScreenModel::speakingText(131), QStringLiteral("131")},
        {HomeScreenModel::endToEndText(0, 40), QStringLiteral("\u2014")},
        {HomeScreenModel::endToEndText(97, 40), QStringLiteral("97 / 40")},
    };
    for (const auto& [shown, expected] : cases)
        EXPECT_EQ(shown, expected);
}

TEST(HomeScreenModel, anEmptyHistoryShowsZerosAndDashes)
{
    Home h;
    HomeScreenModel home;
    home.setModel(h.model.get());
    EXPECT_EQ(home.dictations(), "0");
    EXPECT_EQ(home.wordsDictated(), "0");
    for (const QString& card : {home.timeSaved(), home.fasterThanTyping(), home.speakingSpeed(), home.endToEnd()})
        EXPECT_EQ(card, QStringLiteral("\u2014"));
    EXPECT_FALSE(home.hasHistory());
    EXPECT_EQ(home.hourCounts(), QList<int>(24, 0));
    EXPECT_TRUE(home.latestEntryId().isEmpty());
}

TEST(HomeScreenModel, figuresFromTheHistory)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const double tenUtc = double(QDateTime(QDate(2024, 5, 10), QTime(10, 0), QTimeZone::utc()).toMSecsSinceEpoch());
    Home h({entry("a", tenUtc, 12000, 3600000, 600000), entry("b", tenUtc - 3600000, 345, 60000, 0)});
    HomeScreenModel home;
    home.setTimeZone(QTimeZone::utc());
    home.setModel(h.model.get());
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(home.dictations(), "2");
    EXPECT_EQ(home.wordsDictated(), "12,345");
    // 12 345 words at 40 wpm take 308.6 minutes to type; speaking took 61 and processing 10.
    EXPECT_EQ(home.timeSaved(), "3h 57m");
    EXPECT_EQ(home.speakingSpeed(), QString::number(qint64(12345 / 61.0)));
    EXPECT_EQ(home.endToEnd(), QString::number(qint64(12345 / 71.0)) + " / 40");
    EXPECT_EQ(home.fasterThanTyping(), QString::asprintf("%.1f\u00d7", double(qint64(12345 / 71.0)) / 40));
    EXPECT_EQ(home.hourCounts()[10], 1);
    EXPECT_EQ(home.hourCounts()[9], 1);
    EXPECT_DOUBLE_EQ(home.speakMinutes(), 61);
    EXPECT_DOUBLE_EQ(home.procMinutes(), 10);
    EXPECT_TRUE(home.hasHistory());
    // The latest output is not the newest entry: nothing to edit.
    EXPECT_TRUE(home.latestEntryId().isEmpty());
}

TEST(HomeScreenModel, followsDictationsRecleaningAndTheLanguageModel)
{
    Home h;
    h.fakes.llm->available = false;
    HomeScreenModel home;
    home.setModel(h.model.get());
    EXPECT_FALSE(home.restyleEnabled());
    EXPECT_FALSE(home.styleNames().isEmpty());

    QSignalSpy figures(&home, &HomeScreenModel::figuresChanged);
    h.dictate();
    ASSERT_EQ(h.model->history().size(), 1);
    EXPECT_GE(figures.count(), 1);
    EXPECT_EQ(home.dictations(), "1");
    EXPECT_EQ(home.latestEntryId(), h.model->history().first().id);

    // The model's download finishes while the screen is shown.
    h.fakes.llm->available = true;
    ModelAvailability::announce();
    EXPECT_TRUE(home.restyleEnabled());

    // The header's buttons reach the assistant windows.
    h.model->openAskAI();
    h.model->openBrainstorm();
    EXPECT_EQ(h.fakes.assistant->emptyChatsOpened, 1);
    EXPECT_EQ(h.fakes.assistant->brainstormsOpened, 1);
}

// A missing permission's banner says only what is off. On X11 without a
// session bus (so without the accessibility bus) the keys still paste: the
// banner says the pastes go unchecked, not that Vocelle can't paste, and it
// offers no button that could do nothing there.
TEST(HomeScreenModel, permissionBannersSayOnlyWhatIsOff)
{
    PermissionCheck::DesktopAccess noBus;
    noBus.xServer = true;
    noBus.xTest = true;
    noBus.sessionBus = false;
    noBus.accessibilityOn = false;
    PermissionCheck::DesktopAccess switchedOff = noBus;
    switchedOff.sessionBus = true;
    switchedOff.accessibilityBus = true;
    PermissionCheck::DesktopAccess noXTest;
    noXTest.xServer = true;
    noXTest.accessibilityBus = true;
    const struct {
        const char* name;
        PermissionCheck::DesktopAccess access;
        const char* title;
        const char* messageStart;
        bool button;
    } cases[] = {
        {"no session bus", noBus, "Vocelle can\u2019t check its pastes", "Vocelle started without a session bus", false},
        {"accessibility switched off", switchedOff, "Vocelle can\u2019t check its pastes",
         "The desktop's accessibility is switched off", true},
        {"no XTEST", noXTest, "Vocelle can\u2019t paste into other apps",
         "Dictations are copied to the clipboard instead", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HomeScreenModel::PermissionBanner banner
            = HomeScreenModel::permissionBanner(PermissionProblem::accessibility, c.access, true);
        EXPECT_EQ(banner.title, QString::fromUtf8(c.title));
        EXPECT_TRUE(banner.message.startsWith(QString::fromUtf8(c.messageStart))) << banner.message.toStdString();
        EXPECT_EQ(banner.canOpenSettings, c.button);
    }
    // The microphone's button opens the sound settings, where there are any.
    EXPECT_TRUE(HomeScreenModel::permissionBanner(PermissionProblem::microphone, {}, true).canOpenSettings);
    EXPECT_FALSE(HomeScreenModel::permissionBanner(PermissionProblem::microphone, {}, false).canOpenSettings);
}

TEST(EditSheetModel, savesTeachesAndUndoes)
{
    Home h;
    h.dictate();
    const QString id = h.model->history().first().id;
    EditSheetModel sheet;
    sheet.setModel(h.model.get());
    sheet.setEntryId(id);
    EXPECT_EQ(sheet.text(), "hello world");
    EXPECT_FALSE(sheet.raw().isEmpty());

    // Unchanged once trimmed: closes, nothing learned.
    sheet.setText(QStringLiteral("  hello world\n"));
    EXPECT_EQ(sheet.save(), EditSheetModel::SaveResult::Close);
    sheet.setText(QStringLiteral(" \n "));
    EXPECT_FALSE(sheet.canSave());
    EXPECT_EQ(sheet.save(), EditSheetModel::SaveResult::StayOpen);

    // A learned correction names the heard form first.
    Vocabulary::add(QStringLiteral("Vocelle"), {QStringLiteral("vocal")}, QStringLiteral("auto"));
    h.fakes.vocabulary->learned = VocabularyServices::Correction {QStringLiteral("Vocelle"), QStringLiteral("vocal")};
    sheet.setText(QStringLiteral("hello Vocelle"));
    EXPECT_EQ(sheet.save(), EditSheetModel::SaveResult::ShowLearned);
    EXPECT_TRUE(sheet.hasLearned());
    EXPECT_EQ(sheet.learnedVariant(), "vocal");
    EXPECT_EQ(sheet.learnedTerm(), "Vocelle");
    EXPECT_EQ(History::load().first().text, "hello Vocelle");
    EXPECT_EQ(h.model->lastFinal(), "hello Vocelle");

    // Undo takes back the word only: the auto-learned term without variants goes.
    sheet.undo();
    EXPECT_FALSE(sheet.hasLearned());
    EXPECT_TRUE(Vocabulary::load().isEmpty());
    EXPECT_EQ(History::load().first().text, "hello Vocelle");
}

TEST(EditSheetModel, aVanishedEntryIsReportedAndNothingIsLearned)
{
    Home h;
    h.dictate();
    const QString id = h.model->history().first().id;
    EditSheetModel sheet;
    sheet.setModel(h.model.get());
    sheet.setEntryId(id);
    h.fakes.vocabulary->learned = VocabularyServices::Correction {QStringLiteral("Vocelle"), QStringLiteral("world")};

    History::remove(id); // cleared elsewhere meanwhile
    sheet.setText(QStringLiteral("hello Vocelle"));
    EXPECT_EQ(sheet.save(), EditSheetModel::SaveResult::StayOpen);
    EXPECT_FALSE(sheet.error().isEmpty());
    EXPECT_FALSE(sheet.hasLearned());
    EXPECT_EQ(sheet.text(), "hello Vocelle"); // what the user typed stays
    EXPECT_TRUE(h.model->history().isEmpty()); // the session shows the file as it is
    EXPECT_EQ(h.model->lastFinal(), "hello world");
    EXPECT_EQ(h.model->editEntry(id, QStringLiteral("again")).kind, DictationModel::EditOutcome::Kind::missing);
}

} // namespace
