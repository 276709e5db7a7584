// Per-application style rules in app-styles.json.
#include "llm/AppStyles.h"

#include "app/SessionFakes.h"

#include <gtest/gtest.h>

namespace {

class AppStylesStore : public ::testing::Test {
protected:
    void SetUp() override { clearDataFolder(); }
    void TearDown() override { clearDataFolder(); }
};

} // namespace

TEST_F(AppStylesStore, SetUpdatesOneRulePerLowerCasedId)
{
    auto rules = AppStyles::set(QStringLiteral("Org.Mozilla.Thunderbird"), QStringLiteral(" Thunderbird "),
                                QStringLiteral("email"));
    ASSERT_EQ(rules.size(), 1);
    EXPECT_EQ(rules[0], (AppStyleRule{QStringLiteral("org.mozilla.thunderbird"), QStringLiteral("Thunderbird"),
                                      QStringLiteral("email")}));
    rules = AppStyles::set(QStringLiteral("org.mozilla.thunderbird"), QStringLiteral("  "), QStringLiteral("custom:AB"));
    ASSERT_EQ(rules.size(), 1);
    EXPECT_EQ(rules[0].appName, QStringLiteral("Thunderbird"));
    EXPECT_EQ(rules[0].mode, QStringLiteral("custom:AB"));
    EXPECT_EQ(AppStyles::set(QStringLiteral("org.mozilla.thunderbird"), QString(), QString()), rules);   // empty mode
    EXPECT_EQ(AppStyles::set(QString(), QStringLiteral("X"), QStringLiteral("chat")), rules);           // empty id

    rules = AppStyles::set(QStringLiteral("Slack"), QString(), QStringLiteral("chat"));
    EXPECT_EQ(rules[1], (AppStyleRule{QStringLiteral("slack"), QStringLiteral("slack"), QStringLiteral("chat")}));
    EXPECT_EQ(AppStyles::load(), rules);

    EXPECT_EQ(AppStyles::mode(QStringLiteral("SLACK"), rules), QStringLiteral("chat"));
    EXPECT_FALSE(AppStyles::mode(std::nullopt, rules));
    EXPECT_FALSE(AppStyles::mode(QString(), rules));
    EXPECT_FALSE(AppStyles::mode(QStringLiteral("org.gnome.geary"), rules));

    rules = AppStyles::remove(QStringLiteral("ORG.MOZILLA.THUNDERBIRD"));
    ASSERT_EQ(rules.size(), 1);
    EXPECT_EQ(rules[0].bundleID, QStringLiteral("slack"));
    EXPECT_EQ(AppStyles::load(), rules);
}

TEST_F(AppStylesStore, LoadDropsMalformedRulesAndKeepsAnUnreadableFile)
{
    writeDataFile(QStringLiteral("app-styles.json"), R"([
        {"bundleID": "Org.KDE.KMail2", "mode": "email"},
        {"bundleID": "discord", "appName": 7, "mode": "chat"},
        {"bundleID": "geary", "appName": "Geary", "mode": ""},
        {"bundleID": "", "appName": "None", "mode": "raw"},
        {"appName": "No id", "mode": "raw"}
    ])");
    const auto rules = AppStyles::load();
    ASSERT_EQ(rules.size(), 2);
    EXPECT_EQ(rules[0], (AppStyleRule{QStringLiteral("org.kde.kmail2"), QStringLiteral("org.kde.kmail2"),
                                      QStringLiteral("email")}));
    EXPECT_EQ(rules[1].appName, QStringLiteral("discord"));

    writeDataFile(QStringLiteral("app-styles.json"), "{\"not\": \"a list\"}");
    EXPECT_TRUE(AppStyles::load().isEmpty());
    EXPECT_EQ(movedAside(QStringLiteral("app-styles.json")).size(), 1);
}
