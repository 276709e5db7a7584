// The tray menu over a session object of fakes: its rows, their states and
// actions, and the 3-second list caches.
#include "app/DictationModel.h"
#include "app/HotKeyFormat.h"
#include "app/SessionFakes.h"
#include "shell/MenuBarView.h"
#include "shell/Tray.h"
#include "storage/Config.h"
#include "storage/History.h"
#include "vocabulary/TrainingLog.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

struct MenuFixture {
    FakeSession fakes;
    std::unique_ptr<DictationModel> model;
    double now = 50;
    int inputFetches = 0;
    int styleFetches = 0;
    std::vector<AudioInputDevice> devices {{1, QStringLiteral("usb-mic"), QStringLiteral("USB Microphone")},
                                           {2, QStringLiteral("builtin"), QStringLiteral("Built-in Audio")}};
    QList<CleanupStyles::Choice> styles {{QStringLiteral("raw"), QStringLiteral("Raw")},
                                         {QStringLiteral("polished-paragraph"), QStringLiteral("Polished paragraph")}};
    QStringList opened;
    std::unique_ptr<MenuBarView> view;
    QMenu menu;
    bool installed = false; // a newer program waits for a restart

    explicit MenuFixture(const QJsonObject& settings = {}, const QList<HistoryEntry>& history = {})
    {
        clearDataFolder();
        for (auto it = settings.begin(); it != settings.end(); ++it)
            Config::set(it.key(), it.value());
        if (!history.isEmpty())
            History::save(history);
        model = std::make_unique<DictationModel>(fakes.services());
        drainEvents();
        MenuBarView::Actions actions;
        actions.inputs = [this] {
            ++inputFetches;
            return devices;
        };
        actions.styles = [this] {
            ++styleFetches;
            return styles;
        };
        actions.monotonicSeconds = [this] { return now; };
        actions.openAskAI = [this] { opened << QStringLiteral("ask"); };
        actions.openBrainstorm = [this] { opened << QStringLiteral("brainstorm"); };
        actions.openMain = [this] { opened << QStringLiteral("main"); };
        actions.fixPermission = [this](PermissionProblem p) { opened << PermissionProblems::rawValue(p); };
        actions.openUpdate = [this] { opened << QStringLiteral("update"); };
        actions.updateInstalled = [this] { return installed; };
        actions.restart = [this] { opened << QStringLiteral("restart"); };
        actions.quit = [this] { opened << QStringLiteral("quit"); };
        view = std::make_unique<MenuBarView>(model.get(), actions);
        build();
    }

    void build() { view->build(menu); }

    static QStringList texts(const QMenu& m)
    {
        QStringList list;
        for (QAction* a : m.actions())
            list << (a->isSeparator() ? QStringLiteral("---") : a->text());
        return list;
    }
    QAction* row(const QString& prefix) const { return rowIn(menu, prefix); }
    static QAction* rowIn(const QMenu& m, const QString& prefix)
    {
        for (QAction* a : m.actions()) {
            if (!a->isSeparator() && a->text().startsWith(prefix))
                return a;
        }
        return nullptr;
    }
    QMenu* submenu(const QString& prefix) const
    {
        QAction* a = row(prefix);
        return a ? a->menu() : nullptr;
    }
    static QStringList checked(const QMenu& m)
    {
        QStringList list;
        for (QAction* a : m.actions()) {
            if (a->isChecked())
                list << a->text();
        }
        return list;
    }
};

// A row's label as the menu draws it: "&&" shows one "&", a lone "&" marks
// the next letter as the mnemonic and is not drawn.
QString shown(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            out += text[i];
        else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&'))
            out += text[++i];
    }
    return out;
}

QStringList shown(const QStringList& texts)
{
    QStringList out;
    for (const QString& t : texts)
        out << shown(t);
    return out;
}

} // namespace

