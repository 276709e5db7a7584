// The settings pages' view models over a session of fakes: what each page
// shows from the stored settings, and what each control stores.
#include "app/A11yAnnounce.h"
#include "app/DictationModel.h"
#include "app/SessionFakes.h"
#include "fakes/FakeAudioDevices.h"
#include "platform/AudioPlatform.h"
#include "platform/DesktopAppearance.h"
#include "platform/LoginItem.h"
#include "platform/X11HotKeyService.h"
#include "shell/Diagnostics.h"
#include "shell/UpdateCheck.h"
#include "storage/Config.h"
#include "app/Tab.h"
#include "ui/DictationModelSingleton.h"
#include "ui/PlatformWordingQml.h"
#include "ui/QmlModule.h"
#include "ui/settings/AboutSettingsModel.h"
#include "ui/settings/AppearanceSettingsModel.h"
#include "ui/settings/DictatingSettingsModel.h"
#include "ui/settings/GeneralSettingsModel.h"
#include "ui/settings/HotKeyCapture.h"
#include "ui/settings/Legal.h"
#include "ui/settings/PrivacySettingsModel.h"
#include "ui/theme/ThemeManager.h"
#include "vocabulary/TrainingLog.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QFile>
#include <QFileInfo>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>

#include "ui/kit/SpeechModelStatus.h"

#include <gtest/gtest.h>

#include <functional>

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VocellePlugin)

namespace {

class SettingsPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearDataFolder();
        AudioPlatform::setDevices(&devices);
    }
    void TearDown() override
    {
        AudioPlatform::setDevices(nullptr);
        clearDataFolder();
    }
    void onboard() { writeDataFile("config.json", R"({"onboarded": true})"); }

    FakeAudioDevices devices;
    FakeSession fakes;
};

// The main window over a session, opened on one tab.
class MainWindow {
public:
    MainWindow(DictationModel& model, Tab tab, QVariantMap properties = {})
    {
        DictationModelSingleton::provide(&model);
        QmlModule::prepare(engine_);
        properties.insert(QStringLiteral("showOnboard"), false);
        properties.insert(QStringLiteral("tab"), int(tab));
        engine_.setInitialProperties(properties);
        engine_.load(QmlModule::mainWindow());
        if (!engine_.rootObjects().isEmpty())
            window_ = qobject_cast<QQuickWindow*>(engine_.rootObjects().first());
        drainEvents();
    }
    ~MainWindow() { DictationModelSingleton::provide(nullptr); }
    QQuickWindow* window() const { return window_; }
    QQuickItem* item(const QString& name) const { return window_ ? find(window_->contentItem(), name) : nullptr; }
    // The drop-down of a picker row.
    QQuickItem* picker(const QString& row) const
    {
        QQuickItem* r = item(row);
        return r ? find(r, QStringLiteral("control")) : nullptr;
    }

private:
    static QQuickItem* find(QQuickItem* item, const QString& name)
    {
        if (!item || item->objectName() == name)
            return item;
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = find(child, name))
                return found;
        }
        return nullptr;
    }

    QQmlApplicationEngine engine_;
    QQuickWindow* window_ = nullptr;
};

// ---- Every page --------------------------------------------------------------

// A screen reader reads a settings page from its top: "Settings" and the
// page's title come before anything of its sections.
TEST_F(SettingsPages, EveryPageIsReadFromItsTitle)
{
    onboard();
    DictationModel model(fakes.services());
    const std::pair<Tab, QString> pages[] = {{Tab::general, "General"}, {Tab::cleanup, "Cleanup"},
        {Tab::dictating, "Dictating"}, {Tab::appearance, "Appearance"}, {Tab::privacy, "Privacy & data"},
        {Tab::about, "About"}};
    for (const auto& [tab, title] : pages) {
        MainWindow main(model, tab);
        ASSERT_TRUE(main.window());
        auto* page = main.item(QStringLiteral("detail"))->property("item").value<QQuickItem*>();
        ASSERT_TRUE(page);
        // The page's elements with a name, in the order a reader meets them.
        QStringList read;
        const std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* iface) {
            auto* item = qobject_cast<QQuickItem*>(iface->object());
            if (item && page->isAncestorOf(item) && !iface->text(QAccessible::Name).isEmpty())
                read << iface->text(QAccessible::Name);
            for (int i = 0; i < iface->childCount() && read.size() < 2; ++i) {
                if (QAccessibleInterface* child = iface->child(i))
                    walk(child);
            }
        };
        walk(QAccessible::queryAccessibleInterface(main.window()));
        EXPECT_EQ(read, QStringList({"Settings", title}))
            << title.toStdString() << " is read from: " << read.join(" | ").toStdString();
    }
}

// ---- General ---------------------------------------------------------------

TEST_F(SettingsPages, PermissionRowsFollowTheProblemsInTableOrder)
{
    onboard();
    fakes.insertion->trusted = false;
    DictationModel model(fakes.services());
    GeneralSettingsModel page;
    QAbstractItemModelTester tester(page.permissionRows());
    page.setSession(&model);
    page.appear();
    ASSERT_EQ(page.permissionRows()->count(), 1);
    EXPECT_EQ(page.permissionRows()->valueAt(0), "accessibility");
    EXPECT_FALSE(page.permissionRows()->choices().at(0).detail.isEmpty());

    fakes.insertion->trusted = true;
    model.refreshPermissions();
    EXPECT_EQ(page.permissionRows()->count(), 0); // no "Needs attention" section
}

TEST_F(SettingsPages, ShortcutsAreStoredWarnedAboutAndCleared)
{
    DictationModel model(fakes.services());
    GeneralSettingsModel page;
    page.setSession(&model);
    EXPECT_EQ(page.dictateText(), "Shift+Super+Space");
    EXPECT_EQ(page.styleText(), "Not set");
    EXPECT_FALSE(page.noModifierWarning()); // the defaults warn about nothing
    EXPECT_TRUE(page.secureInputNote().isEmpty());

    // F5 alone for the style row: stored, registered, and warned about.
    EXPECT_TRUE(page.capture(GeneralSettingsModel::Style, 96, 0));
    const Config stored = Config::decode(Config::raw());
    EXPECT_EQ(stored.styleHotKeyCode, 96);
    EXPECT_EQ(stored.styleHotKeyModifiers, 0);
    EXPECT_TRUE(page.styleSet());
    EXPECT_EQ(page.styleText(), "F5");
    EXPECT_TRUE(page.noModifierWarning());

    // A cleared shortcut is not counted any more.
    page.clear(GeneralSettingsModel::Style);
    EXPECT_FALSE(page.styleSet());
    EXPECT_EQ(page.styleText(), "Not set");
    EXPECT_FALSE(page.noModifierWarning());
    EXPECT_EQ(Config::decode(Config::raw()).styleHotKeyCode, -1);

    // An assigned Ask AI shortcut without a modifier warns too.
    EXPECT_TRUE(page.capture(GeneralSettingsModel::Ask, 0, 0));
    EXPECT_TRUE(page.noModifierWarning());
}

