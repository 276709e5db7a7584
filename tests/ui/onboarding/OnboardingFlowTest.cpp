// The first-run flow's view model over a session of fakes: the straight line
// of steps, what leaving a step forward stores (and that nothing else does),
// the field-of-work pack note, the typed words reaching the dictionary, the
// grant poll and the reading-comfort toggles.
#include "app/DictationModel.h"
#include "app/HotKeyFormat.h"
#include "app/SessionFakes.h"
#include "platform/DesktopAppearance.h"
#include "platform/SettingsTool.h"
#include "storage/Config.h"
#include "ui/onboarding/OnboardingViewModel.h"
#include "ui/theme/ThemeManager.h"
#include "vocabulary/Vocabulary.h"
#include "vocabulary/WordPacks.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using Step = OnboardingViewModel::Step;

class StillDesktop : public DesktopAppearance {
public:
    bool increasedContrast() const override { return false; }
    bool reduceMotion() const override { return false; }
};

// Stand-ins for the desktop's settings programs, alone on PATH while it
// lives: each leaves a mark beside itself when it runs.
class FakeSettingsTools {
public:
    FakeSettingsTools()
        : path_(qgetenv("PATH"))
    {
        for (const char* name : {"gnome-control-center", "pavucontrol", "systemsettings", "systemsettings5"}) {
            QFile tool(dir_.filePath(QString::fromLatin1(name)));
            if (tool.open(QIODevice::WriteOnly)) {
                tool.write("#!/bin/sh\necho run > \"$0.ran\"\n");
                tool.close();
                tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
        }
        qputenv("PATH", QFile::encodeName(dir_.path()));
    }
    ~FakeSettingsTools() { qputenv("PATH", path_); }
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    QStringList ran() const { return QDir(dir_.path()).entryList({QStringLiteral("*.ran")}); }

private:
    QTemporaryDir dir_;
    QByteArray path_;
};

class OnboardingFlow : public ::testing::Test {
protected:
    void SetUp() override { clearDataFolder(); }
    void TearDown() override { clearDataFolder(); }

    // A flow over a session started from the given settings file.
    void start(const QByteArray& config = "{}")
    {
        writeDataFile("config.json", config);
        flow.reset();
        model.reset();
        auto fresh = std::make_unique<FakeSession>();
        fresh->insertion = fakes->insertion; // what the test scripts carries over
        fakes = std::move(fresh);
        model = std::make_unique<DictationModel>(fakes->services());
        flow = std::make_unique<OnboardingViewModel>();
        flow->setSession(model.get());
    }
    void walkTo(Step step)
    {
        while (flow->step() != step)
            flow->next();
    }
    static QStringList terms()
    {
        QStringList out;
        for (const auto& t : Vocabulary::load())
            out << t.term + QLatin1Char('/') + t.source;
        return out;
    }

    std::unique_ptr<FakeSession> fakes = std::make_unique<FakeSession>();
    std::unique_ptr<DictationModel> model;
    std::unique_ptr<OnboardingViewModel> flow;
};

} // namespace

TEST_F(OnboardingFlow, StepsRunInOneLineAndOnlyTheFieldAndWordsStore)
{
    start(R"({"macHotKeyCode": 49, "macHotKeyModifiers": 768})");
    const QByteArray before = readDataFile("config.json");
    EXPECT_EQ(flow->step(), Step::welcome);
    EXPECT_EQ(flow->industry(), "general");
    EXPECT_EQ(flow->dictateShortcut(), "Shift+Super+Space");
    EXPECT_EQ(flow->askShortcut(), "Shift+Super+A");

    flow->back(); // not offered here; it would stay
    EXPECT_EQ(flow->step(), Step::welcome);

    const QList<std::pair<Step, const char*>> line = {{Step::welcome, "Next"}, {Step::reading, "Next"},
        {Step::privacy, "Next"}, {Step::permissions, "Next"}, {Step::industry, "Next"}, {Step::words, "Finish"},
        {Step::done, "Next"}};
    QSignalSpy moved(flow.get(), &OnboardingViewModel::stepChanged);
    for (const auto& [step, title] : line) {
        ASSERT_EQ(flow->step(), step);
        EXPECT_EQ(flow->nextTitle(), title);
        if (step == Step::industry) {
            EXPECT_EQ(readDataFile("config.json"), before) << "something stored before the field of work";
        }
        flow->next();
    }
    EXPECT_EQ(flow->step(), Step::done); // beyond done it stays
    EXPECT_EQ(moved.count(), 6);
    EXPECT_EQ(Config::raw().value("industry").toString(), "general");

    // Back from done returns to words; Finish there adds the words again,
    // and the dictionary merges the repeat.
    flow->setWords("Kestrel");
    flow->back();
    EXPECT_EQ(flow->step(), Step::words);
    flow->next();
    flow->back();
    flow->next();
    EXPECT_EQ(terms(), QStringList {"Kestrel/manual"});
}

