// What the screens say about the speech model at a first start: the status
// pill, Home's download line and the first-run sheet's last step follow the
// session, and never say all is well while no model can hear.
#include "app/DictationModel.h"
#include "app/SessionFakes.h"
#include "app/Tab.h"
#include "fakes/GatedSpeechEngine.h"
#include "speech/SpeechModelChooser.h"
#include "storage/Config.h"
#include "storage/DataFolder.h"
#include "ui/DictationModelSingleton.h"
#include "ui/QmlModule.h"
#include "ui/kit/SpeechModelStatus.h"
#include "shell/MenuBarView.h"
#include "ui/settings/GeneralSettingsModel.h"

#include <QAction>
#include <QMenu>

#include <QDir>
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <functional>

Q_IMPORT_QML_PLUGIN(VocellePlugin)

namespace {

// A session whose stand-by and Parakeet engines load when the test says.
struct FirstStart {
    FakeSession fakes;
    GatedEngines engines;
    std::unique_ptr<DictationModel> model;

    FirstStart()
    {
        clearDataFolder();
        DictationServices services = fakes.services();
        services.makeEngine = engines.factory();
        model = std::make_unique<DictationModel>(std::move(services));
        model->speechModels().setRetryDelays(3'600'000, 3'600'000);
        drainEvents();
    }
    ~FirstStart()
    {
        DictationModelSingleton::provide(nullptr);
        engines.endAll();
        model.reset();
        drainEvents();
    }
    std::shared_ptr<GatedSpeechEngine> named(const char* name) const { return engines.named(QLatin1String(name)); }
};

QQuickItem* find(QQuickItem* item, const QString& name)
{
    if (!item || item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = find(child, name))
            return found;
    }
    return nullptr;
}

// One window of the module over the session.
struct Window {
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;

    Window(DictationModel& model, const QUrl& url, const QVariantMap& initial = {})
    {
        DictationModelSingleton::provide(&model);
        QmlModule::prepare(engine);
        engine.setInitialProperties(initial);
        engine.load(url);
        if (!engine.rootObjects().isEmpty())
            window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        drainEvents();
    }
    QQuickItem* item(const QString& name) const { return window ? find(window->contentItem(), name) : nullptr; }
    QVariant read(const QString& name, const char* property) const
    {
        QQuickItem* i = item(name);
        return i ? i->property(property) : QVariant();
    }
};

} // namespace

TEST(SpeechModelStatus, FollowsTheFirstStart)
{
    FirstStart s;
    SpeechModelStatus status;
    status.setSession(s.model.get());
    EXPECT_EQ(status.state(), SpeechModelStatus::Loading);

    s.named("base.en")->progress(0.42);
    drainEvents();
    EXPECT_EQ(status.state(), SpeechModelStatus::Downloading);
    EXPECT_TRUE(status.downloading());
    EXPECT_EQ(status.downloadText(), "Downloading base.en… 42%. One-time, from Hugging Face.");

    s.named("base.en")->finish(true);
    drainEvents();
    EXPECT_EQ(status.state(), SpeechModelStatus::Ready);
    EXPECT_FALSE(status.downloading());
    s.named("parakeet-v2")->progress(0.5);
    drainEvents();
    EXPECT_EQ(status.state(), SpeechModelStatus::Ready); // the stand-by serves
    EXPECT_EQ(status.downloadText(), "Downloading parakeet-v2… 50%. One-time, from Hugging Face.");
    // The General page: the note about the stand-by with the download under
    // it; Parakeet is not labelled installed while it still downloads.
    GeneralSettingsModel page;
    page.setSession(s.model.get());
    EXPECT_EQ(page.modelStatus(), GeneralSettingsModel::Pending);
    EXPECT_EQ(page.pendingNote(),
              "Downloading Parakeet in the background, using base.en until it's ready. You can dictate now.");
    EXPECT_TRUE(page.downloading());
    EXPECT_EQ(page.modelOptions()->labelAt(0), "Parakeet — fastest + most accurate (recommended) · one-time download");
    EXPECT_TRUE(page.modelOptions()->labelAt(1).endsWith(" · installed"));

    FirstStart none;
    status.setSession(none.model.get());
    none.named("base.en")->finish(false);
    none.named("parakeet-v2")->finish(false);
    drainEvents();
    EXPECT_EQ(status.state(), SpeechModelStatus::Failed);
    const int made = int(none.engines.made.size());
    status.retry();
    drainEvents();
    EXPECT_EQ(int(none.engines.made.size()), made + 3); // chosen anew: built and loaded again
    EXPECT_EQ(status.state(), SpeechModelStatus::Loading);
}