TEST_F(SettingsPages, SecureInputNoteNamesTheHolderOnly)
{
    fakes.insertion->holder = QStringLiteral("another app");
    DictationModel model(fakes.services());
    GeneralSettingsModel page;
    page.setSession(&model);
    page.capture(GeneralSettingsModel::Dictate, 49, 0x800); // Alt+Space: blockable
    EXPECT_TRUE(page.secureInputNote().isEmpty()); // nobody known to hold it yet
    page.appear();                                  // refreshes the holder
    EXPECT_TRUE(page.secureInputNote().startsWith("Another app has secure keyboard input switched on, so the Dictate "
                                                  "shortcut is blocked right now."))
        << qPrintable(page.secureInputNote());
    fakes.insertion->holder.reset();
    model.refreshSecureInput();
    EXPECT_TRUE(page.secureInputNote().isEmpty());
}

TEST_F(SettingsPages, OneCombinationBelongsToOneShortcut)
{
    DictationModel model(fakes.services());
    GeneralSettingsModel page;
    page.setSession(&model);
    QSignalSpy refusals(&page, &GeneralSettingsModel::refusalChanged);

    // ⇧⌘Space is Dictate's: the paste-last row may not have it too.
    EXPECT_FALSE(page.capture(GeneralSettingsModel::PasteLast, 49, 0x300));
    EXPECT_EQ(Config::decode(Config::raw()).pasteLastHotKeyCode, -1);
    EXPECT_TRUE(page.refusal().contains("Dictate")) << qPrintable(page.refusal());
    EXPECT_EQ(refusals.count(), 1);

    // Recording again clears the message; the row's own combination is fine.
    page.recording(true);
    EXPECT_TRUE(page.refusal().isEmpty());
    EXPECT_TRUE(page.capture(GeneralSettingsModel::Dictate, 49, 0x300));
    EXPECT_TRUE(page.capture(GeneralSettingsModel::PasteLast, 9, 0x1100));
    EXPECT_EQ(Config::decode(Config::raw()).pasteLastHotKeyCode, 9);
    EXPECT_TRUE(page.refusal().isEmpty());
}

TEST_F(SettingsPages, RecordingLetsTheShortcutsThroughUntilItEnds)
{
    DictationModel model(fakes.services());
    GeneralSettingsModel page;
    page.setSession(&model);
    page.recording(true);
    EXPECT_TRUE(fakes.hotKeys->suspended);
    // A capture ends the recording before the new key is registered.
    page.capture(GeneralSettingsModel::Translate, 17, 0x1800);
    EXPECT_FALSE(fakes.hotKeys->suspended);
    page.recording(true);
    page.recording(false); // Escape
    EXPECT_FALSE(fakes.hotKeys->suspended);
    EXPECT_EQ(Config::decode(Config::raw()).translateHotKeyModifiers, 0x1800);
}

// Leaving the page while a field records gives the shortcuts back at once.
TEST_F(SettingsPages, LeavingThePageWhileRecordingGivesTheShortcutsBack)
{
    writeDataFile("config.json", R"({"onboarded": true, "checkForUpdates": false})");
    DictationModel model(fakes.services());
    MainWindow main(model, Tab::general);
    QQuickItem* field = main.item(QStringLiteral("dictateField"));
    ASSERT_TRUE(field);
    QMetaObject::invokeMethod(field, "start");
    ASSERT_TRUE(field->property("capturing").toBool());
    EXPECT_TRUE(fakes.hotKeys->suspended);
    main.window()->setProperty("tab", int(Tab::about));
    EXPECT_FALSE(fakes.hotKeys->suspended);
}

// A shortcut the desktop refuses never fires: the page says which.
TEST_F(SettingsPages, RefusedShortcutsAreNamedOnThePage)
{
    onboard();
    fakes.hotKeys->taken.insert({17, 4352}); // the default Translate keys
    fakes.hotKeys->taken.insert({9, 0x1100});
    DictationModel model(fakes.services());
    MainWindow main(model, Tab::general);
    auto* page = main.window()->findChild<GeneralSettingsModel*>();
    ASSERT_TRUE(page);
    QQuickItem* note = main.item(QStringLiteral("unheardNote"));
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(page->unheardNote(), "Another app, or another Vocelle shortcut, is using Ctrl+Super+T (Translate), so "
                                   "Vocelle won't hear it. Pick a different one.");

    EXPECT_TRUE(page->capture(GeneralSettingsModel::PasteLast, 9, 0x1100));
    EXPECT_EQ(page->unheardNote(), "Other apps, or other Vocelle shortcuts, are using "
                  + GeneralSettingsModel::joinedList({"Ctrl+Super+T (Translate)", "Ctrl+Super+V (Paste last dictation)"})
                  + ", so Vocelle won't hear them. Pick different ones.");

    EXPECT_TRUE(page->capture(GeneralSettingsModel::Translate, 17, 0x900));
    page->clear(GeneralSettingsModel::PasteLast);
    EXPECT_EQ(page->unheardNote(), "");
    EXPECT_FALSE(note->isVisible());
}

