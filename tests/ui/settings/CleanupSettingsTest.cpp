// The Cleanup settings page and the custom style editor over a session of
// fakes: what lands in config.json, styles.json and app-styles.json.
#include "app/DictationModel.h"
#include "app/SessionFakes.h"
#include "fakes/FakeLanguageModel.h"
#include "llm/AppStyles.h"
#include "llm/CleanupStyles.h"
#include "llm/LlamaLanguageModel.h"
#include "llm/ModelCleanup.h"
#include "storage/Config.h"
#include "ui/settings/CleanupSettingsModel.h"
#include "ui/settings/CleanupStylesSheetModel.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

struct Page {
    FakeSession fakes;
    std::unique_ptr<DictationModel> model;

    explicit Page(const QJsonObject& settings = {})
    {
        clearDataFolder();
        for (auto it = settings.begin(); it != settings.end(); ++it)
            Config::set(it.key(), it.value());
        model = std::make_unique<DictationModel>(fakes.services());
        drainEvents();
    }
    std::unique_ptr<CleanupSettingsModel> page(QList<RunningApp> running = {})
    {
        auto p = std::make_unique<CleanupSettingsModel>();
        p->setSession(model.get());
        p->setRunningAppsSource([running] { return running; });
        return p;
    }
    std::unique_ptr<CleanupStylesSheetModel> sheet()
    {
        auto s = std::make_unique<CleanupStylesSheetModel>();
        s->setSession(model.get());
        s->start();
        return s;
    }
    QString stored(const char* key) const { return Config::raw().value(QLatin1String(key)).toVariant().toString(); }
};

QStringList labels(const QVariantList& options)
{
    QStringList out;
    for (const QVariant& v : options) {
        const QVariantMap o = v.toMap();
        out.append(o.value(QStringLiteral("divider")).toBool() ? QStringLiteral("---")
                                                               : o.value(QStringLiteral("label")).toString());
    }
    return out;
}

QJsonArray fileArray(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).array();
}

const QStringList builtInLabels{
    QStringLiteral("Raw \u2014 exact words"), QStringLiteral("Minimal \u2014 punctuation & caps"),
    QStringLiteral("Polished \u2014 clean prose"), QStringLiteral("Polished + bullets"),
    QStringLiteral("Email \u2014 greeting, paragraphs, sign-off"), QStringLiteral("Chat message \u2014 no final full stop"),
    QStringLiteral("One line \u2014 for terminals and search boxes"),
    QStringLiteral("Time entry \u2014 work done, as bullets")};

RunningApp app(const QString& id, const QString& name, qint64 pid = 100)
{
    return RunningApp{pid, name, id, quint64(pid)};
}

} // namespace

TEST(CleanupSettingsPage, StylePickerListsBuiltInsThenCustomStylesThenADeletedOne)
{
    Page env;
    auto page = env.page();
    EXPECT_EQ(labels(page->styleOptions(QStringLiteral("raw"))), builtInLabels);
    EXPECT_EQ(page->customStylesCaption(QStringLiteral("raw")),
              QStringLiteral("Your own cleanup instructions, saved and named."));

    const QList<CleanupStyle> styles = CleanupStyles::add(QStringLiteral("Client email"), QStringLiteral("Be formal."));
    page->reload();
    const QString mode = QStringLiteral("custom:") + styles.first().id;
    EXPECT_EQ(labels(page->styleOptions(mode)), (builtInLabels + QStringList{QStringLiteral("---"), QStringLiteral("Client email")}));
    EXPECT_EQ(page->styleLabel(mode), QStringLiteral("Client email"));
    EXPECT_EQ(page->customStylesCaption(mode), QStringLiteral("Using \u201cClient email\u201d."));

    // A stored mode whose style is gone stays visible and says what runs instead.
    const QString gone = QStringLiteral("custom:NO-SUCH-ID");
    EXPECT_EQ(labels(page->styleOptions(gone)),
              (builtInLabels + QStringList{QStringLiteral("---"), QStringLiteral("Client email"), QStringLiteral("---"),
                                           QStringLiteral("Deleted style \u2014 using Polished + bullets")}));
    EXPECT_EQ(page->styleLabel(gone), QStringLiteral("Deleted style \u2014 using Polished + bullets"));
    EXPECT_EQ(page->customStylesCaption(gone), QStringLiteral("Your own cleanup instructions, saved and named."));
    // A mode that is neither built in nor custom matches nothing.
    EXPECT_EQ(page->styleLabel(QStringLiteral("something-else")), QString());
}

