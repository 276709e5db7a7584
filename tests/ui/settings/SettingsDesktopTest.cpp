// The settings pages in a real X session: the shortcut recorder hears keys
// typed through XTest while the session's own grabs step aside and gives
// them back when another window takes the keyboard, the
// microphone picker sees a new PulseAudio source, "Copy diagnostics" fills
// the clipboard, and the legal sheet closes on Escape and before quitting.
#include "app/AppDelegate.h"
#include "assistant/BrainstormDraft.h"
#include "app/DictationModel.h"
#include "app/SessionFakes.h"
#include "platform/X11HotKeyService.h"
#include "storage/Config.h"
#include "ui/theme/BundledFonts.h"
#include "ui/DictationModelSingleton.h"
#include "ui/settings/GeneralSettingsModel.h"
#include "ui/QmlModule.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJSEngine>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

Q_IMPORT_QML_PLUGIN(VocellePlugin)

namespace {

bool pumpUntil(const std::function<bool()>& done, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done())
            return true;
        QThread::msleep(10);
    }
    return done();
}

void pump(int ms)
{
    pumpUntil([] { return false; }, ms);
}

// Key strokes through XTest on a connection of its own.
class Keyboard {
public:
    Keyboard() : display_(XOpenDisplay(nullptr)) {}
    ~Keyboard()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    void chord(std::initializer_list<KeySym> modifiers, KeySym key)
    {
        for (KeySym m : modifiers)
            send(m, true);
        send(key, true);
        send(key, false);
        for (KeySym m : modifiers)
            send(m, false);
        XSync(display_, False);
    }

private:
    void send(KeySym sym, bool down)
    {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, sym), down ? True : False, CurrentTime);
        XFlush(display_);
    }
    Display* display_;
};

QObject* findNamed(QObject* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    if (auto* item = qobject_cast<QQuickItem*>(root)) {
        for (QQuickItem* child : item->childItems()) {
            if (QObject* found = findNamed(child, name))
                return found;
        }
    }
    for (QObject* child : root->children()) {
        if (QObject* found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

QQuickWindow* windowNamed(const QString& name)
{
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        if (w->objectName() == name && w->isVisible())
            return qobject_cast<QQuickWindow*>(w);
    }
    return nullptr;
}

class SettingsDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X server (DISPLAY is not set)";
        clearDataFolder();
        writeDataFile("config.json", R"({"onboarded": true, "checkForUpdates": false})");
        DictationServices services = fakes.services();
        hotKeys = std::make_shared<X11HotKeyService>();
        services.hotKeys = hotKeys;
        model = std::make_unique<DictationModel>(std::move(services));
        DictationModelSingleton::provide(model.get());
        BundledFonts::registerAll();
    }
    void TearDown() override
    {
        engine.reset();
        model.reset();
        DictationModelSingleton::provide(nullptr);
        clearDataFolder();
    }
    // Shows the main window on `tab` and returns it, focused.
    QQuickWindow* open(int tab)
    {
        engine = std::make_unique<QQmlApplicationEngine>();
        QmlModule::prepare(*engine);
        engine->setInitialProperties({{QStringLiteral("tab"), tab}});
        engine->load(QmlModule::mainWindow());
        auto* w = engine->rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        if (!w)
            return nullptr;
        w->show();
        w->requestActivate();
        pumpUntil([w] { return w->isExposed() && w->isActive(); });
        return w;
    }
    QObject* field(QQuickWindow* w, const char* name) { return findNamed(w->contentItem(), QLatin1String(name)); }
    void startRecording(QObject* f)
    {
        QMetaObject::invokeMethod(f, "start");
        pumpUntil([f] { return f->property("capturing").toBool() && qobject_cast<QQuickItem*>(f)->hasActiveFocus(); });
        pump(100); // the grabs are gone once the X server has the request
    }

    FakeSession fakes;
    std::shared_ptr<X11HotKeyService> hotKeys;
    std::unique_ptr<DictationModel> model;
    std::unique_ptr<QQmlApplicationEngine> engine;
    Keyboard keys;
};