TEST_F(SettingsPages, MicrophoneOptionsFollowTheDevices)
{
    writeDataFile("config.json", R"({"inputDeviceUID": "usb-1", "inputDeviceName": "USB Mic"})");
    DictationModel model(fakes.services());
    GeneralSettingsModel page;
    QAbstractItemModelTester tester(page.micOptions());
    page.setSession(&model);
    ChoiceListModel& mics = *page.micOptions();

    // No device at all: the default and the stored, missing one. The
    // system's default is what the speakers play (not an input): unnamed.
    EXPECT_FALSE(page.noMicrophone()); // not read yet
    devices.list = std::vector<AudioDeviceService::Device> {};
    devices.defaultIn = 9;
    page.loadMics();
    EXPECT_TRUE(page.noMicrophone());
    ASSERT_EQ(mics.count(), 2);
    EXPECT_EQ(mics.labelAt(0), "System default");
    EXPECT_EQ(mics.labelAt(1), "Selected device (unavailable)");
    EXPECT_EQ(mics.valueAt(1), "usb-1");
    EXPECT_EQ(page.micCaption(), "Used for the whole recording, even if another device connects.");

    // Plugged in: listed by name, with the default named.
    devices.list = std::vector<AudioDeviceService::Device> {FakeAudioDevices::input(3, "Built-in", "builtin"),
                                                             FakeAudioDevices::input(4, "USB Mic", "usb-1")};
    devices.defaultIn = 3;
    page.loadMics();
    ASSERT_EQ(mics.count(), 3);
    EXPECT_EQ(mics.labelAt(0), "System default (Built-in)");
    EXPECT_EQ(mics.labelAt(2), "USB Mic");
    EXPECT_FALSE(page.noMicrophone());

    // An unchanged system changes nothing.
    QSignalSpy resets(&mics, &QAbstractItemModel::modelReset);
    page.loadMics();
    EXPECT_EQ(resets.count(), 0);

    page.chooseMic(QString());
    const Config c = Config::decode(Config::raw());
    EXPECT_TRUE(c.inputDeviceUID.isEmpty());
    EXPECT_TRUE(c.inputDeviceName.isEmpty());
    EXPECT_EQ(page.micCaption(), "Follows this computer's input, but skips Bluetooth headsets.");
    EXPECT_EQ(mics.count(), 3);
}

// What the picker on the page shows when the device list is read anew: the
// pinned device by its name once it is listed, the default by its name.
TEST_F(SettingsPages, MicrophonePickerShowsTheStoredChoiceAsListed)
{
    writeDataFile("config.json", R"({"onboarded": true, "checkForUpdates": false, "inputDeviceUID": "usb-1"})");
    DictationModel model(fakes.services());
    MainWindow main(model, Tab::general);
    QQuickItem* picker = main.picker(QStringLiteral("micPicker"));
    ASSERT_TRUE(picker);
    auto* page = main.window()->findChild<GeneralSettingsModel*>();
    ASSERT_TRUE(page);
    const auto shown = [picker] { return picker->property("displayText").toString(); };
    EXPECT_EQ(shown(), "Selected device (unavailable)");

    // The pinned device appears, as the list loads or on a later refresh.
    devices.list = std::vector<AudioDeviceService::Device> {FakeAudioDevices::input(3, "Built-in", "builtin"),
                                                             FakeAudioDevices::input(4, "USB Mic", "usb-1")};
    devices.defaultIn = 3;
    page->refreshTick();
    EXPECT_EQ(shown(), "USB Mic");
    EXPECT_EQ(picker->property("currentIndex").toInt(), 2);

    // Following the default: its name, and its new name when it changes.
    model.setInputDevice(QString());
    EXPECT_EQ(shown(), "System default (Built-in)");
    devices.defaultIn = 4;
    page->refreshTick();
    EXPECT_EQ(shown(), "System default (USB Mic)");

    // Pinned again and unplugged: the stored choice stays shown.
    model.setInputDevice(QStringLiteral("usb-1"));
    devices.list = std::vector<AudioDeviceService::Device> {FakeAudioDevices::input(3, "Built-in", "builtin")};
    devices.defaultIn = 3;
    page->refreshTick();
    EXPECT_EQ(shown(), "Selected device (unavailable)");
    EXPECT_EQ(picker->property("currentIndex").toInt(), 2);
}

TEST_F(SettingsPages, ModelPickerLabelsAndStatus)
{
    DictationModel model(fakes.services());
    drainEvents(); // the first model loads
    GeneralSettingsModel page;
    page.setSession(&model);
    ChoiceListModel& options = *page.modelOptions();
    ASSERT_EQ(options.count(), 5);
    // The selected model has loaded: installed, wherever its files are.
    EXPECT_EQ(options.labelAt(0), "Parakeet — fastest + most accurate (recommended) · installed");
    EXPECT_EQ(options.labelAt(1), "base.en — fast · ~150 MB download");
    EXPECT_EQ(options.labelAt(2), "small.en — better · ~500 MB download");
    EXPECT_EQ(page.modelStatus(), GeneralSettingsModel::NoStatus);
    EXPECT_TRUE(page.modelPickerEnabled());
    // The closed picker: the short name and the state, which fit.
    EXPECT_EQ(page.modelBoxText(), "Parakeet · installed");

    page.chooseModel("small.en");
    EXPECT_EQ(Config::raw().value("whisperlineModel").toString(), "small.en");
    drainEvents();
    EXPECT_EQ(options.labelAt(0), "Parakeet — fastest + most accurate (recommended) · one-time download");
    EXPECT_EQ(options.labelAt(2), "small.en — better · installed");
    EXPECT_EQ(page.modelBoxText(), "small.en · installed");

    // A model that cannot load, chosen while small.en serves: small.en stays.
    fakes.engine->loads = false;
    page.chooseModel("large-v3");
    drainEvents();
    EXPECT_EQ(page.modelStatus(), GeneralSettingsModel::Failed);
    EXPECT_EQ(model.activeModel(), "small.en");
    EXPECT_EQ(page.modelBoxText(), "large-v3 · ~3 GB download");
    EXPECT_TRUE(page.modelProblem().endsWith("Using small.en meanwhile.")) << page.modelProblem().toStdString();
    fakes.engine->loads = true;
    page.retryModel();
    drainEvents();
    EXPECT_EQ(page.modelStatus(), GeneralSettingsModel::NoStatus); // the failure row is gone
    EXPECT_EQ(model.activeModel(), "large-v3");

    EXPECT_EQ(SpeechModelStatus::downloadLine("small.en", 0.427),
              "Downloading small.en… 42%. One-time, from Hugging Face.");
    EXPECT_EQ(SpeechModelStatus::downloadLine("small.en", 0.999).left(24), "Downloading small.en… 99");
    EXPECT_EQ(SpeechModelStatus::downloadLine("small.en", 1.0).left(25), "Downloading small.en… 100");
}

