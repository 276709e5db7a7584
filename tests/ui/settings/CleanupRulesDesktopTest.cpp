// Rules for apps on a real X server: a running client is offered under its
// application id, and the rule saved for it styles the next dictation into it.
#include "app/DictationModel.h"
#include "app/SessionFakes.h"
#include "llm/AppStyles.h"
#include "llm/CleanupStyles.h"
#include "platform/Desktop.h"
#include "platform/DesktopTarget.h"
#include "platform/DesktopTests.h"
#include "platform/WindowSystem.h"
#include "storage/Config.h"
#include "ui/settings/CleanupSettingsModel.h"

#include "platform/X11Connection.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <gtest/gtest.h>

namespace {

// The session's language model, reading the rules and styles from their
// files and remembering the style each cleanup ran with.
struct StoredRulesModel : CountingLanguageModel {
    QStringList modes;
    QStringList customs;
    QList<AppStyleRule> loadAppStyles() override
    {
        QList<AppStyleRule> out;
        for (const ::AppStyleRule& r : AppStyles::load())
            out.append({r.bundleID, r.appName, r.mode});
        return out;
    }
    ResolvedStyle resolve(const QString& mode, const QString& legacy) override
    {
        const auto [run, custom] = CleanupStyles::resolve(mode, legacy);
        return {run, custom};
    }
    QCoro::Task<CleanupOutcome> cleanup(QString mode, QString custom, QString, QString text, AppTone) override
    {
        modes.append(mode);
        customs.append(custom);
        co_return CleanupOutcome{text, false, QStringLiteral("edited"), std::nullopt};
    }
};

// A bare top-level window with a WM_CLASS and, optionally, an EWMH window
// type or state atom set before it is mapped.
class ProbeWindow {
public:
    ProbeWindow(const char* cls, const char* property = nullptr, const char* value = nullptr)
    {
        dpy_ = X11Connection::display();
        window_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 120, 80, 0, 0, 0);
        XClassHint hint{const_cast<char*>("probe"), const_cast<char*>(cls)};
        XSetClassHint(dpy_, window_, &hint);
        if (property) {
            const Atom atom = XInternAtom(dpy_, value, False);
            XChangeProperty(dpy_, window_, XInternAtom(dpy_, property, False), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&atom), 1);
        }
        XMapWindow(dpy_, window_);
        XFlush(dpy_);
    }
    ~ProbeWindow()
    {
        XDestroyWindow(dpy_, window_);
        XFlush(dpy_);
    }

private:
    Display* dpy_ = nullptr;
    Window window_ = 0;
};

bool listed(const QString& id, QString* name = nullptr)
{
    for (const RunningApp& a : Desktop::windowSystem().runningApps()) {
        if (a.appId == id) {
            if (name)
                *name = a.name;
            return true;
        }
    }
    return false;
}

bool offered(const CleanupSettingsModel& page, const QString& id)
{
    for (const QVariant& v : page.ruleCandidates()) {
        if (v.toMap().value(QStringLiteral("bundleID")).toString() == id)
            return true;
    }
    return false;
}

} // namespace

TEST(CleanupRulesDesktop, ARunningClientIsOfferedAndItsRuleStylesTheNextDictation)
{
    REQUIRE_DESKTOP();
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    DesktopTarget target;
    ASSERT_TRUE(target.startTextField());
    const RunningApp targetApp = target.app();
    ASSERT_FALSE(targetApp.appId.isEmpty());

    // Named from its desktop file; windows that stay off the taskbar are not listed.
    QTemporaryDir dataHome;
    const QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    QDir(dataHome.path()).mkpath(QStringLiteral("applications"));
    QFile desktopFile(dataHome.filePath(QStringLiteral("applications/vocelleprobe.desktop")));
    ASSERT_TRUE(desktopFile.open(QIODevice::WriteOnly));
    desktopFile.write("[Desktop Entry]\nType=Application\nName=Probe Writer\nName[xx]=Other\nExec=true\n");
    desktopFile.close();
    {
        ProbeWindow plain("VocelleProbe");
        ProbeWindow dock("VocelleDock", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK");
        ProbeWindow hidden("VocelleHidden", "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR");
        QString probeName;
        EXPECT_TRUE(spinUntil([&] { return listed(QStringLiteral("vocelleprobe"), &probeName); }, desktopPatienceMs));
        EXPECT_EQ(probeName, QStringLiteral("Probe Writer"));
        EXPECT_FALSE(listed(QStringLiteral("vocelledock")));
        EXPECT_FALSE(listed(QStringLiteral("vocellehidden")));
    }
    qputenv("XDG_DATA_HOME", oldDataHome);

    clearDataFolder();
    Config::set(QStringLiteral("cleanupMode"), QStringLiteral("polished-bullets"));
    Config::set(QStringLiteral("shortDictationMs"), 0);
    FakeSession fakes;
    auto llm = std::make_shared<StoredRulesModel>();
    fakes.llm = llm;
    DictationModel model(fakes.services());
    drainEvents();

    // The window manager's client list offers the program, once.
    CleanupSettingsModel page;
    page.setSession(&model);
    ASSERT_TRUE(spinUntil([&] { return offered(page, targetApp.appId); }, desktopPatienceMs))
        << "not offered: " << targetApp.appId.toStdString();
    int times = 0;
    QString name;
    for (const RunningApp& a : Desktop::windowSystem().runningApps()) {
        if (a.appId == targetApp.appId) {
            ++times;
            name = a.name;
        }
    }
    EXPECT_GE(times, 1);

    // The rule starts with the global style; the user picks a style of their own.
    page.addRule(targetApp.appId, name);
    EXPECT_EQ(AppStyles::load().value(0).mode, QStringLiteral("polished-bullets"));
    const QString styleId = CleanupStyles::add(QStringLiteral("Terse"), QStringLiteral("Answer in as few words as you can.")).first().id;
    page.setRuleMode(targetApp.appId, name, QStringLiteral("custom:") + styleId);
    ASSERT_EQ(AppStyles::load().size(), 1);
    EXPECT_EQ(AppStyles::load().first().bundleID, targetApp.appId);
    EXPECT_FALSE(offered(page, targetApp.appId));

    // A dictation into the focused program runs in its rule's style.
    target.focus();
    ASSERT_TRUE(spinUntil([&] {
        const auto front = Desktop::windowSystem().frontmostApp();
        return front && front->appId == targetApp.appId;
    }, desktopPatienceMs));
    fakes.desktop->front = Desktop::windowSystem().frontmostApp();
    model.beginRecording();
    drainEvents();
    fakes.clock += 2;
    model.setStopReason(QStringLiteral("toggle"));
    model.endAndProcess();
    ASSERT_TRUE(spinUntil([&] { return !llm->modes.isEmpty(); }, desktopPatienceMs));
    EXPECT_EQ(llm->modes.first(), QStringLiteral("polished-paragraph"));
    EXPECT_EQ(llm->customs.first(), QStringLiteral("Answer in as few words as you can."));

    // Without the rule, the global style comes back.
    page.removeRule(targetApp.appId);
    spinUntil([&] { return !model.busy(); }, desktopPatienceMs);
    model.beginRecording();
    drainEvents();
    fakes.clock += 2;
    model.endAndProcess();
    ASSERT_TRUE(spinUntil([&] { return llm->modes.size() == 2; }, desktopPatienceMs));
    EXPECT_EQ(llm->modes.last(), QStringLiteral("polished-bullets"));
    EXPECT_EQ(llm->customs.last(), QString());
}