TEST_F(SettingsDesktop, RecordedChordIsStoredAndItsGrabWorks)
{
    QQuickWindow* w = open(int(Tab::general));
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->isActive());
    QObject* dictate = field(w, "dictateField");
    ASSERT_TRUE(dictate);

    // Ctrl+Super+D becomes the Dictate shortcut.
    startRecording(dictate);
    EXPECT_TRUE(hotKeys->suspended());
    keys.chord({XK_Control_L, XK_Super_L}, XK_d);
    ASSERT_TRUE(pumpUntil([dictate] { return !dictate->property("capturing").toBool(); }));
    EXPECT_FALSE(hotKeys->suspended());
    const QJsonObject raw = Config::raw();
    EXPECT_EQ(raw.value("macHotKeyCode").toInt(), 2);
    EXPECT_EQ(raw.value("macHotKeyModifiers").toInt(), 0x1100);
    EXPECT_EQ(dictate->property("text").toString(), "Ctrl+Super+D");

    // The new chord starts a dictation from anywhere.
    keys.chord({XK_Control_L, XK_Super_L}, XK_d);
    EXPECT_TRUE(pumpUntil([this] { return model->session() == DictationModel::SessionKind::dictation; }));
    model->cancel();
}

TEST_F(SettingsDesktop, CurrentShortcutIsRecordedNotActedOnAndDuplicatesAreRefused)
{
    QQuickWindow* w = open(int(Tab::general));
    ASSERT_TRUE(w);
    QObject* ask = field(w, "askField");
    ASSERT_TRUE(ask);

    // ⇧⌘Space is Dictate's: pressed while Ask AI records, it starts nothing
    // and is refused for Ask AI.
    startRecording(ask);
    keys.chord({XK_Shift_L, XK_Super_L}, XK_space);
    ASSERT_TRUE(pumpUntil([ask] { return !ask->property("capturing").toBool(); }));
    pump(200);
    EXPECT_EQ(model->session(), DictationModel::SessionKind::idle);
    EXPECT_EQ(Config::decode(Config::raw()).askHotKeyCode, 0);
    QObject* refusal = field(w, "refusalNote");
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(refusal->property("visible").toBool());
    EXPECT_TRUE(refusal->property("text").toString().contains("Dictate"));

    // Escape cancels; the shortcut stays.
    QObject* translate = field(w, "translateField");
    startRecording(translate);
    keys.chord({}, XK_Escape);
    ASSERT_TRUE(pumpUntil([translate] { return !translate->property("capturing").toBool(); }));
    EXPECT_EQ(Config::decode(Config::raw()).translateHotKeyCode, 17);
    EXPECT_FALSE(hotKeys->suspended());

    // And the grabs are back: the Dictate chord starts a dictation again.
    keys.chord({XK_Shift_L, XK_Super_L}, XK_space);
    EXPECT_TRUE(pumpUntil([this] { return model->session() == DictationModel::SessionKind::dictation; }));
    model->cancel();
}

// Another window taking the keyboard ends the recording: the shortcuts work
// again everywhere.
TEST_F(SettingsDesktop, AnotherWindowTakingTheKeyboardEndsRecording)
{
    QQuickWindow* w = open(int(Tab::general));
    ASSERT_TRUE(w);
    QObject* dictate = field(w, "dictateField");
    ASSERT_TRUE(dictate);
    startRecording(dictate);
    ASSERT_TRUE(hotKeys->suspended());
    QWindow other;
    other.resize(200, 100);
    other.show();
    other.requestActivate();
    ASSERT_TRUE(pumpUntil([&] { return other.isActive(); }));
    EXPECT_TRUE(pumpUntil([dictate] { return !dictate->property("capturing").toBool(); }));
    EXPECT_FALSE(hotKeys->suspended());
    pump(100);
    keys.chord({XK_Shift_L, XK_Super_L}, XK_space);
    EXPECT_TRUE(pumpUntil([this] { return model->session() == DictationModel::SessionKind::dictation; }));
    model->cancel();
}