// A model file copied into the models folder while the page shows is
// labelled installed at once; removed, it is a download again.
TEST_F(SettingsPages, ModelCopiedInIsLabelledInstalled)
{
    DictationModel model(fakes.services());
    drainEvents();
    GeneralSettingsModel page;
    page.setSession(&model);
    ChoiceListModel& options = *page.modelOptions();
    const QString file = DataFolder::file(QStringLiteral("models/ggml-small.en.bin"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    const auto labelled = [&](const QString& label) {
        QElapsedTimer waited;
        waited.start();
        while (options.labelAt(2) != label && waited.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return options.labelAt(2) == label;
    };
    ASSERT_TRUE(writeDataFile(QStringLiteral("models/ggml-small.en.bin"), "a model"));
    EXPECT_TRUE(labelled("small.en — better · installed"));
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_TRUE(labelled("small.en — better · ~500 MB download"));
}

// Without the built-in model's package, a base.en the user put in the models
// folder is called theirs, in its row and in the note under the list, so
// the two never say "installed" and "isn't installed" of the same model.
TEST_F(SettingsPages, TheUsersOwnBaseModelIsCalledTheirs)
{
    DictationModel model(fakes.services());
    drainEvents();
    GeneralSettingsModel page;
    page.setSession(&model);
    ChoiceListModel& options = *page.modelOptions();
    EXPECT_EQ(page.modelsNote(), "The built-in base.en isn't installed (package vocelle-model-base-en), so every "
                                 "model is downloaded once from Hugging Face into ~/.vocelle/models.");
    ASSERT_TRUE(QDir().mkpath(DataFolder::file(QStringLiteral("models"))));
    ASSERT_TRUE(writeDataFile(QStringLiteral("models/ggml-base.en.bin"), "a model"));
    QElapsedTimer waited;
    waited.start();
    while (!options.labelAt(1).endsWith(QStringLiteral("~/.vocelle/models")) && waited.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(options.labelAt(1), "base.en — fast · your copy in ~/.vocelle/models");
    EXPECT_EQ(page.modelsNote(), "The built-in base.en isn't installed (package vocelle-model-base-en); your own copy "
                                 "in ~/.vocelle/models is used instead. The other models are downloaded once from "
                                 "Hugging Face into the same folder.");
    ASSERT_TRUE(QFile::remove(DataFolder::file(QStringLiteral("models/ggml-base.en.bin"))));
}

// ---- Start at login ----------------------------------------------------------

class LoginItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        old = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", old); }
    QTemporaryDir config;
    QByteArray old;
};

QStringList captured;
void capture(QtMsgType, const QMessageLogContext&, const QString& message)
{
    captured.append(message);
}

TEST_F(LoginItemTest, TheAutostartEntryComesAndGoes)
{
    EXPECT_EQ(LoginItem::path(), config.filePath("autostart/app.vocelle.Vocelle.desktop"));
    EXPECT_FALSE(LoginItem::enabled());
    LoginItem::set(true);
    ASSERT_TRUE(LoginItem::enabled());
    QFile f(LoginItem::path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(f.readAll());
    f.close();
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nExec=" + LoginItem::execLine(QCoreApplication::applicationFilePath()) + "\nTryExec="
                               + QCoreApplication::applicationFilePath() + "\n"));

    // Already enabled: left as the user has it.
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("X-Mine=1\n");
    f.close();
    LoginItem::set(true);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().endsWith("X-Mine=1\n"));
    f.close();

    LoginItem::set(false);
    EXPECT_FALSE(QFileInfo::exists(LoginItem::path()));
    EXPECT_FALSE(LoginItem::enabled());
}

TEST_F(LoginItemTest, AnEntryStartingAnotherCopyIsPointedAtThisProgram)
{
    // Switched on from a build tree, then the package was installed: the
    // entry started the build tree's program (or nothing, once removed).
    QDir().mkpath(config.filePath("autostart"));
    QFile f(LoginItem::path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Desktop Entry]\nType=Application\nName=Vocelle\nExec=\"/home/me/src/vocelle/build/vocelle\"\n"
            "Icon=vocelle\nX-Mine=1\n[Desktop Action Other]\nExec=other\n");
    f.close();
    ASSERT_TRUE(LoginItem::enabled());
    LoginItem::set(true);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(f.readAll());
    f.close();
    EXPECT_EQ(entry, "[Desktop Entry]\nType=Application\nName=Vocelle\nExec=" +
                         LoginItem::execLine(QCoreApplication::applicationFilePath()) + "\nTryExec=" +
                         QCoreApplication::applicationFilePath() +
                         "\nIcon=vocelle\nX-Mine=1\n[Desktop Action Other]\nExec=other\n");
    EXPECT_TRUE(LoginItem::enabled());
}

TEST_F(LoginItemTest, AnEntryOfAnEarlierVersionIsTakenOver)
{
    // Switched on under the old name: still on, under the application id,
    // with a TryExec; switched off there too.
    QDir().mkpath(config.filePath("autostart"));
    const QString old = config.filePath("autostart/vocelle.desktop");
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Desktop Entry]\nType=Application\nName=Vocelle\nExec=\"/usr/bin/vocelle\"\nX-Mine=1\n");
    f.close();
    EXPECT_TRUE(LoginItem::enabled());
    EXPECT_FALSE(QFileInfo::exists(old));
    LoginItem::set(true);
    QFile moved(LoginItem::path());
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(moved.readAll());
    moved.close();
    EXPECT_TRUE(entry.contains("\nTryExec=" + QCoreApplication::applicationFilePath() + "\nX-Mine=1\n")) << qPrintable(entry);

    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Desktop Entry]\nType=Application\nExec=vocelle\n");
    f.close();
    LoginItem::set(false); // both names go
    EXPECT_FALSE(QFileInfo::exists(LoginItem::path()));
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_FALSE(LoginItem::enabled());

    EXPECT_EQ(LoginItem::tryExecValue("/opt/a\\b\nc d"), "/opt/a\\\\b\\nc d");
}

TEST_F(LoginItemTest, TheGeneralPageSwitchReadsOnceAndWrites)
{
    LoginItem::set(true);
    GeneralSettingsModel page;
    EXPECT_TRUE(page.startAtLogin());
    LoginItem::set(false); // changed elsewhere: the open page keeps its reading
    EXPECT_TRUE(page.startAtLogin());
    page.setStartAtLogin(false);
    page.setStartAtLogin(true);
    EXPECT_TRUE(LoginItem::enabled());
    page.setStartAtLogin(false);
    EXPECT_FALSE(QFileInfo::exists(LoginItem::path()));
}

TEST_F(LoginItemTest, SwitchedOffEntriesAndQuotedPaths)
{
    QDir().mkpath(config.filePath("autostart"));
    QFile f(LoginItem::path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Desktop Entry]\nType=Application\nExec=vocelle\nHidden=true\n");
    f.close();
    EXPECT_FALSE(LoginItem::enabled());
    LoginItem::set(true); // not enabled: written anew
    EXPECT_TRUE(LoginItem::enabled());

    EXPECT_EQ(LoginItem::execLine("/opt/my apps/vocelle"), "\"/opt/my apps/vocelle\"");
    EXPECT_EQ(LoginItem::execLine("/a/100%/$x"), "\"/a/100%%/\\\\$x\"");
}