TEST(MenuBarView, IdleMenuRowsInOrder)
{
    MenuFixture f(QJsonObject {{"onboarded", true}, {"checkForUpdates", false}, {"cleanupMode", "raw"},
                               {"translateLang", "German"}});
    const QStringList rows = MenuFixture::texts(f.menu);
    ASSERT_GE(rows.size(), 14);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("Dictate  ("))) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("Ask AI\u2026  (")));
    EXPECT_EQ(rows[2], QStringLiteral("Brainstorm\u2026"));
    EXPECT_EQ(rows[3], QStringLiteral("Translate \u2192 German"));
    EXPECT_EQ(rows[4], QStringLiteral("---"));
    EXPECT_EQ(rows[5], QStringLiteral("Copy last dictation"));
    EXPECT_EQ(rows[6], QStringLiteral("Paste last dictation"));
    EXPECT_EQ(rows[7], QStringLiteral("Microphone"));
    EXPECT_EQ(rows[8], QStringLiteral("Cleanup style: Raw"));
    EXPECT_EQ(rows[9], QStringLiteral("---"));
    EXPECT_EQ(rows[10], f.model->status());
    EXPECT_FALSE(f.menu.actions()[10]->isEnabled());
    EXPECT_EQ(rows.mid(11), (QStringList {QStringLiteral("Open Vocelle\u2026"), QStringLiteral("---"), QStringLiteral("Quit")}));
    // Nothing dictated yet: copy and paste are off.
    EXPECT_FALSE(f.row(QStringLiteral("Copy last"))->isEnabled());
    EXPECT_FALSE(f.row(QStringLiteral("Paste last"))->isEnabled());
    for (QAction* a : f.menu.actions())
        EXPECT_TRUE(a->shortcut().isEmpty());

    f.row(QStringLiteral("Brainstorm"))->trigger();
    f.row(QStringLiteral("Ask AI"))->trigger();
    f.row(QStringLiteral("Open Vocelle"))->trigger();
    f.row(QStringLiteral("Quit"))->trigger();
    EXPECT_EQ(f.opened, (QStringList {"brainstorm", "ask", "main", "quit"}));

    QAction* translate = f.row(QStringLiteral("Translate"));
    EXPECT_TRUE(translate->isCheckable());
    EXPECT_FALSE(translate->isChecked());
    translate->trigger();
    EXPECT_TRUE(f.model->config().translateEnabled);
}

// A shortcut the desktop does not hand over shows no keys that do nothing:
// its row says it is not heard.
TEST(MenuBarView, UnheardShortcutsSaySo)
{
    clearDataFolder();
    Config::set(QStringLiteral("checkForUpdates"), false);
    Config::set(QStringLiteral("styleHotKeyCode"), 1);
    Config::set(QStringLiteral("styleHotKeyModifiers"), 0x1100);
    FakeSession fakes;
    fakes.hotKeys->taken = {{49, 768}, {0, 768}, {1, 0x1100}}; // dictation, Ask and the style switch
    DictationModel model(fakes.services());
    drainEvents();
    MenuBarView view(&model, {});
    QMenu menu;
    view.build(menu);
    const QStringList rows = MenuFixture::texts(menu);
    EXPECT_EQ(rows[0], QStringLiteral("Dictate  (shortcut not heard)"));
    EXPECT_EQ(rows[1], QStringLiteral("Ask AI\u2026  (shortcut not heard)"));
    QMenu* style = MenuFixture::rowIn(menu, QStringLiteral("Cleanup style"))->menu();
    EXPECT_TRUE(MenuFixture::texts(*style).contains(QStringLiteral("Switch to previous  (shortcut not heard)")));

    // Heard again once it has keys the desktop hands over.
    fakes.hotKeys->taken.clear();
    model.setAskHotKey(0, 768);
    view.build(menu);
    EXPECT_EQ(MenuFixture::texts(menu)[1], QStringLiteral("Ask AI\u2026  (") + HotKeyFormat::string(0, 768) + ")");
}

// A left click on the tray icon brings the main window forward; the menu
// is the right click's.
TEST(MenuBarView, LeftClickOnTheTrayIconOpensTheMainWindow)
{
    clearDataFolder();
    FakeSession fakes;
    DictationModel model(fakes.services());
    QStringList opened;
    MenuBarView::Actions actions;
    actions.openMain = [&] { opened << QStringLiteral("main"); };
    Tray tray(&model, actions);
    Q_EMIT tray.icon().activated(QSystemTrayIcon::Context);
    EXPECT_TRUE(opened.isEmpty());
    Q_EMIT tray.icon().activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(opened, QStringList {"main"});
}