// The pill at the top of Home: "Ready" only while a model serves.
TEST(SpeechModelStatus, StatusPillSaysWhenThereIsNoModel)
{
    FirstStart s;
    Window home(*s.model, QmlModule::mainWindow(), {{QStringLiteral("showOnboard"), false}, {QStringLiteral("tab"), int(Tab::home)}});
    ASSERT_TRUE(home.window);
    EXPECT_EQ(home.read(QStringLiteral("statusPill"), "word").toString(), "Loading");
    s.named("base.en")->progress(0.3);
    drainEvents();
    EXPECT_TRUE(home.read(QStringLiteral("modelDownload"), "visible").toBool());

    s.named("base.en")->problem = ModelProblem::damagedFile;
    s.named("base.en")->finish(false);
    s.named("parakeet-v2")->problem = ModelProblem::unusable;
    s.named("parakeet-v2")->finish(false);
    drainEvents();
    EXPECT_EQ(home.read(QStringLiteral("statusPill"), "word").toString(), "Model failed to load");
    EXPECT_EQ(home.read(QStringLiteral("modelText"), "text").toString(), "Model failed to load — see Settings → General");
    EXPECT_FALSE(home.read(QStringLiteral("modelDownload"), "visible").toBool());
}

namespace {

// Every text a window's items show, by object name where they have one.
void collectTexts(QQuickItem* item, QStringList& out)
{
    if (!item || !item->isVisible())
        return;
    const QString text = item->property("text").toString();
    if (!text.isEmpty())
        out << text;
    for (QQuickItem* child : item->childItems())
        collectTexts(child, out);
}

} // namespace