TEST_F(LoginItemTest, AFailureIsOnlyLogged)
{
    // A file where the autostart folder should be.
    QFile blocker(config.filePath("autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    captured.clear();
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    LoginItem::set(true);
    qInstallMessageHandler(previous);
    ASSERT_EQ(captured.size(), 1);
    EXPECT_TRUE(captured.at(0).startsWith("[Vocelle] login item update failed: ")) << qPrintable(captured.at(0));
    EXPECT_FALSE(LoginItem::enabled());
}

// ---- Shortcut recorder --------------------------------------------------------

TEST(HotKeyCapture, KeysAndModifiersInTheStoredEncoding)
{
    struct Case {
        int qtKey;
        int code;
    };
    const Case keys[] = {{Qt::Key_Space, 49}, {Qt::Key_T, 17}, {Qt::Key_A, 0}, {Qt::Key_F5, 96},
        {Qt::Key_5, 23}, {Qt::Key_Escape, 53}, {Qt::Key_Left, 123}, {Qt::Key_Comma, 43},
        {Qt::Key_Shift, -1}, {Qt::Key_Control, -1}, {Qt::Key_Meta, -1}, {Qt::Key_Alt, -1}, {Qt::Key_CapsLock, -1}};
    for (const Case& c : keys)
        EXPECT_EQ(HotKeyCapture::keyCode(0, c.qtKey), c.code) << c.qtKey;

    // With no X server to name a scan code (Wayland without Xwayland), Qt's
    // own key: a symbol Shift made is taken back to its key; keys the
    // settings cannot hold stay refused.
    constexpr int scanCodeOfA = 38;
    struct Pressed {
        int qtKey;
        int modifiers;
        int code;
    };
    const Pressed withoutX[] = {{Qt::Key_A, Qt::MetaModifier, 0}, {Qt::Key_Exclam, Qt::ShiftModifier, 18},
        {Qt::Key_Question, Qt::ShiftModifier | Qt::ControlModifier, 44}, {Qt::Key_Backtab, Qt::ShiftModifier, 48},
        {Qt::Key_Space, Qt::ShiftModifier | Qt::MetaModifier, 49}, {Qt::Key_Insert, Qt::ControlModifier, -1},
        {Qt::Key_Super_L, Qt::MetaModifier, -1}};
    for (const Pressed& p : withoutX)
        EXPECT_EQ(HotKeyCapture::keyCode(scanCodeOfA, p.qtKey, p.modifiers, false), p.code) << p.qtKey;
    EXPECT_TRUE(HotKeyCapture::isModifier(Qt::Key_Super_L));
    EXPECT_FALSE(HotKeyCapture::isModifier(Qt::Key_Insert));

    EXPECT_EQ(HotKeyCapture::modifierMask(Qt::MetaModifier | Qt::ShiftModifier), 0x300);
    EXPECT_EQ(HotKeyCapture::modifierMask(Qt::ControlModifier | Qt::MetaModifier), 0x1100);
    EXPECT_EQ(HotKeyCapture::modifierMask(Qt::AltModifier), 0x800);
    EXPECT_EQ(HotKeyCapture::modifierMask(Qt::KeypadModifier | Qt::GroupSwitchModifier), 0);

    // Every key the hot-key layer grabs is recorded back as its own code.
    for (quint32 code = 0; code < 128; ++code) {
        if (const unsigned long sym = X11HotKeyService::keysymFor(code)) {
            EXPECT_EQ(X11HotKeyService::keyCodeFor(sym), std::optional<quint32>(code)) << code;
        }
    }
    EXPECT_EQ(X11HotKeyService::keyCodeFor(0x41 /* A */), std::optional<quint32>(0));
}

// ---- Dictating ----------------------------------------------------------------

TEST_F(SettingsPages, DictatingSwitchesStoreTheirKeys)
{
    DictationModel model(fakes.services());
    DictatingSettingsModel page;
    page.setSession(&model);
    page.setSoundCues(false);
    page.setHudLivePreview(false);
    page.setAutoStopOnSilence(true);
    page.setTranslateEnabled(true);
    const QJsonObject raw = Config::raw();
    EXPECT_EQ(raw.value("soundCues"), QJsonValue(false));
    EXPECT_EQ(raw.value("hudLivePreview"), QJsonValue(false));
    EXPECT_EQ(raw.value("autoStopOnSilence"), QJsonValue(true));
    EXPECT_EQ(raw.value("translateEnabled"), QJsonValue(true));
    EXPECT_FALSE(page.soundCues());
    EXPECT_TRUE(page.autoStopOnSilence());
}

TEST_F(SettingsPages, QuietingAudioGoesThroughTheExplainerEveryTime)
{
    writeDataFile("config.json", R"({"muteWhileDictating": false})");
    DictationModel model(fakes.services());
    DictatingSettingsModel page;
    page.setSession(&model);

    page.requestMute(true);
    EXPECT_TRUE(page.showQuietExplainer());
    EXPECT_FALSE(page.muteWhileDictating()); // still off until "Continue"
    page.setShowQuietExplainer(false);       // "Not now"
    EXPECT_FALSE(page.muteWhileDictating());

    page.requestMute(true);
    page.confirmMute();
    EXPECT_FALSE(page.showQuietExplainer());
    EXPECT_TRUE(page.muteWhileDictating());

    page.requestMute(false); // off needs no dialog
    EXPECT_FALSE(page.showQuietExplainer());
    EXPECT_FALSE(page.muteWhileDictating());
    page.requestMute(true);
    EXPECT_TRUE(page.showQuietExplainer());
}

TEST_F(SettingsPages, PauseLengthInHalfSeconds)
{
    DictationModel model(fakes.services());
    DictatingSettingsModel page;
    page.setSession(&model);
    EXPECT_EQ(page.silenceText(), "3.0s");
    const std::pair<double, qint64> table[] = {{1.0, 1000}, {2.5, 2500}, {10, 10000}, {4.5, 4500}, {1.25, 1500}, {3.1, 3000}};
    for (const auto& [seconds, ms] : table)
        EXPECT_EQ(DictatingSettingsModel::msForSeconds(seconds), ms) << seconds;
    page.setSilenceSeconds(4.5);
    EXPECT_EQ(Config::decode(Config::raw()).silenceStopMs, 4500);
    EXPECT_EQ(page.silenceText(), "4.5s");
}

TEST_F(SettingsPages, AutoSubmitClashesWithTheDefaultShortcuts)
{
    DictationModel model(fakes.services());
    DictatingSettingsModel page;
    page.setSession(&model);
    page.setAutoSubmitModifier("shift");
    EXPECT_EQ(Config::decode(Config::raw()).autoSubmitModifier, "shift"); // stored even so
    EXPECT_TRUE(page.autoSubmitClash());
    page.setAutoSubmitModifier("option");
    EXPECT_FALSE(page.autoSubmitClash());
    EXPECT_EQ(page.autoSubmitOptions()->labelAt(page.autoSubmitOptions()->indexOfValue("option")), "Hold Alt");
}

// A stored value that is none of the choices shows "Off" (the picker would
// otherwise show nothing), and is kept as it is until a choice is made.
TEST_F(SettingsPages, AutoSubmitOutsideTheChoicesReadsOff)
{
    DictationModel model(fakes.services());
    MainWindow window(model, Tab::dictating);
    ASSERT_TRUE(window.window());
    QQuickItem* picker = window.picker(QStringLiteral("autoSubmitPicker"));
    ASSERT_TRUE(picker);
    for (const char* stored : {"command", "", "Shift", "option"}) {
        SCOPED_TRACE(stored);
        model.update(QStringLiteral("autoSubmitModifier"), QVariant(QString::fromLatin1(stored)));
        drainEvents();
        EXPECT_EQ(picker->property("displayText").toString(),
                  QLatin1String(stored) == "option" ? "Hold Alt" : "Off");
        EXPECT_EQ(Config::decode(Config::raw()).autoSubmitModifier, QLatin1String(stored));
    }
}

// On Wayland no held key can be seen: the choice is off and cannot be
// made, and the page says why; the stored value is kept for an X11 session.
TEST_F(SettingsPages, AutoSubmitIsOffWhereHeldKeysCannotBeSeen)
{
    writeDataFile("config.json", R"({"onboarded": true, "checkForUpdates": false, "autoSubmitModifier": "shift"})");
    DictationModel model(fakes.services());
    MainWindow window(model, Tab::dictating);
    ASSERT_TRUE(window.window());
    QQuickItem* picker = window.picker(QStringLiteral("autoSubmitPicker"));
    // The page's own model (the window holds one per page it made).
    DictatingSettingsModel* page = nullptr;
    for (QQuickItem* i = picker; i && !page; i = i->parentItem())
        page = i->findChild<DictatingSettingsModel*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(page);
    QQuickItem* note = window.item(QStringLiteral("autoSubmitUnavailable"));
    ASSERT_TRUE(picker && note);
    EXPECT_TRUE(picker->isEnabled());
    EXPECT_FALSE(note->isVisible());
    EXPECT_EQ(picker->property("displayText").toString(), QString::fromUtf8("Hold \u21e7 Shift"));

    page->setAutoSubmitAvailable(false);
    drainEvents();
    EXPECT_FALSE(picker->isEnabled());
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->property("text").toString().startsWith("Not on Wayland")) << note->property("text").toString().toStdString();
    EXPECT_EQ(picker->property("displayText").toString(), "Off");
    EXPECT_EQ(Config::decode(Config::raw()).autoSubmitModifier, "shift");
}

// The reason the taskbar switch is off speaks of the desktop it is shown on.
TEST(GeneralSettings, TaskbarIconNoteNamesTheDesktopItIsShownOn)
{
    using DesktopSession::Kind;
    struct Case {
        Kind kind;
        const char* globals;
        const char* desktop;
        const char* start;
    };
    const Case cases[] = {
        {Kind::X11, "", "XFCE", "X11 desktops keep every open window on the taskbar"},
        {Kind::None, "", "", "X11 desktops"},
        {Kind::Wayland, "zwlr_foreign_toplevel_manager_v1", "sway", "sway has no taskbar"},
        {Kind::Wayland, "zwlr_layer_shell_v1", "", "sway has no taskbar"},
        {Kind::Wayland, "org_kde_plasma_shell", "KDE", "On Wayland an app cannot take its open window off"},
        {Kind::Wayland, "gtk_shell1", "GNOME", "On Wayland an app cannot take its open window off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        const DesktopSession::Info session = DesktopSession::describe(
            c.kind, QString::fromLatin1(c.globals).split(QLatin1Char(' '), Qt::SkipEmptyParts), QString::fromLatin1(c.desktop));
        const QString note = PlatformWordingQml::hideTaskbarIconNote(session);
        EXPECT_TRUE(note.startsWith(QString::fromLatin1(c.start))) << note.toStdString();
        EXPECT_EQ(note.contains(QStringLiteral("X11")), c.kind != Kind::Wayland) << note.toStdString();
    }
}

TEST_F(SettingsPages, TranslationNoteDescribesTheStoredLanguage)
{
    DictationModel model(fakes.services());
    DictatingSettingsModel page;
    page.setSession(&model);
    ASSERT_EQ(page.languages()->count(), 16);
    EXPECT_EQ(page.langStatus(), DictatingSettingsModel::Unknown);
    EXPECT_TRUE(page.langNote().isEmpty());

    QSignalSpy looked(&page, &DictatingSettingsModel::langStatusChanged);
    page.setTranslateLang("Klingon"); // not a language the translator knows
    ASSERT_TRUE(looked.count() > 0 || looked.wait(2000));
    EXPECT_EQ(page.langStatus(), DictatingSettingsModel::Unsupported);
    EXPECT_EQ(page.langNote(), "Klingon isn't available on this computer.");
}

// ---- Privacy & data -----------------------------------------------------------

TEST(PrivacySettings, TrainingSummary)
{
    EXPECT_EQ(PrivacySettingsModel::summary(0, 0), "0 samples");
    EXPECT_EQ(PrivacySettingsModel::summary(1, 0), "1 sample");
    EXPECT_EQ(PrivacySettingsModel::summary(2, 0), "2 samples");
    const QString withAudio = PrivacySettingsModel::summary(12, 2'500'000);
    EXPECT_TRUE(withAudio.startsWith("12 samples \u00B7 ")) << qPrintable(withAudio);
    EXPECT_TRUE(withAudio.endsWith(" audio"));
    EXPECT_TRUE(withAudio.contains("2.5")) << qPrintable(withAudio);
}

TEST_F(SettingsPages, PrivacySwitchesStoreAndRecount)
{
    DictationModel model(fakes.services());
    PrivacySettingsModel page;
    page.setSession(&model);
    page.refreshTraining();
    EXPECT_EQ(page.trainingSummary(), "0 samples");

    writeDataFile("training_log.jsonl", "{\"a\":1}\n{\"b\":2}\n");
    page.setLogTraining(true); // recounts
    EXPECT_EQ(page.trainingSummary(), "2 samples");
    EXPECT_TRUE(page.logTraining());

    page.setSaveHistory(false);
    page.setAutoLearnEdits(false);
    const Config c = Config::decode(Config::raw());
    EXPECT_FALSE(c.saveHistory);
    EXPECT_FALSE(c.autoLearnEdits);
    EXPECT_TRUE(QFile::exists(DataFolder::file("training_log.jsonl"))); // nothing deleted
}

// ---- Appearance ---------------------------------------------------------------

class StillAppearance : public DesktopAppearance {
public:
    bool increasedContrast() const override { return false; }
    bool reduceMotion() const override { return false; }
};

TEST(AppearanceSettings, ShownValues)
{
    const std::pair<double, const char*> sizes[] = {{0.9, "90%"}, {1.0, "100%"}, {1.15, "115%"}, {1.5, "150%"}};
    for (const auto& [scale, text] : sizes)
        EXPECT_EQ(AppearanceSettingsModel::percentText(scale), text) << scale;
    const std::pair<double, const char*> letters[] = {
        {0, "Normal"}, {0.1, "Roomy"}, {0.5, "Roomy"}, {0.6, "Loose"}, {1.0, "Loose"}, {1.1, "Widest"}, {1.5, "Widest"}};
    for (const auto& [v, word] : letters)
        EXPECT_EQ(AppearanceSettingsModel::spacingWord(v / 1.5), word) << v;
    const std::pair<double, const char*> lines[] = {{2.5, "Roomy"}, {3, "Loose"}, {5, "Loose"}, {5.5, "Widest"}};
    for (const auto& [v, word] : lines)
        EXPECT_EQ(AppearanceSettingsModel::spacingWord(v / 8), word) << v;
}

TEST(AppearanceSettings, ComfortChangesAndReset)
{
    clearDataFolder();
    StillAppearance desktop;
    ThemeManager theme(&desktop);
    AppearanceSettingsModel page;
    page.setManager(&theme);
    EXPECT_TRUE(page.standardComfort());
    page.setBolderText(true);
    EXPECT_FALSE(page.standardComfort());
    page.setTextScale(1.25);
    EXPECT_EQ(theme.comfort(), (ReadingComfort {1.25, 0, 0, true}));
    EXPECT_EQ(Config::raw().value("textScale").toDouble(), 1.25);
    page.resetComfort();
    EXPECT_TRUE(page.standardComfort());
    EXPECT_EQ(Config::raw().value("bolderText"), QJsonValue(false));

    page.setTheme("ebonLight");
    EXPECT_EQ(page.themeDescription(), "Warm paper ground, navy ink, ember accent.");
    page.setFont("atkinson");
    EXPECT_EQ(Config::raw().value("uiFont").toString(), "atkinson");
    EXPECT_TRUE(page.fontDescription().startsWith("Drawn by the Braille Institute"));
    clearDataFolder();
}

// Every settings slider tells the accessibility layer its range and its
// value, as a screen reader reads them.
TEST_F(SettingsPages, SlidersReportTheirRange)
{
    onboard();
    DictationModel model(fakes.services());
    model.update(QStringLiteral("autoStopOnSilence"), QJsonValue(true));
    model.update(QStringLiteral("shortDictationMs"), QJsonValue(5000));
    const struct {
        Tab tab;
        const char* name;
        QList<std::tuple<double, double, double>> ranges; // from, to, value
    } pages[] = {
        {Tab::appearance, "comfortSlider", {{0.9, 1.5, 1}, {0, 1.5, 0}, {0, 8, 0}}},
        {Tab::dictating, "pauseSlider", {{1, 10, 3}}},
        {Tab::cleanup, "cutoffSlider", {{3, 20, 5}}},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.name);
        MainWindow main(model, p.tab);
        ASSERT_TRUE(main.window());
        QList<QQuickItem*> sliders;
        std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
            if (item->objectName() == QLatin1String(p.name))
                sliders << item;
            for (QQuickItem* child : item->childItems())
                collect(child);
        };
        collect(main.window()->contentItem());
        ASSERT_EQ(sliders.size(), p.ranges.size());
        for (int i = 0; i < sliders.size(); ++i) {
            QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(sliders[i]);
            ASSERT_TRUE(slider && slider->valueInterface()) << i;
            EXPECT_EQ(slider->role(), QAccessible::Slider);
            const auto [from, to, value] = p.ranges[i];
            EXPECT_DOUBLE_EQ(slider->valueInterface()->minimumValue().toDouble(), from) << i;
            EXPECT_DOUBLE_EQ(slider->valueInterface()->maximumValue().toDouble(), to) << i;
            EXPECT_DOUBLE_EQ(slider->valueInterface()->currentValue().toDouble(), value) << i;
        }
    }
}