TEST(MenuBarView, RecordingAndLastDictation)
{
    MenuFixture f(QJsonObject {{"onboarded", true}, {"checkForUpdates", false}},
                  {{QStringLiteral("h1"), 1.7e12, QStringLiteral("raw"), QStringLiteral("Hello there."), 2, 1000, 100,
                    900, QStringLiteral("app")}});
    EXPECT_TRUE(f.row(QStringLiteral("Copy last"))->isEnabled());
    EXPECT_TRUE(f.row(QStringLiteral("Paste last"))->isEnabled());

    f.fakes.hotKeys->press(1);
    drainEvents();
    ASSERT_TRUE(f.model->isRecording());
    f.build();
    EXPECT_EQ(f.menu.actions()[0]->text(), QStringLiteral("Stop dictating"));
    EXPECT_TRUE(f.row(QStringLiteral("Copy last"))->isEnabled());
    EXPECT_FALSE(f.row(QStringLiteral("Paste last"))->isEnabled());
}

// Until the first-run setup is done, the tray does not offer to dictate or
// to open the assistant windows; the rest of the menu works.
TEST(MenuBarView, FirstRunHoldsBackDictationAndTheAssistants)
{
    MenuFixture f(QJsonObject {{"checkForUpdates", false}});
    ASSERT_TRUE(f.model->showOnboarding());
    const QList<QAction*> rows = f.menu.actions();
    for (int i : {0, 1, 2})
        EXPECT_FALSE(rows[i]->isEnabled()) << rows[i]->text().toStdString();
    EXPECT_TRUE(f.row(QStringLiteral("Translate"))->isEnabled());
    EXPECT_TRUE(f.row(QStringLiteral("Open Vocelle"))->isEnabled());

    f.model->finishOnboarding();
    f.build();
    for (int i : {0, 1, 2})
        EXPECT_TRUE(f.menu.actions()[i]->isEnabled()) << f.menu.actions()[i]->text().toStdString();
}

TEST(MenuBarView, MicrophoneRows)
{
    const struct {
        const char* chosen;
        QStringList rows;
        QStringList checked;
    } cases[] = {
        {"", {"System default", "USB Microphone", "Built-in Audio"}, {"System default"}},
        {"builtin", {"System default", "USB Microphone", "Built-in Audio"}, {"Built-in Audio"}},
        {"unplugged", {"System default", "USB Microphone", "Built-in Audio", "Selected device (unavailable)"},
         {"Selected device (unavailable)"}},
    };
    for (const auto& c : cases) {
        MenuFixture f(QJsonObject {{"checkForUpdates", false}, {"inputDeviceUID", c.chosen}});
        QMenu* mic = f.submenu(QStringLiteral("Microphone"));
        ASSERT_TRUE(mic);
        EXPECT_EQ(MenuFixture::texts(*mic), c.rows) << c.chosen;
        EXPECT_EQ(MenuFixture::checked(*mic), c.checked) << c.chosen;
    }
    MenuFixture f(QJsonObject {{"checkForUpdates", false}});
    MenuFixture::rowIn(*f.submenu(QStringLiteral("Microphone")), QStringLiteral("Built-in"))->trigger();
    EXPECT_EQ(f.model->config().inputDeviceUID, QStringLiteral("builtin"));
}

TEST(MenuBarView, StyleSubmenu)
{
    const struct {
        const char* mode;
        int styleKey;
        bool perApp;
        QString title;
        QStringList rows;
    } cases[] = {
        {"raw", -1, false, "Cleanup style: Raw", {"Raw", "Polished paragraph"}},
        {"custom:gone", -1, false, "Cleanup style: Custom (deleted)", {"Raw", "Polished paragraph"}},
        {"raw", 12, true, "Cleanup style: Raw",
         {"Raw", "Polished paragraph", "---", "Switch to previous  (", "---", "Apps with their own rule keep it"}},
    };
    for (const auto& c : cases) {
        MenuFixture f(QJsonObject {{"checkForUpdates", false}, {"cleanupMode", c.mode}, {"styleHotKeyCode", c.styleKey},
                                   {"styleHotKeyModifiers", 256}, {"perAppStyles", c.perApp}});
        QMenu* style = f.submenu(QStringLiteral("Cleanup style: "));
        ASSERT_TRUE(style) << c.mode;
        EXPECT_EQ(f.row(QStringLiteral("Cleanup style: "))->text(), c.title);
        QStringList rows = MenuFixture::texts(*style);
        for (QString& r : rows) {
            if (r.startsWith(QStringLiteral("Switch to previous  (")))
                r = QStringLiteral("Switch to previous  (");
        }
        EXPECT_EQ(rows, c.rows) << c.mode;
        EXPECT_EQ(MenuFixture::checked(*style).size(), QString::fromLatin1(c.mode) == QStringLiteral("raw") ? 1 : 0);
    }
    MenuFixture f(QJsonObject {{"checkForUpdates", false}, {"cleanupMode", "raw"}});
    MenuFixture::rowIn(*f.submenu(QStringLiteral("Cleanup style")), QStringLiteral("Polished"))->trigger();
    EXPECT_EQ(f.model->config().cleanupMode, QStringLiteral("polished-paragraph"));
}