// Offline, with the program package alone: nothing could be downloaded and
// nothing failed to load. The status line, the chip, Home, the tray, General,
// the first run's last step and the pill say one thing, name the package of
// the missing built-in model where there is room, and offer no calibration;
// the last step's Retry shows that it tries, and how that ended.
TEST(SpeechModelStatus, NoModelOfflineSaidAlikeEverywhere)
{
    FirstStart s;
    s.named("base.en")->finish(false); // no package, and no connection to fetch it
    s.named("parakeet-v2")->finish(false);
    drainEvents();
    const QString said = QString::fromUtf8("No speech model yet \u2014 couldn't download Parakeet");
    const QString advice = QStringLiteral(
        "Check your connection. The built-in base.en isn't installed (package vocelle-model-base-en).");
    EXPECT_TRUE(s.model->modelMissing());
    EXPECT_EQ(s.model->status(), said);

    Window home(*s.model, QmlModule::mainWindow(), {{QStringLiteral("showOnboard"), false}, {QStringLiteral("tab"), int(Tab::home)}});
    ASSERT_TRUE(home.window);
    EXPECT_EQ(home.read(QStringLiteral("statusPill"), "word").toString(), "No speech model yet");
    EXPECT_EQ(home.read(QStringLiteral("modelText"), "text").toString(), said);
    EXPECT_EQ(home.read(QStringLiteral("modelProblem"), "text").toString(), advice);

    MenuBarView tray(s.model.get(), {});
    QMenu menu;
    tray.build(menu);
    QStringList rows;
    for (QAction* a : menu.actions())
        rows << a->text();
    EXPECT_TRUE(rows.contains(said)) << rows.join(" | ").toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("\u26A0\uFE0E ") + advice)) << rows.join(" | ").toStdString();

    GeneralSettingsModel page;
    page.setSession(s.model.get());
    EXPECT_EQ(page.modelStatus(), GeneralSettingsModel::Failed);
    EXPECT_EQ(page.modelProblem(), said + QStringLiteral(". ") + advice);

    Window sheet(*s.model, QUrl(QStringLiteral("qrc:/qt/qml/Vocelle/onboarding/OnboardingSheet.qml")));
    ASSERT_TRUE(sheet.window);
    QObject* flow = sheet.window->property("model").value<QObject*>();
    ASSERT_TRUE(flow);
    for (int n = 0; n < 6; ++n)
        QMetaObject::invokeMethod(flow, "next");
    drainEvents();
    EXPECT_EQ(sheet.read(QStringLiteral("speechModelNote"), "text").toString(),
              said + QStringLiteral(". ") + advice + QStringLiteral(" Dictation works once a speech model is in place."));
    QQuickItem* calibrate = sheet.item(QStringLiteral("calibrateButton"));
    ASSERT_TRUE(calibrate && calibrate->isVisible());
    EXPECT_FALSE(calibrate->isEnabled()) << "calibration offered with nothing to hear the voice";
    EXPECT_EQ(sheet.read(QStringLiteral("calibrateNote"), "text").toString(),
              "Voice calibration needs a speech model. It opens once one is in place.");

    // Nothing anywhere says the model failed to load.
    QStringList shown = rows;
    collectTexts(home.window->contentItem(), shown);
    collectTexts(sheet.window->contentItem(), shown);
    shown << page.modelProblem();
    for (const QString& text : shown)
        EXPECT_FALSE(text.contains(QStringLiteral("failed to load"), Qt::CaseInsensitive)) << text.toStdString();

    // The pill refuses a recording in the same words.
    s.model->beginRecording();
    drainEvents();
    EXPECT_EQ(s.fakes.recorder->starts, 0);
    EXPECT_EQ(s.model->status(), said);

    // Retry: it says it tries, then how that ended.
    QQuickItem* retry = sheet.item(QStringLiteral("retryModelButton"));
    ASSERT_TRUE(retry && retry->isVisible());
    QMetaObject::invokeMethod(retry, "clicked");
    drainEvents();
    EXPECT_EQ(retry->property("text").toString(), QString::fromUtf8("Trying again\u2026"));
    EXPECT_TRUE(retry->isVisible());
    s.named("base.en")->finish(false);
    s.named("parakeet-v2")->finish(false);
    QElapsedTimer waited;
    waited.start();
    while (sheet.read(QStringLiteral("retryResult"), "text").toString().isEmpty() && waited.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(sheet.read(QStringLiteral("retryResult"), "text").toString().startsWith("Tried again at "));
    EXPECT_TRUE(sheet.read(QStringLiteral("retryResult"), "visible").toBool());
    EXPECT_EQ(retry->property("text").toString(), "Retry");
    EXPECT_EQ(s.model->status(), said);
}