// Items reaching past the window's right edge, or past a clipping parent's,
// by their object names or, failing that, their types.
QStringList cutOffOnTheRight(QQuickItem* item, qreal right)
{
    QStringList cut;
    if (!item->isVisible() || item->opacity() == 0 || item->width() <= 0 || item->height() <= 0)
        return cut;
    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    if (box.right() > right + 0.5) {
        const QString name = item->objectName().isEmpty() ? QString::fromUtf8(item->metaObject()->className())
                                                          : item->objectName();
        const QString text = item->property("text").toString().left(40);
        cut << QStringLiteral("%1 \"%2\" ends at %3").arg(name, text).arg(box.right());
        return cut;
    }
    if (item->clip())
        right = std::min(right, box.right());
    for (QQuickItem* child : item->childItems())
        cut << cutOffOnTheRight(child, right);
    return cut;
}

TEST_F(SettingsPages, EveryScreenFitsAHalfScreenWindow)
{
    onboard();
    DictationModel model(fakes.services());
    ThemeManager* theme = ThemeManager::shared();
    const ReadingComfort before = theme->comfort();
    for (double scale : {1.0, 1.5}) {
        theme->setComfort(ReadingComfort{scale, 0, 0, false});
        for (int tab = int(Tab::home); tab <= int(Tab::about); ++tab) {
            MainWindow main(model, Tab(tab), {{QStringLiteral("width"), 640}});
            ASSERT_TRUE(main.window());
            main.window()->show();
            drainEvents();
            ASSERT_EQ(main.window()->width(), 640);
            const QStringList cut = cutOffOnTheRight(main.window()->contentItem(), 640);
            EXPECT_TRUE(cut.isEmpty()) << "screen " << tab << " at " << scale << ":\n"
                                       << cut.join(QLatin1Char('\n')).toStdString();
        }
    }
    theme->setComfort(before);
}