TEST(MenuBarView, WarningsAndUpdateRow)
{
    MenuFixture f(QJsonObject {{"onboarded", true}, {"checkForUpdates", true}});
    f.fakes.shell->latest = QStringLiteral("9.0");
    f.model->checkForUpdatesNow();
    f.fakes.insertion->trusted = false;
    f.fakes.insertion->holder = QStringLiteral("KeePassXC");
    f.model->refreshPermissions();
    f.model->update(QStringLiteral("pasteLastHotKeyCode"), QVariant(9)); // makes the secure-input watch apply
    f.model->update(QStringLiteral("pasteLastHotKeyModifiers"), QVariant(256));
    f.model->refreshSecureInput();
    drainEvents();
    f.build();
    QAction* fix = f.row(QStringLiteral("\u26A0\uFE0E Vocelle can\u2019t paste into other apps \u2014 fix\u2026"));
    ASSERT_TRUE(fix);
    fix->trigger();
    EXPECT_EQ(f.opened.value(0), QStringLiteral("accessibility"));
    if (f.model->secureInputHolder()) {
        QAction* blocked = f.row(QStringLiteral("\u26A0\uFE0E Shortcuts blocked by KeePassXC \u2014 details\u2026"));
        ASSERT_TRUE(blocked);
    }
    EXPECT_TRUE(f.row(QStringLiteral("Paste last dictation  (")));
    QAction* update = f.row(QStringLiteral("Update available: v9.0\u2026"));
    ASSERT_TRUE(update);
    update->trigger();
    EXPECT_EQ(f.opened.value(1), QStringLiteral("update"));

    // Once a newer Vocelle is installed, the row restarts into it instead.
    f.installed = true;
    f.build();
    EXPECT_FALSE(f.row(QStringLiteral("Update available")));
    const QStringList rows = MenuFixture::texts(f.menu);
    const qsizetype restartAt = rows.indexOf(QStringLiteral("Restart to finish updating"));
    ASSERT_GE(restartAt, 0);
    EXPECT_EQ(rows.value(restartAt - 1), QStringLiteral("Open Vocelle…"));
    f.row(QStringLiteral("Restart to finish updating"))->trigger();
    EXPECT_EQ(f.opened.value(2), QStringLiteral("restart"));
}

// A dictation the data folder did not take is said in the menu until it is
// saved; the row opens the home screen, which says more.
TEST(MenuBarView, DictationsWaitingToBeSavedAreSaid)
{
    MenuFixture f(QJsonObject {{"onboarded", true}, {"logTraining", true}});
    ASSERT_TRUE(QDir().mkpath(TrainingLog::logPath())); // a training log that takes no record
    f.fakes.vocabulary->onDisk = true;
    f.model->beginRecording();
    drainEvents();
    f.model->setStopReason(QStringLiteral("toggle"));
    f.model->endAndProcess();
    drainEvents();
    f.build();
    QAction* waiting = f.row(QStringLiteral("\u26A0\uFE0E 1 dictation waits to be saved"));
    ASSERT_TRUE(waiting);
    waiting->trigger();
    EXPECT_EQ(f.opened, QStringList {"main"});
    EXPECT_EQ(f.model->pendingTab(), Tab::home);
    QDir(TrainingLog::logPath()).removeRecursively();
}