// The first-run sheet's last step says what is missing and offers the retry
// while no model can load, and "You're all set" once one serves.
TEST(SpeechModelStatus, FirstRunEndsWithTheTruth)
{
    FirstStart s;
    s.named("base.en")->finish(false);
    s.named("parakeet-v2")->finish(false);
    drainEvents();
    Window sheet(*s.model, QUrl(QStringLiteral("qrc:/qt/qml/Vocelle/onboarding/OnboardingSheet.qml")));
    ASSERT_TRUE(sheet.window);
    QObject* flow = sheet.window->property("model").value<QObject*>();
    ASSERT_TRUE(flow);
    for (int n = 0; n < 6; ++n)
        QMetaObject::invokeMethod(flow, "next");
    drainEvents();
    EXPECT_EQ(sheet.read(QStringLiteral("doneHeading"), "text").toString(), "One thing is missing");
    // Why, in the words every screen uses; the retry has the keyboard, and
    // the finishing button promises no dictation.
    EXPECT_TRUE(sheet.read(QStringLiteral("speechModelNote"), "text").toString().startsWith(
        QString::fromUtf8("No speech model yet \u2014 couldn't download Parakeet. Check your connection.")));
    QQuickItem* retry = sheet.item(QStringLiteral("retryModelButton"));
    ASSERT_TRUE(retry && retry->isVisible());
    QElapsedTimer waited;
    waited.start();
    while (!retry->hasActiveFocus() && waited.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(retry->hasActiveFocus());
    EXPECT_EQ(sheet.read(QStringLiteral("startButton"), "text").toString(), "Finish setup");

    QMetaObject::invokeMethod(retry, "clicked");
    drainEvents();
    EXPECT_EQ(sheet.read(QStringLiteral("doneHeading"), "text").toString(), "Almost set");
    s.named("base.en")->finish(true);
    drainEvents();
    EXPECT_EQ(sheet.read(QStringLiteral("doneHeading"), "text").toString(), "You're all set");
    EXPECT_FALSE(sheet.item(QStringLiteral("retryModelButton"))->isVisible());
    EXPECT_EQ(sheet.read(QStringLiteral("startButton"), "text").toString(), "Start dictating");
}

// One failure, one sentence: the chosen model could not be downloaded while
// the stand-by serves, and Home, its chip, General and the tray all say so
// in the same words; nothing blames the connection for a damaged file, nor
// lists that file as installed.
TEST(SpeechModelStatus, OneFailureSaidAlikeEverywhere)
{
    FirstStart s;
    s.named("base.en")->finish(true);
    s.named("parakeet-v2")->finish(false); // offline
    drainEvents();
    const QString said = QStringLiteral("Couldn't download Parakeet. Check your connection. Using base.en meanwhile.");
    EXPECT_EQ(s.model->modelProblem(), said);

    Window home(*s.model, QmlModule::mainWindow(), {{QStringLiteral("showOnboard"), false}, {QStringLiteral("tab"), int(Tab::home)}});
    ASSERT_TRUE(home.window);
    EXPECT_EQ(home.read(QStringLiteral("statusPill"), "word").toString(), "Ready");
    EXPECT_EQ(home.read(QStringLiteral("modelText"), "text").toString(), "Model ready · base.en");
    EXPECT_EQ(home.read(QStringLiteral("modelProblem"), "text").toString(), said);
    EXPECT_TRUE(home.read(QStringLiteral("modelProblemRow"), "visible").toBool());

    GeneralSettingsModel page;
    page.setSession(s.model.get());
    EXPECT_EQ(page.modelStatus(), GeneralSettingsModel::Failed);
    EXPECT_EQ(page.modelProblem(), said);

    MenuBarView tray(s.model.get(), {});
    QMenu menu;
    tray.build(menu);
    QStringList rows;
    for (QAction* a : menu.actions())
        rows << a->text();
    EXPECT_TRUE(rows.contains(QStringLiteral("\u26A0\uFE0E ") + said)) << rows.join(" | ").toStdString();

    // A damaged small.en chosen next: base.en keeps serving; the file is not
    // called installed, and the cause is the file.
    ASSERT_TRUE(DataFolder::ensure());
    ASSERT_TRUE(QDir().mkpath(DataFolder::file(QStringLiteral("models"))));
    ASSERT_TRUE(writeDataFile(QStringLiteral("models/ggml-small.en.bin"), "not a model"));
    QElapsedTimer waited;
    waited.start();
    while (page.modelOptions()->labelAt(2) != "small.en — better · installed" && waited.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(page.modelOptions()->labelAt(2), "small.en — better · installed"); // on disk, not yet tried
    page.chooseModel(QStringLiteral("small.en"));
    s.named("small.en")->problem = ModelProblem::damagedFile;
    s.named("small.en")->finish(false);
    drainEvents();
    EXPECT_EQ(s.model->activeModel(), "base.en");
    EXPECT_TRUE(s.model->modelReady());
    EXPECT_EQ(page.modelProblem(), "The small.en file on this computer is damaged, and a new copy couldn't be "
                                   "downloaded. Using base.en meanwhile.");
    EXPECT_EQ(page.modelOptions()->labelAt(2), "small.en — better · ~500 MB download");
    EXPECT_EQ(home.read(QStringLiteral("modelProblem"), "text").toString(), page.modelProblem());
}