// ---- About --------------------------------------------------------------------

TEST_F(SettingsPages, AboutShowsTheVersionAndAnUpdateLink)
{
    writeDataFile("config.json", R"({"checkForUpdates": false})"); // no check at start
    DictationModel model(fakes.services());
    AboutSettingsModel page;
    page.setSession(&model);
    EXPECT_EQ(page.versionText(), "Version " + model.currentVersion());
    EXPECT_FALSE(page.updateAvailable());

    fakes.shell->latest = QStringLiteral("999.0");
    fakes.shell->gate.closed = true;
    page.checkNow();
    EXPECT_TRUE(page.updateChecking());
    page.checkNow(); // never a second check while one runs
    fakes.shell->gate.open();
    drainEvents();
    EXPECT_EQ(fakes.shell->feedChecks, 1);
    EXPECT_FALSE(page.updateChecking());
    EXPECT_EQ(page.updateText(), "Update available: v999.0");
    EXPECT_EQ(page.downloadUrl().path(), "/download");
    page.setBetaUpdates(true);
    EXPECT_EQ(page.downloadUrl().path(), "/download/beta");
    EXPECT_EQ(page.downloadUrl().scheme(), "https");

    page.setCheckForUpdates(true);
    EXPECT_TRUE(Config::decode(Config::raw()).checkForUpdates);

    writeDataFile("config.json", R"({"onboarded": true})");
    page.runSetupAgain();
    EXPECT_TRUE(model.showOnboarding());
}