TEST_F(OnboardingFlow, FieldOfWorkStoresOnNextAndSwitchesItsPackOn)
{
    ASSERT_TRUE(WordPacks::pack("msp"));
    const QString msp = QString::number(WordPacks::pack("msp")->entries.size());
    struct Case {
        const char* name;
        QByteArray config;
        QStringList picks; // chips pressed, in order, before Next
        QString industry;
        std::optional<QStringList> packs; // none: "wordPacks" not written
        QString note; // what the note holds for the last pick
    };
    const Case cases[] = {
        {"general preselected", "{}", {}, "general", std::nullopt, {}},
        {"IT / MSP names its pack", "{}", {"msp"}, "msp", QStringList {"msp"},
         "This also switches on the IT / MSP word pack, which fixes how " + msp
             + " of that field's terms are spelled. You can turn it off under Dictionary."},
        {"a field without a pack leaves the packs", R"({"wordPacks": ["dev"]})", {"msp", "legal"}, "legal",
         std::nullopt, {}},
        {"a pack already on stays as it was", R"({"wordPacks": ["msp"]})", {"msp"}, "msp", QStringList {"msp"}, "IT / MSP"},
        {"added in the packs' order", R"({"wordPacks": ["health", "nope"]})", {"dev"}, "dev",
         QStringList {"dev", "health"}, "Software"},
        {"stored industry is not the start", R"({"industry": "legal"})", {}, "general", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearDataFolder();
        start(c.config);
        walkTo(Step::industry);
        for (const QString& id : c.picks)
            flow->setIndustry(id);
        if (c.note.isEmpty())
            EXPECT_TRUE(flow->packNote().isEmpty()) << flow->packNote().toStdString();
        else
            EXPECT_TRUE(flow->packNote().contains(c.note)) << flow->packNote().toStdString();

        // Back without Next stores nothing.
        const QByteArray before = readDataFile("config.json");
        flow->back();
        EXPECT_EQ(readDataFile("config.json"), before);
        flow->next();

        flow->next();
        EXPECT_EQ(flow->step(), Step::words);
        EXPECT_EQ(model->config().industry, c.industry);
        const QJsonValue packs = Config::raw().value("wordPacks");
        if (c.packs)
            EXPECT_EQ(packs.toVariant().toStringList(), *c.packs);
        else
            EXPECT_EQ(packs, QJsonDocument::fromJson(c.config).object().value("wordPacks"));
    }
}

TEST_F(OnboardingFlow, TypedWordsReachTheDictionaryOnFinish)
{
    const std::pair<QString, QStringList> cases[] = {
        {"Kestrel, X\nOrbitline", {"Kestrel/manual", "Orbitline/manual"}},
        {" ,, \n\n , ", {}},
        {"", {}},
        {"  Anika Brandt ,\r\nQuillGrove", {"Anika Brandt/manual", "QuillGrove/manual"}},
    };
    for (const auto& [typed, expected] : cases) {
        SCOPED_TRACE(typed.toStdString());
        clearDataFolder();
        start();
        walkTo(Step::words);
        flow->setWords(typed);
        // The text survives Back to the field of work and Next again, and
        // nothing is added until Finish.
        flow->back();
        flow->next();
        EXPECT_EQ(flow->words(), typed);
        EXPECT_TRUE(terms().isEmpty());
        flow->next();
        EXPECT_EQ(terms(), expected);
    }
}

TEST_F(OnboardingFlow, GrantsAreReadOnShowingAndPolledOnlyOnThePermissionsStep)
{
    fakes->insertion->trusted = true;
    start();
    EXPECT_TRUE(flow->axGranted()); // read as the flow shows, before the step
    EXPECT_TRUE(flow->micGranted());

    fakes->insertion->trusted = false;
    fakes->insertion->microphone = InsertionServices::MicAuthorization::denied;
    flow->tick(); // another step: nothing is read
    EXPECT_TRUE(flow->axGranted());
    walkTo(Step::permissions);
    flow->tick();
    EXPECT_FALSE(flow->axGranted());
    EXPECT_FALSE(flow->micGranted());

    // The microphone's Grant answers no: the row stays, and the sound
    // settings are asked for (through the opener: a test starts none).
    {
        FakeSettingsTools tools;
        flow->grantMic();
        EXPECT_FALSE(flow->micGranted());
        QList<QStringList> opened;
        const SettingsTool::Opener own = SettingsTool::setOpener([&](const QStringList& command) {
            opened << command;
            return true;
        });
        flow->grantMic();
        SettingsTool::setOpener(own);
        EXPECT_FALSE(flow->micGranted());
        EXPECT_EQ(opened, QList<QStringList>({{tools.path("gnome-control-center"), QStringLiteral("sound")}}));
        QThread::msleep(300);
        EXPECT_TRUE(tools.ran().isEmpty()) << "a test started " << tools.ran().join(QStringLiteral(", ")).toStdString();
    }

    // Turn On asks the desktop and leaves the answer to the poll.
    const int asked = fakes->insertion->trustRequests;
    flow->openAccessibility();
    EXPECT_EQ(fakes->insertion->trustRequests, asked + 1);
    EXPECT_FALSE(flow->axGranted());
    fakes->insertion->trusted = true;
    flow->tick();
    EXPECT_TRUE(flow->axGranted());

    // A grant withdrawn while the step shows turns the row back.
    fakes->insertion->trusted = false;
    QSignalSpy polled(flow.get(), &OnboardingViewModel::grantsChanged);
    EXPECT_TRUE(polled.wait(2500)); // the flow's own 1.5 s timer
    EXPECT_FALSE(flow->axGranted());
}

TEST_F(OnboardingFlow, SkippingAccessibilityDecidesTheFinishingPrompt)
{
    struct Case {
        const char* name;
        bool skip;
        bool grantedLater;
        bool skipped; // what the session is told
    };
    const Case cases[] = {
        {"skipped, never granted", true, false, true},
        {"skipped, then granted", true, true, false},
        {"never skipped", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearDataFolder();
        fakes->insertion->trusted = false;
        start();
        walkTo(Step::permissions);
        if (c.skip)
            flow->skipAccessibility();
        EXPECT_EQ(flow->axSkipped(), c.skip);
        fakes->insertion->trusted = c.grantedLater;
        flow->tick();
        walkTo(Step::done);
        QSignalSpy finished(flow.get(), &OnboardingViewModel::finished);
        model->setAccessibilitySkipped(!c.skipped);
        flow->finish(true);
        EXPECT_EQ(model->accessibilitySkipped(), c.skipped);
        ASSERT_EQ(finished.count(), 1);
        EXPECT_TRUE(finished.at(0).at(0).toBool());
    }
}

TEST_F(OnboardingFlow, ReadingStepChangesTheLookAtOnce)
{
    struct Case {
        const char* name;
        ReadingComfort from;
        bool roomier; // which toggle is pressed
        bool wasOn;
        ReadingComfort to;
    };
    const Case cases[] = {
        {"roomier on", {1.0, 0, 0, false}, true, false, {1.0, 0.5, 4, false}},
        {"roomier needs both values", {1.2, 0.2, 6, true}, true, false, {1.2, 0.5, 4, true}},
        {"roomier off clears both", {1.0, 1.5, 8, false}, true, true, {1.0, 0, 0, false}},
        {"larger on", {1.0, 0.5, 4, true}, false, false, {1.15, 0.5, 4, true}},
        {"larger off from a bigger scale", {1.3, 0, 0, false}, false, true, {1.0, 0, 0, false}},
    };
    StillDesktop desktop;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearDataFolder();
        ThemeManager theme(&desktop);
        theme.setComfort(c.from);
        start();
        flow->setManager(&theme);
        EXPECT_EQ(c.roomier ? flow->roomierSpacing() : flow->largerText(), c.wasOn);
        c.roomier ? flow->toggleRoomierSpacing() : flow->toggleLargerText();
        EXPECT_EQ(theme.comfort(), c.to);
        EXPECT_EQ(Config::raw().value("textScale").toDouble(), c.to.textScale);
        EXPECT_EQ(Config::raw().value("lineSpacing").toDouble(), c.to.lineSpacing);
        EXPECT_EQ(c.roomier ? flow->roomierSpacing() : flow->largerText(), !c.wasOn);
    }

    ThemeManager theme(&desktop);
    flow->setManager(&theme);
    ASSERT_EQ(flow->fonts()->count(), 6);
    EXPECT_EQ(flow->fonts()->labelAt(1), "Atkinson Hyperlegible");
    // Card names keep their size whatever the text scale.
    theme.setComfort({1.5, 0, 0, false});
    const QFont card = flow->cardFont("atkinson", 13.5, QFont::Medium);
    EXPECT_TRUE(card.family().startsWith("Atkinson Hyperlegible Next")) << card.family().toStdString();
    EXPECT_DOUBLE_EQ(card.pointSizeF(), 13.5 * 0.75);
    flow->chooseFont("lexend");
    EXPECT_EQ(theme.font(), AppFont::lexend);
    EXPECT_EQ(Config::raw().value("uiFont").toString(), "lexend");
}

// The closing tips name only keys that do something on the desktop they are
// read on: Escape is Vocelle's to hold only on X11; where the desktop's key
// bindings run the shortcuts, they first have to be added; the keys are
// named in the desktop's words.
TEST_F(OnboardingFlow, ATakenShortcutIsNotOfferedOnTheLastStep)
{
    writeDataFile("config.json", "{}");
    fakes->hotKeys->taken.insert({49, 768});
    model = std::make_unique<DictationModel>(fakes->services());
    flow = std::make_unique<OnboardingViewModel>();
    flow->setSession(model.get());
    drainEvents();
    ASSERT_TRUE(model->hotKeyConflict());
    EXPECT_EQ(flow->dictateTip(),
              QString::fromUtf8("Shift+Super+Space is in use by another app \u2014 set a new shortcut in Settings "
                                "\u2192 General."));

    QSignalSpy told(flow.get(), &OnboardingViewModel::shortcutsChanged);
    model->setHotKey(49, 4352);
    EXPECT_FALSE(told.isEmpty());
    EXPECT_EQ(flow->dictateTip(), "Press " + flow->dictateShortcut() + " in any app to dictate.");
}

TEST(OnboardingKeyTips, SayWhatTheUserCanPressOnEachDesktop)
{
    using Route = HotKeyCommand::KeyRoute;
    const auto wayland = [](std::initializer_list<const char*> globals, const char* name) {
        QStringList names;
        for (const char* g : globals)
            names.append(QString::fromLatin1(g));
        return DesktopSession::describe(DesktopSession::Kind::Wayland, names, QString::fromLatin1(name));
    };
    DesktopSession::Info x11;
    x11.kind = DesktopSession::Kind::X11;
    const DesktopSession::Info sway = wayland({"zwlr_layer_shell_v1", "zwp_virtual_keyboard_manager_v1"}, "sway");
    const DesktopSession::Info kde = wayland({"org_kde_plasma_shell"}, "KDE");
    const DesktopSession::Info gnome = wayland({"gtk_shell1"}, "GNOME");
    struct Case {
        const char* name;
        DesktopSession::Info desktop;
        Route route;
        const char* dictate;
        const char* ask;
        const char* cancel;
    };
    const Case cases[] = {
        {"X11", x11, Route::held, "Press Shift+Super+Space in any app to dictate.",
         "Select text and press Shift+Super+A to ask AI to rewrite or answer.", "Press Esc to cancel a recording."},
        {"sway before its bindings", sway, Route::bindingsToAdd,
         "Add the shortcuts to your desktop as Settings → General shows, then press Shift+Super+Space in any app "
         "to dictate.",
         "Select text and press Shift+Super+A to ask AI to rewrite or answer.",
         "To cancel a recording, click × on the pill, or press Shift+Super+Esc once it is one of your desktop's "
         "shortcuts."},
        {"sway with its bindings", sway, Route::bindingsAdded, "Press Shift+Super+Space in any app to dictate.",
         "Select text and press Shift+Super+A to ask AI to rewrite or answer.",
         "To cancel a recording, click × on the pill, or press Shift+Super+Esc once it is one of your desktop's "
         "shortcuts."},
        {"KDE's global shortcuts", kde, Route::desktopShortcuts, "Press Meta+Shift+Space in any app to dictate.",
         "Select text and press Meta+Shift+A to ask AI to rewrite or answer.",
         "To cancel a recording, click × on the pill, or press Meta+Shift+Esc once it is one of your desktop's "
         "shortcuts."},
        {"GNOME 43's custom shortcuts", gnome, Route::bindingsToAdd,
         "Add the shortcuts to your desktop as Settings → General shows, then press Shift+Super+Space in any app "
         "to dictate.",
         "Select text and press Shift+Super+A to ask AI to rewrite or answer.",
         "To cancel a recording, click × on the pill, or press Shift+Super+Esc once it is one of your desktop's "
         "shortcuts."},
        {"GNOME 48's global shortcuts", gnome, Route::desktopShortcuts,
         "Press Shift+Super+Space in any app to dictate.",
         "Select text and press Shift+Super+A to ask AI to rewrite or answer.",
         "To cancel a recording, click × on the pill, or press Shift+Super+Esc once it is one of your desktop's "
         "shortcuts."},
    };
    const Config defaults;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto keys = [&](qint64 code, qint64 modifiers) { return HotKeyFormat::string(code, modifiers, c.desktop); };
        const OnboardingViewModel::KeyTips tips = OnboardingViewModel::keyTips(
            c.route, keys(defaults.hotKeyCode, defaults.hotKeyModifiers),
            keys(defaults.askHotKeyCode, defaults.askHotKeyModifiers),
            keys(HotKeyCommand::cancelKeyCode, HotKeyCommand::cancelModifiers));
        EXPECT_EQ(tips.dictate, QString::fromUtf8(c.dictate));
        EXPECT_EQ(tips.ask, QString::fromUtf8(c.ask));
        EXPECT_EQ(tips.cancel, QString::fromUtf8(c.cancel));
    }
}
