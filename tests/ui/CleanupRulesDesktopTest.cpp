// Rules for apps on a real X server: a running client is offered under its
// application id, and the rule saved for it styles the next dictation into it.
#include "app/DictationModel.h"
#include "app/SessionFakes.h"
#include "llm/AppStyles.h"
#include "platform/Desktop.h"
#include "platform/DesktopTarget.h"
#include "platform/DesktopTests.h"
#include "platform/WindowSystem.h"
#include "storage/Config.h"
#include "ui/CleanupSettingsModel.h"

#include <gtest/gtest.h>

namespace {

// The session's language model, reading the rules from their file and
// remembering the style each cleanup ran with.
struct StoredRulesModel : CountingLanguageModel {
    QStringList modes;
    QList<AppTone> tones;
    QList<AppStyleRule> loadAppStyles() override
    {
        QList<AppStyleRule> out;
        for (const ::AppStyleRule& r : AppStyles::load())
            out.append({r.bundleID, r.appName, r.mode});
        return out;
    }
    QCoro::Task<CleanupOutcome> cleanup(QString mode, QString, QString, QString text, AppTone tone) override
    {
        modes.append(mode);
        tones.append(tone);
        co_return CleanupOutcome{text, false, QStringLiteral("edited"), std::nullopt};
    }
};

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
    ASSERT_TRUE(spinUntil([&] { return offered(page, targetApp.appId); }, 5000))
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

    page.addRule(targetApp.appId, name);
    page.setRuleMode(targetApp.appId, name, QStringLiteral("one-line"));
    ASSERT_EQ(AppStyles::load().size(), 1);
    EXPECT_EQ(AppStyles::load().first().bundleID, targetApp.appId);
    EXPECT_FALSE(offered(page, targetApp.appId));

    // A dictation into the focused program runs in its rule's style.
    target.focus();
    ASSERT_TRUE(spinUntil([&] {
        const auto front = Desktop::windowSystem().frontmostApp();
        return front && front->appId == targetApp.appId;
    }, 3000));
    fakes.desktop->front = Desktop::windowSystem().frontmostApp();
    model.beginRecording();
    drainEvents();
    fakes.clock += 2;
    model.setStopReason(QStringLiteral("toggle"));
    model.endAndProcess();
    ASSERT_TRUE(spinUntil([&] { return !llm->modes.isEmpty(); }, 3000));
    EXPECT_EQ(llm->modes.first(), QStringLiteral("one-line"));

    // Without the rule, the global style comes back.
    page.removeRule(targetApp.appId);
    spinUntil([&] { return !model.busy(); }, 3000);
    model.beginRecording();
    drainEvents();
    fakes.clock += 2;
    model.endAndProcess();
    ASSERT_TRUE(spinUntil([&] { return llm->modes.size() == 2; }, 3000));
    EXPECT_EQ(llm->modes.last(), QStringLiteral("polished-bullets"));
}