// "Check now" says what it found when there is nothing to install (and
// says it to a screen reader too): this version is the newest, or why the
// check could not tell. A found update shows as the link instead.
TEST_F(SettingsPages, AboutSaysWhatACheckFound)
{
    using Problem = ReleaseFeedAnswer::Problem;
    const QString host = UpdateCheck::webHost();
    const struct {
        std::optional<QString> latest;
        Problem problem;
        QString said;
    } cases[] = {
        {QStringLiteral("0.0.1"), Problem::none, "You're up to date."},
        {std::nullopt, Problem::none, "You're up to date."},
        {std::nullopt, Problem::offline, "Couldn't check: no connection to " + host + "."},
        {std::nullopt, Problem::unreadable, "Couldn't check: " + host + " sent no version list Vocelle can read."},
        {QStringLiteral("999.0"), Problem::none, ""},
    };
    writeDataFile("config.json", R"({"checkForUpdates": false})");
    DictationModel model(fakes.services());
    AboutSettingsModel page;
    page.setSession(&model);
    EXPECT_EQ(page.checkResult(), ""); // nothing before a check
    for (const auto& c : cases) {
        fakes.shell->latest = c.latest;
        fakes.shell->feedProblem = c.problem;
        fakes.shell->gate.closed = true;
        page.checkNow();
        EXPECT_EQ(page.checkResult(), "") << "while checking";
        fakes.shell->gate.open();
        drainEvents();
        EXPECT_EQ(page.checkResult(), c.said);
        QObject* notice = A11yAnnounce::lastNotice();
        ASSERT_NE(notice, nullptr);
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(notice);
        ASSERT_NE(spoken, nullptr);
        EXPECT_EQ(spoken->text(QAccessible::Name), c.said.isEmpty() ? page.updateText() : c.said);
    }
}

// The page, the legal documents, the update check and the mail draft name
// the one web host and support address the build was configured with.
TEST_F(SettingsPages, AboutNamesTheBuildsHostAndAddress)
{
    const QString host = QUrl(QStringLiteral(VOCELLE_WEB_HOST)).host();
    const QString address = QStringLiteral(VOCELLE_SUPPORT_ADDRESS);
    ASSERT_FALSE(host.isEmpty());
    writeDataFile("config.json", R"({"checkForUpdates": false})");
    DictationModel model(fakes.services());
    AboutSettingsModel page;
    page.setSession(&model);
    EXPECT_EQ(page.downloadUrl(), UpdateCheck::downloadPage(false));
    EXPECT_EQ(page.downloadUrl().host(), host);
    page.setBetaUpdates(true);
    EXPECT_EQ(page.downloadUrl(), UpdateCheck::downloadPage(true));
    EXPECT_EQ(UpdateCheck::feedAddress().host(), host);
    EXPECT_EQ(page.checkCaption(), "About once a day, from " + host + ". Nothing you dictate is sent.");
    EXPECT_TRUE(page.checkExplanation().contains(" " + host + " ")) << page.checkExplanation().toStdString();
    EXPECT_TRUE(Legal::privacy().contains("list of versions from " + host + " "));
    EXPECT_TRUE(Legal::privacy().contains("The website " + host + " serves"));

    EXPECT_EQ(Diagnostics::mailURL(QStringLiteral("report")).value_or(QUrl()).path(), address);
    EXPECT_TRUE(Legal::privacy().trimmed().endsWith(address));
    EXPECT_TRUE(Legal::terms().trimmed().endsWith(address));
}

TEST(Legal, DocumentsAreBuiltOnceAndSayWhenTheAppGoesOnline)
{
    EXPECT_EQ(&Legal::privacy(), &Legal::privacy());
    EXPECT_TRUE(Legal::privacy().startsWith("VOCELLE — PRIVACY POLICY\nEffective: "));
    EXPECT_TRUE(Legal::terms().startsWith("VOCELLE — TERMS OF USE\nEffective: "));
    for (const char* section : {"WHAT THE APP COLLECTS", "HOW YOUR DICTATION IS PROCESSED", "MICROPHONE",
             "ACCESSIBILITY PERMISSION", "OUR WEBSITE", "THIRD PARTIES", "YOUR CONTROL", "CHILDREN", "CHANGES", "CONTACT"})
        EXPECT_TRUE(Legal::privacy().contains(QString("\n") + section + "\n")) << section;
    // Both reasons to go online are named: model downloads and the version check.
    EXPECT_TRUE(Legal::privacy().contains("Hugging Face"));
    EXPECT_TRUE(Legal::privacy().contains("list of versions"));
    for (int n = 1; n <= 10; ++n)
        EXPECT_TRUE(Legal::terms().contains(QString("\n%1. ").arg(n))) << n;
    EXPECT_TRUE(Legal::privacy().trimmed().endsWith(Legal::supportEmail()));
    EXPECT_TRUE(Legal::terms().trimmed().endsWith(Legal::supportEmail()));
}

} // namespace