TEST(MenuBarView, AmpersandsInNamesAreShownAsTyped)
{
    // Alt alone on the Dictate key makes the Secure Input holder count.
    MenuFixture f(QJsonObject {{"checkForUpdates", false}, {"translateLang", "Q&A"}, {"cleanupMode", "custom:rd"},
                               {"inputDeviceUID", "rd"}, {"macHotKeyModifiers", 0x800}});
    f.devices = {{1, QStringLiteral("rd"), QStringLiteral("R&D Mic")}};
    f.styles = {{QStringLiteral("custom:rd"), QStringLiteral("Notes & lists")}};
    f.fakes.insertion->holder = QStringLiteral("Tom & Co");
    f.model->refreshSecureInput();
    ASSERT_TRUE(f.model->secureInputHolder());
    f.now += 3;
    f.build();
    const QStringList rows = shown(MenuFixture::texts(f.menu));
    EXPECT_TRUE(rows.contains(QStringLiteral("Translate \u2192 Q&A"))) << rows.join(" | ").toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("Cleanup style: Notes & lists")));
    EXPECT_TRUE(rows.contains(QStringLiteral("\u26A0\uFE0E Shortcuts blocked by Tom & Co \u2014 details\u2026")));
    EXPECT_EQ(shown(MenuFixture::texts(*f.submenu(QStringLiteral("Microphone")))),
              QStringList({"System default", "R&D Mic"}));
    EXPECT_EQ(shown(MenuFixture::texts(*f.submenu(QStringLiteral("Cleanup style: "))).first()), "Notes & lists");
    EXPECT_EQ(MenuFixture::checked(*f.submenu(QStringLiteral("Microphone"))).size(), 1);
}

TEST(MenuBarView, ListsAreCachedForThreeSeconds)
{
    MenuFixture f(QJsonObject {{"checkForUpdates", false}});
    EXPECT_EQ(f.inputFetches, 1);
    EXPECT_EQ(f.styleFetches, 1);
    f.devices.push_back({3, QStringLiteral("headset"), QStringLiteral("Headset")});
    f.now += 2.5;
    f.build();
    EXPECT_EQ(f.inputFetches, 1);
    EXPECT_EQ(MenuFixture::texts(*f.submenu(QStringLiteral("Microphone"))).size(), 3);
    f.now += 0.5; // exactly 3 s: fetched anew
    f.build();
    EXPECT_EQ(f.inputFetches, 2);
    EXPECT_EQ(f.styleFetches, 2);
    EXPECT_EQ(MenuFixture::texts(*f.submenu(QStringLiteral("Microphone"))).size(), 4);
}

TEST(MenuBarView, TrayRebuildsWhenTheSessionChanges)
{
    clearDataFolder();
    Config::set(QStringLiteral("checkForUpdates"), false);
    Config::set(QStringLiteral("translateLang"), QStringLiteral("Spanish"));
    FakeSession fakes;
    DictationModel model(fakes.services());
    drainEvents();
    Tray tray(&model, MenuBarView::Actions {});
    EXPECT_TRUE(MenuFixture::texts(tray.menu()).contains(QStringLiteral("Translate \u2192 Spanish")));
    model.update(QStringLiteral("translateLang"), QVariant(QStringLiteral("French")));
    drainEvents();
    EXPECT_TRUE(MenuFixture::texts(tray.menu()).contains(QStringLiteral("Translate \u2192 French")));
    // Rebuilding leaves no submenus behind.
    for (int i = 0; i < 5; ++i) {
        Q_EMIT tray.menu().aboutToShow();
        drainEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(tray.menu().findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly).size(), 2);
}

// "Open Vocelle…" asks for a minimized main window back as it was: show()
// alone leaves it minimized where a window manager does not restore it on
// a raise or an activation request.
TEST(MenuBarView, OpeningTheMainWindowLeavesMinimized)
{
    for (const Qt::WindowStates before : {Qt::WindowStates(Qt::WindowMinimized),
                                          Qt::WindowStates(Qt::WindowMinimized | Qt::WindowMaximized)}) {
        QWindow window;
        window.resize(200, 100);
        window.show();
        drainEvents();
        window.setWindowStates(before);
        Tray::bringForward(&window);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.windowStates(), before & ~Qt::WindowMinimized);
    }
    Tray::bringForward(nullptr); // the window is gone: nothing happens
}

TEST(MenuBarView, WithoutATrayHostClosingMinimizes)
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "a tray host runs here";
    clearDataFolder();
    FakeSession fakes;
    DictationModel model(fakes.services());
    Tray tray(&model, MenuBarView::Actions {});
    ASSERT_FALSE(tray.hosted());
    QWindow window;
    window.resize(200, 100);
    window.show();
    tray.keepReachable(&window);
    window.close();
    drainEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowState(), Qt::WindowMinimized);
}