TEST_F(SettingsDesktop, NewPulseSourceShowsInThePicker)
{
    GeneralSettingsModel page;
    page.setSession(model.get());
    page.loadMics();
    const auto has = [&page](const QString& uid) { return page.micOptions()->indexOfValue(uid) >= 0; };
    const QString name = QStringLiteral("vocelle_settings_src");
    ASSERT_FALSE(has(name));
    QProcess load;
    load.start(QStringLiteral("pactl"), {QStringLiteral("load-module"), QStringLiteral("module-null-source"),
                                         QStringLiteral("source_name=") + name});
    ASSERT_TRUE(load.waitForFinished(5000));
    const QString module = QString::fromUtf8(load.readAllStandardOutput()).trimmed();
    ASSERT_FALSE(module.isEmpty()) << qPrintable(QString::fromUtf8(load.readAllStandardError()));
    EXPECT_TRUE(pumpUntil([&] {
        page.refreshTick();
        return has(name);
    }));
    QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module});
    EXPECT_TRUE(pumpUntil([&] {
        page.refreshTick();
        return !has(name);
    }));
}

TEST_F(SettingsDesktop, CopyDiagnosticsAndTheLegalSheet)
{
    QQuickWindow* w = open(int(Tab::about));
    ASSERT_TRUE(w);
    QObject* page = engine->rootObjects().first()->findChild<QObject*>(QStringLiteral("detail"));
    ASSERT_TRUE(page);
    QObject* about = page->property("item").value<QObject*>();
    ASSERT_TRUE(about);

    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    QObject* copy = field(w, "copyDiagnostics");
    ASSERT_TRUE(copy);
    ASSERT_TRUE(QMetaObject::invokeMethod(about, "copyDiagnostics"));
    QQmlComponent reader(engine.get());
    reader.setData("import QtQml\nimport Vocelle\nQtObject { property string report: Diagnostics.report() }", QUrl());
    std::unique_ptr<QObject> read(reader.create());
    ASSERT_TRUE(read) << qPrintable(reader.errorString());
    const QString report = read->property("report").toString();
    ASSERT_FALSE(report.isEmpty());
    // The report is gathered afresh for each copy, and its time stamp and
    // some facts (memory, audio sources) move between two reads: its title
    // and the lines about the application do not.
    const QString title = report.section(u'\n', 0, 0).section(QStringLiteral(" \u2014 "), 0, 0);
    const QString app = report.section(u'\n', 2, 3);
    EXPECT_TRUE(pumpUntil([&] {
        const QString copied = QGuiApplication::clipboard()->text();
        return copied.startsWith(title) && copied.contains(app);
    }))
        << QGuiApplication::clipboard()->text().left(300).toStdString() << "\n---\n" << report.left(300).toStdString();
    EXPECT_EQ(copy->property("text").toString(), "Copied \u2713");

    // Escape closes the sheet like "Done".
    about->setProperty("legalDoc", QStringLiteral("Privacy Policy"));
    ASSERT_TRUE(pumpUntil([] { return windowNamed("legalSheet") && windowNamed("legalSheet")->isActive(); }));
    EXPECT_EQ(windowNamed("legalSheet")->title(), "Privacy Policy");
    windowNamed("legalSheet")->requestActivate();
    ASSERT_TRUE(pumpUntil([] { return QGuiApplication::focusWindow() == windowNamed("legalSheet"); }));
    keys.chord({}, XK_Escape);
    EXPECT_TRUE(pumpUntil([] { return !windowNamed("legalSheet"); }));
    EXPECT_EQ(about->property("legalDoc").toString(), "");

    // Quitting asks open sheets to close first.
    about->setProperty("legalDoc", QStringLiteral("Terms of Use"));
    ASSERT_TRUE(pumpUntil([] { return windowNamed("legalSheet") != nullptr; }));
    EXPECT_EQ(windowNamed("legalSheet")->title(), "Terms of Use");
    AppDelegate::endSheets();
    EXPECT_TRUE(pumpUntil([] { return !windowNamed("legalSheet"); }));
    EXPECT_EQ(about->property("legalDoc").toString(), "");
}

} // namespace

// The Privacy page lists what Vocelle keeps: Brainstorm's text too, named by
// the file it is really kept in.
TEST_F(SettingsDesktop, PrivacyNamesWhereBrainstormsTextIsKept)
{
    QQuickWindow* w = open(int(Tab::privacy));
    ASSERT_TRUE(w);
    QObject* row = field(w, "brainstormText");
    ASSERT_TRUE(row);
    EXPECT_TRUE(qobject_cast<QQuickItem*>(row)->isVisible());
    const QString caption = row->property("caption").toString();
    EXPECT_TRUE(caption.contains(QStringLiteral("/.vocelle/") + QFileInfo(BrainstormDraft::path()).fileName()))
        << caption.toStdString();
}