TEST(CleanupSettingsPage, ChoosingAStyleStoresItAndRemembersThePreviousOne)
{
    Page env({{QStringLiteral("cleanupMode"), QStringLiteral("raw")}});
    auto page = env.page();
    page->chooseStyle(QStringLiteral("polished-bullets"));
    EXPECT_EQ(env.stored("cleanupMode"), QStringLiteral("polished-bullets"));
    EXPECT_EQ(env.stored("previousCleanupMode"), QStringLiteral("raw"));
    EXPECT_EQ(env.model->config().cleanupMode, QStringLiteral("polished-bullets"));
    page->chooseStyle(QStringLiteral("polished-bullets"));
    EXPECT_EQ(env.stored("previousCleanupMode"), QStringLiteral("raw"));
}

TEST(CleanupSettingsPage, RulesLandInTheStoreAndLeaveTheCandidates)
{
    Page env({{QStringLiteral("cleanupMode"), QStringLiteral("raw")}});
    const QList<RunningApp> running{app(QStringLiteral("org.gnome.texteditor"), QStringLiteral("Text Editor"), 11),
                                    app(QStringLiteral("discord"), QStringLiteral("Discord"), 12)};
    auto page = env.page(running);
    QAbstractItemModelTester tester(page->appRules(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(page->ruleCandidates().size(), 2);

    page->addRule(QStringLiteral("discord"), QStringLiteral("Discord"));
    ASSERT_EQ(page->appRules()->rules().size(), 1);
    EXPECT_EQ(page->appRules()->rules().first(),
              (AppStyleRule{QStringLiteral("discord"), QStringLiteral("Discord"), QStringLiteral("raw")}));
    EXPECT_EQ(AppStyles::load(), page->appRules()->rules());
    // Once ruled, the app is no longer offered, though it still runs.
    const QVariantList left = page->ruleCandidates();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first().toMap().value(QStringLiteral("bundleID")).toString(), QStringLiteral("org.gnome.texteditor"));

    page->setRuleMode(QStringLiteral("discord"), QStringLiteral("Discord"), QStringLiteral("chat"));
    EXPECT_EQ(AppStyles::load().first().mode, QStringLiteral("chat"));

    // A custom global style is what a new rule starts with.
    const QString custom = QStringLiteral("custom:") + CleanupStyles::add(QStringLiteral("Notes"), QString()).first().id;
    env.model->update(QStringLiteral("cleanupMode"), QJsonValue(custom));
    page->addRule(QStringLiteral("org.gnome.texteditor"), QStringLiteral("Text Editor"));
    EXPECT_EQ(AppStyles::load().last().mode, custom);
    EXPECT_TRUE(page->ruleCandidates().isEmpty());

    page->removeRule(QStringLiteral("discord"));
    EXPECT_EQ(AppStyles::load().size(), 1);
    EXPECT_EQ(page->appRules()->count(), 1);
    EXPECT_EQ(page->ruleCandidates().size(), 1);
}

TEST(CleanupSettingsPage, DictatableAppsSkipItselfAndRepeatsAndSortLikeAFileManager)
{
    const QList<RunningApp> running{
        app(QStringLiteral("Zed"), QStringLiteral("zed"), 1),
        app(QStringLiteral("vocelle"), QStringLiteral("Vocelle"), 2),
        app(QStringLiteral("firefox"), QStringLiteral("Firefox"), 3),
        app(QStringLiteral("firefox"), QStringLiteral("Firefox"), 4),
        app(QStringLiteral("term10"), QStringLiteral("Term 10"), 5),
        app(QStringLiteral("term9"), QStringLiteral("Term 9"), 6),
        app(QStringLiteral("nameless"), QStringLiteral("  "), 7),
        app(QString(), QStringLiteral("No id"), 8),
        app(QStringLiteral("other-copy"), QStringLiteral("Our window"), 42),
    };
    const QList<CleanupSettingsModel::AppChoice> apps = CleanupSettingsModel::dictatableApps(running, QStringLiteral("Vocelle"), 42);
    const QList<CleanupSettingsModel::AppChoice> expected{
        {QStringLiteral("firefox"), QStringLiteral("Firefox")},
        {QStringLiteral("nameless"), QStringLiteral("nameless")},
        {QStringLiteral("term9"), QStringLiteral("Term 9")},
        {QStringLiteral("term10"), QStringLiteral("Term 10")},
        {QStringLiteral("zed"), QStringLiteral("zed")},
    };
    EXPECT_EQ(apps, expected);
}

TEST(CleanupSettingsPage, QuickDictationCutoffAndItsHint)
{
    const struct {
        qint64 ms;
        const char* hint;
    } hints[] = {
        {1000, "\u2248 2 words, one short sentence. Conservative: almost everything still gets polished."},
        {3000, "\u2248 7 words, one short sentence. Conservative: almost everything still gets polished."},
        {5000, "\u2248 12 words, one short sentence. Conservative: almost everything still gets polished."},
        {6000, "\u2248 15 words, a sentence or two. Balanced: most quick commands land instantly."},
        {10999, "\u2248 25 words, a sentence or two. Balanced: most quick commands land instantly."},
        {11000, "\u2248 27 words, a few sentences. Fast: fewer waits, occasional missed grammar fix."},
        {15999, "\u2248 37 words, a few sentences. Fast: fewer waits, occasional missed grammar fix."},
        {16000, "\u2248 40 words, a full paragraph. Aggressive: expect raw phrasing on most dictations."},
        {25000, "\u2248 62 words, a full paragraph. Aggressive: expect raw phrasing on most dictations."},
    };
    for (const auto& h : hints)
        EXPECT_EQ(CleanupSettingsModel::shortDictationHint(h.ms), QString::fromUtf8(h.hint)) << h.ms;

    // Opened with skipping off: switching it on restores 3000.
    {
        Page env({{QStringLiteral("shortDictationMs"), 0}});
        auto page = env.page();
        page->setSkipQuick(true);
        EXPECT_EQ(env.model->config().shortDictationMs, 3000);
    }
    // Opened at 1000 (set by hand): off and on gives 3000; the slider rounds.
    Page env({{QStringLiteral("shortDictationMs"), 1000}});
    auto page = env.page();
    page->setSkipQuick(false);
    EXPECT_EQ(env.model->config().shortDictationMs, 0);
    page->setSkipQuick(true);
    EXPECT_EQ(env.model->config().shortDictationMs, 3000);
    page->slideShortCutoff(7.5);
    EXPECT_EQ(env.model->config().shortDictationMs, 8000);
    page->setSkipQuick(false);
    page->setSkipQuick(true);
    EXPECT_EQ(env.model->config().shortDictationMs, 8000);
}

TEST(CleanupSettingsPage, FinishingTouchExamplesUseTheRealTransforms)
{
    const QString sample = QStringLiteral("Fix the login bug in the auth handler.");
    const struct {
        bool lower, noPeriod;
        const char* get;
    } cases[] = {
        {false, false, "Fix the login bug in the auth handler."},
        {true, false, "fix the login bug in the auth handler."},
        {false, true, "Fix the login bug in the auth handler"},
        {true, true, "fix the login bug in the auth handler"},
    };
    for (const auto& c : cases) {
        const QVariantMap box = CleanupSettingsModel::formatExample(c.lower, c.noPeriod);
        EXPECT_EQ(box.value(QStringLiteral("say")).toString(), sample);
        EXPECT_EQ(box.value(QStringLiteral("get")).toString(), QString::fromUtf8(c.get));
    }
    const QVariantMap spoken = CleanupSettingsModel::punctuationExample();
    EXPECT_EQ(spoken.value(QStringLiteral("say")).toString(),
              QStringLiteral("ship it comma then tell the team period new line thanks"));
    EXPECT_NE(spoken.value(QStringLiteral("get")).toString(), spoken.value(QStringLiteral("say")).toString());
    EXPECT_TRUE(spoken.value(QStringLiteral("get")).toString().contains(u','));
}

// ---- the style editor --------------------------------------------------

TEST(CleanupStylesSheet, UniqueNamesCountOnlyExactMatches)
{
    auto named = [](QStringList names) {
        QList<CleanupStyle> styles;
        for (const QString& n : names)
            styles.append({n, n, QString()});
        return styles;
    };
    EXPECT_EQ(CleanupStylesSheetModel::uniqueName({}), QStringLiteral("Untitled style"));
    EXPECT_EQ(CleanupStylesSheetModel::uniqueName(named({QStringLiteral("untitled style")})), QStringLiteral("Untitled style"));
    EXPECT_EQ(CleanupStylesSheetModel::uniqueName(named({QStringLiteral("Untitled style")})), QStringLiteral("Untitled style 2"));
    EXPECT_EQ(CleanupStylesSheetModel::uniqueName(named({QStringLiteral("Untitled style"), QStringLiteral("Untitled style 2"),
                                                         QStringLiteral("Untitled style 4")})),
              QStringLiteral("Untitled style 3"));
}

TEST(CleanupStylesSheet, CreateEditSaveAndDeleteLandInTheStylesFile)
{
    Page env;
    auto sheet = env.sheet();
    QAbstractItemModelTester tester(sheet->styles(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_FALSE(sheet->hasSelected());

    sheet->newStyle();
    sheet->newStyle();
    QJsonArray file = fileArray(CleanupStyles::path());
    ASSERT_EQ(file.size(), 2);
    EXPECT_EQ(file[1].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Untitled style 2"));
    EXPECT_EQ(file[1].toObject().value(QStringLiteral("prompt")).toString(), QString());
    EXPECT_EQ(sheet->selectedName(), QStringLiteral("Untitled style 2"));
    EXPECT_EQ(sheet->styles()->data(sheet->styles()->index(1), CustomStyleList::PreviewRole).toString(),
              QStringLiteral("No instructions yet"));

    // Dirty and savable.
    sheet->setName(QStringLiteral("  Untitled style 2 "));
    EXPECT_FALSE(sheet->dirty());
    sheet->setPrompt(QStringLiteral(" "));
    EXPECT_TRUE(sheet->dirty());
    sheet->setName(QStringLiteral(" \t "));
    EXPECT_FALSE(sheet->canSave());
    sheet->setName(QStringLiteral("Client email"));
    sheet->setPrompt(QString());
    sheet->appendExample(QStringLiteral("Keep it short and direct."));
    sheet->appendExample(QStringLiteral("Use British spelling."));
    EXPECT_EQ(sheet->prompt(), QStringLiteral("Keep it short and direct.\nUse British spelling."));
    sheet->setPrompt(sheet->prompt() + u'\n');
    sheet->appendExample(QStringLiteral("No greetings or sign-offs."));
    EXPECT_EQ(sheet->prompt(), QStringLiteral("Keep it short and direct.\nUse British spelling.\nNo greetings or sign-offs."));
    ASSERT_TRUE(sheet->canSave());
    sheet->saveEdits();
    EXPECT_FALSE(sheet->dirty());
    file = fileArray(CleanupStyles::path());
    EXPECT_EQ(file[1].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Client email"));
    EXPECT_EQ(file[1].toObject().value(QStringLiteral("prompt")).toString(), sheet->prompt());

    // Revert drops unsaved edits; the file keeps the saved values.
    sheet->setPrompt(QStringLiteral("Something else."));
    sheet->revert();
    EXPECT_EQ(sheet->prompt(), file[1].toObject().value(QStringLiteral("prompt")).toString());

    // Saving the active style re-prepares the model; saving another does not.
    const QString id = sheet->selection().value();
    env.model->update(QStringLiteral("cleanupMode"), QJsonValue(QStringLiteral("custom:") + id));
    const qsizetype before = env.fakes.llm->prewarmedModes.size();
    sheet->setPrompt(QStringLiteral("Be formal."));
    sheet->saveEdits();
    EXPECT_EQ(env.fakes.llm->prewarmedModes.size(), before + 1);
    sheet->selectStyle(CleanupStyles::load().first().id);
    sheet->setPrompt(QStringLiteral("Casual."));
    sheet->saveEdits();
    EXPECT_EQ(env.fakes.llm->prewarmedModes.size(), before + 1);

    // Deleting another style leaves the mode alone.
    sheet->askDelete();
    EXPECT_EQ(sheet->confirmDeleteName(), QStringLiteral("Untitled style"));
    sheet->setName(QStringLiteral("Edited, not saved"));
    EXPECT_EQ(sheet->confirmDeleteName(), QStringLiteral("Untitled style"));
    sheet->confirmDeletion();
    EXPECT_EQ(env.model->config().cleanupMode, QStringLiteral("custom:") + id);
    EXPECT_EQ(sheet->selection(), std::optional<QString>(id));

    // Deleting the active style falls back to Polished + bullets, and the page
    // shows nothing dangling.
    sheet->askDelete();
    sheet->confirmDeletion();
    EXPECT_EQ(env.model->config().cleanupMode, QStringLiteral("polished-bullets"));
    EXPECT_EQ(env.stored("previousCleanupMode"), QStringLiteral("custom:") + id);
    EXPECT_TRUE(fileArray(CleanupStyles::path()).isEmpty());
    EXPECT_FALSE(sheet->hasSelected());
    EXPECT_FALSE(sheet->confirmingDelete());
}

TEST(CleanupStylesSheet, ADanglingModeShowsItsNoticeOnThePage)
{
    Page env;
    const QList<CleanupStyle> styles = CleanupStyles::add(QStringLiteral("Slack"), QStringLiteral("Short."));
    const QString mode = QStringLiteral("custom:") + styles.first().id;
    AppStyles::set(QStringLiteral("slack"), QStringLiteral("Slack"), mode);
    env.model->update(QStringLiteral("cleanupMode"), QJsonValue(QStringLiteral("raw")));
    // The style goes while it is not the global one: the rule still names it.
    auto sheet = env.sheet();
    sheet->askDelete();
    sheet->confirmDeletion();
    auto page = env.page();
    EXPECT_EQ(page->styleLabel(AppStyles::load().first().mode), QStringLiteral("Deleted style \u2014 using Polished + bullets"));
    EXPECT_EQ(env.model->config().cleanupMode, QStringLiteral("raw"));
}

namespace {

// The editor over the scripted language model.
class CleanupStylesDrafting : public ::testing::Test {
protected:
    void SetUp() override
    {
        lm = std::make_shared<FakeLanguageModel>();
        LanguageModel::setSystemDefault(lm);
        ModelCleanup::dropKeptSessions();
        env = std::make_unique<Page>();
        CleanupStyles::add(QStringLiteral("First"), QStringLiteral("Old."));
        CleanupStyles::add(QStringLiteral("Second"), QString());
        sheet = env->sheet();
    }
    void TearDown() override
    {
        sheet.reset();
        env.reset();
        ModelCleanup::dropKeptSessions();
        LanguageModel::setSystemDefault(nullptr);
    }
    bool waitUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 500 && !done(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    std::shared_ptr<FakeLanguageModel> lm;
    std::unique_ptr<Page> env;
    std::unique_ptr<CleanupStylesSheetModel> sheet;
};

} // namespace

TEST_F(CleanupStylesDrafting, ADraftReplacesTheInstructionsUntilUndo)
{
    ASSERT_TRUE(sheet->modelAvailable());
    sheet->setAiRequest(QStringLiteral("   "));
    EXPECT_FALSE(sheet->canDraft());
    sheet->draft();
    EXPECT_FALSE(sheet->drafting());

    lm->holdReplies(true);
    lm->queueAnswer(QStringLiteral("  Write warmly.\nKeep it brief.  "));
    sheet->setAiRequest(QStringLiteral(" warmer please "));
    sheet->draft();
    EXPECT_TRUE(sheet->drafting());
    EXPECT_FALSE(sheet->canDraft());
    ASSERT_TRUE(waitUntil([&] { return lm->heldCount() == 1; }));
    sheet->setPrompt(QStringLiteral("Typed while it drafts."));
    lm->holdReplies(false);
    lm->releaseAll();
    ASSERT_TRUE(waitUntil([&] { return !sheet->drafting(); }));
    EXPECT_EQ(sheet->prompt(), QStringLiteral("Write warmly.\nKeep it brief."));
    EXPECT_EQ(sheet->aiRequest(), QString());
    EXPECT_TRUE(sheet->hasPromptBeforeDraft());
    EXPECT_TRUE(sheet->dirty());
    ASSERT_FALSE(lm->requests().isEmpty());
    EXPECT_TRUE(lm->requests().last().prompt.contains(QStringLiteral("Old.")));
    EXPECT_TRUE(lm->requests().last().prompt.contains(QStringLiteral("warmer please")));
    sheet->undoDraft();
    EXPECT_EQ(sheet->prompt(), QStringLiteral("Old."));
    EXPECT_FALSE(sheet->hasPromptBeforeDraft());
    // Nothing was saved.
    EXPECT_EQ(CleanupStyles::load().first().prompt, QStringLiteral("Old."));

    // A failed draft changes nothing.
    lm->queueError(QStringLiteral("boom"));
    sheet->setAiRequest(QStringLiteral("shorter"));
    sheet->draft();
    ASSERT_TRUE(waitUntil([&] { return !sheet->drafting(); }));
    EXPECT_EQ(sheet->prompt(), QStringLiteral("Old."));
    EXPECT_EQ(sheet->aiRequest(), QStringLiteral("shorter"));
    EXPECT_FALSE(sheet->hasPromptBeforeDraft());
}

TEST_F(CleanupStylesDrafting, ALateDraftNeverLandsInAnotherStyle)
{
    lm->holdReplies(true);
    lm->queueAnswer(QStringLiteral("Instructions for the first style."));
    sheet->setAiRequest(QStringLiteral("formal"));
    sheet->draft();
    ASSERT_TRUE(waitUntil([&] { return lm->heldCount() == 1; }));
    const QString second = CleanupStyles::load().last().id;
    sheet->selectStyle(second);
    lm->releaseAll();
    ASSERT_TRUE(waitUntil([&] { return !sheet->drafting(); }));
    EXPECT_EQ(sheet->selection(), std::optional<QString>(second));
    EXPECT_EQ(sheet->prompt(), QString());
    EXPECT_FALSE(sheet->hasPromptBeforeDraft());
    EXPECT_FALSE(sheet->dirty());

    // Also when the style it was for is deleted meanwhile.
    lm->queueAnswer(QStringLiteral("Instructions for the second style."));
    sheet->setAiRequest(QStringLiteral("casual"));
    sheet->draft();
    ASSERT_TRUE(waitUntil([&] { return lm->heldCount() == 1; }));
    sheet->askDelete();
    sheet->confirmDeletion();
    lm->releaseAll();
    ASSERT_TRUE(waitUntil([&] { return !sheet->drafting(); }));
    EXPECT_EQ(sheet->selectedName(), QStringLiteral("First"));
    EXPECT_EQ(sheet->prompt(), QStringLiteral("Old."));
}

TEST_F(CleanupStylesDrafting, ATestRunUsesTheUnsavedInstructionsAndTheStoredSpelling)
{
    sheet->setPrompt(QStringLiteral("Unsaved instructions."));
    Config::set(QStringLiteral("spellingVariant"), QStringLiteral("en-GB"));
    // The guard rejects a degenerate rewrite: the raw words come back.
    lm->queueAnswer(QStringLiteral("ok\nok\nok\nok"));
    const qsizetype prewarmsBefore = env->fakes.llm->prewarmedModes.size();
    lm->holdReplies(true);
    sheet->runTest();
    EXPECT_TRUE(sheet->testing());
    EXPECT_FALSE(sheet->canTest());
    ASSERT_TRUE(waitUntil([&] { return lm->heldCount() == 1; }));
    lm->holdReplies(false);
    lm->releaseAll();
    ASSERT_TRUE(waitUntil([&] { return !sheet->testing(); }));
    ASSERT_TRUE(sheet->hasResult());
    const ModelTranscript used = lm->sessions().last().transcript;
    EXPECT_TRUE(used.instructions.contains(QStringLiteral("Unsaved instructions."))) << used.instructions.toStdString();
    EXPECT_TRUE(used.instructions.contains(QStringLiteral("British English spelling")));
    EXPECT_EQ(CleanupStyles::load().first().prompt, QStringLiteral("Old."));
    EXPECT_EQ(env->fakes.llm->prewarmedModes.size(), prewarmsBefore + 1);
    EXPECT_TRUE(sheet->resultGuarded());
    EXPECT_EQ(sheet->resultText(), CleanupStylesSheetModel::defaultSample());

    // A clean rewrite shows unguarded; "Use my last dictation" clears it.
    lm->queueAnswer(QStringLiteral("I wanted to follow up on the invoice we sent Wednesday, and check whether you need the updated scope doc, the timeline, the budget or all three."));
    sheet->runTest();
    ASSERT_TRUE(waitUntil([&] { return !sheet->testing(); }));
    EXPECT_FALSE(sheet->resultGuarded()) << sheet->resultText().toStdString();
    EXPECT_TRUE(sheet->resultText().startsWith(QStringLiteral("I wanted to follow up")));
    sheet->selectStyle(CleanupStyles::load().last().id);
    EXPECT_FALSE(sheet->hasResult());
    EXPECT_EQ(sheet->sample(), CleanupStylesSheetModel::defaultSample());
}

// The real model path on the tiny random-weight model: both requests come
// back, the flags clear, and whatever the model made of the sample, the
// result box shows either a checked rewrite or the speaker's own words.
TEST(CleanupStylesSheet, DraftAndTestRunOnTheTinyModel)
{
    const QString tiny = QStringLiteral(VOCELLE_TEST_MODELS_DIR "/llama-tiny.gguf");
    if (!QFileInfo::exists(tiny))
        GTEST_SKIP() << "no tiny test model at " << tiny.toStdString();
    LlamaLanguageModel::Settings settings;
    settings.modelPath = tiny;
    settings.threads = 2;
    settings.contextTokens = 4096;
    settings.defaultMaximumResponseTokens = 48;
    LanguageModel::setSystemDefault(std::make_shared<LlamaLanguageModel>(settings));
    ModelCleanup::dropKeptSessions();
    {
        Page env;
        CleanupStyles::add(QStringLiteral("Tiny"), QStringLiteral("Keep it short."));
        auto sheet = env.sheet();
        ASSERT_TRUE(sheet->modelAvailable());
        auto settle = [](const std::function<bool()>& busy) {
            QElapsedTimer waited;
            waited.start();
            while (busy() && waited.elapsed() < 120000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                QThread::msleep(2);
            }
            return !busy();
        };

        sheet->setAiRequest(QStringLiteral("formal client emails"));
        sheet->draft();
        ASSERT_TRUE(settle([&] { return sheet->drafting(); }));
        if (sheet->hasPromptBeforeDraft()) {
            EXPECT_FALSE(sheet->prompt().trimmed().isEmpty());
            EXPECT_EQ(sheet->aiRequest(), QString());
        } else {
            EXPECT_EQ(sheet->prompt(), QStringLiteral("Keep it short."));
            EXPECT_EQ(sheet->aiRequest(), QStringLiteral("formal client emails"));
        }

        sheet->runTest();
        ASSERT_TRUE(settle([&] { return sheet->testing(); }));
        ASSERT_TRUE(sheet->hasResult());
        const Cleaner::Outcome outcome = *sheet->result();
        if (outcome.guarded) {
            EXPECT_EQ(outcome.text, CleanupStylesSheetModel::defaultSample());
            EXPECT_TRUE(outcome.verdict.startsWith(QStringLiteral("guard: "))) << outcome.verdict.toStdString();
            EXPECT_TRUE(outcome.rejected.has_value());
        } else if (outcome.verdict.startsWith(QStringLiteral("model-failed"))) {
            EXPECT_EQ(outcome.text, CleanupStylesSheetModel::defaultSample());
        } else {
            EXPECT_FALSE(outcome.text.trimmed().isEmpty());
        }
        std::printf("tiny model: draft %s, test verdict \"%s\"\n", sheet->hasPromptBeforeDraft() ? "accepted" : "dropped",
                    qPrintable(outcome.verdict));
    }
    ModelCleanup::dropKeptSessions();
    LanguageModel::setSystemDefault(nullptr);
}
