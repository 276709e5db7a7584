// Custom styles in styles.json, mode resolution and the legacy-prompt move.
#include "llm/CleanupStyles.h"

#include "storage/Config.h"
#include "app/SessionFakes.h"

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

class CleanupStylesStore : public ::testing::Test {
protected:
    void SetUp() override { clearDataFolder(); }
    void TearDown() override { clearDataFolder(); }
};

} // namespace

TEST_F(CleanupStylesStore, AddUpdateRemoveRoundTrip)
{
    EXPECT_TRUE(CleanupStyles::load().isEmpty());
    EXPECT_TRUE(CleanupStyles::add(QStringLiteral("  \n "), QStringLiteral("ignored")).isEmpty());
    EXPECT_FALSE(QFile::exists(CleanupStyles::path()));

    auto styles = CleanupStyles::add(QStringLiteral("  Terse  "), QStringLiteral("  Be brief.  "));
    ASSERT_EQ(styles.size(), 1);
    const QString id = styles[0].id;
    EXPECT_EQ(id, id.toUpper());
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(styles[0].name, QStringLiteral("Terse"));
    EXPECT_EQ(styles[0].prompt, QStringLiteral("  Be brief.  "));
    EXPECT_EQ(CleanupStyles::load(), styles);

    CleanupStyles::add(QStringLiteral("Formal"), QString());
    EXPECT_EQ(CleanupStyles::update(id, QStringLiteral(" "), QStringLiteral("changed"))[0].prompt,
              QStringLiteral("  Be brief.  "));   // a blank name changes nothing
    styles = CleanupStyles::update(id, QStringLiteral("Short"), QStringLiteral("Shorter."));
    EXPECT_EQ(styles[0], (CleanupStyle{id, QStringLiteral("Short"), QStringLiteral("Shorter.")}));
    EXPECT_EQ(CleanupStyles::style(id), styles[0]);
    EXPECT_EQ(CleanupStyles::update(QStringLiteral("nope"), QStringLiteral("X"), QString()), styles);

    styles = CleanupStyles::remove(id);
    ASSERT_EQ(styles.size(), 1);
    EXPECT_EQ(styles[0].name, QStringLiteral("Formal"));
    EXPECT_FALSE(CleanupStyles::style(id));
}

TEST_F(CleanupStylesStore, LoadDropsMalformedEntriesAndMovesAnUnreadableFileAside)
{
    writeDataFile(QStringLiteral("styles.json"), R"([
        {"id": "A", "name": "Empty prompt", "prompt": ""},
        {"id": "B", "name": "   ", "prompt": "x"},
        {"id": "", "name": "No id", "prompt": "x"},
        {"id": "C", "name": "Numeric", "prompt": 3},
        "not an object",
        {"id": "D", "name": " Kept ", "prompt": "p", "extra": true}
    ])");
    const auto styles = CleanupStyles::load();
    ASSERT_EQ(styles.size(), 2);
    EXPECT_EQ(styles[0], (CleanupStyle{QStringLiteral("A"), QStringLiteral("Empty prompt"), QString()}));
    EXPECT_EQ(styles[1], (CleanupStyle{QStringLiteral("D"), QStringLiteral("Kept"), QStringLiteral("p")}));

    writeDataFile(QStringLiteral("styles.json"), "[{\"id\": ");
    EXPECT_TRUE(CleanupStyles::load().isEmpty());
    EXPECT_EQ(movedAside(QStringLiteral("styles.json")).size(), 1);
    CleanupStyles::add(QStringLiteral("New"), QString());
    EXPECT_EQ(CleanupStyles::load().size(), 1);
    EXPECT_EQ(movedAside(QStringLiteral("styles.json")).size(), 1);
}

TEST_F(CleanupStylesStore, ResolveDisplayAndPickable)
{
    const QString id = CleanupStyles::add(QStringLiteral("Mine"), QStringLiteral("Rhyme it."))[0].id;
    const QString custom = QStringLiteral("custom:") + id;
    using Pair = std::pair<QString, QString>;
    const QString legacy = QStringLiteral("old instructions");
    EXPECT_EQ(CleanupStyles::resolve(custom, legacy), (Pair{QStringLiteral("polished-paragraph"), QStringLiteral("Rhyme it.")}));
    EXPECT_EQ(CleanupStyles::resolve(QStringLiteral("custom:GONE"), legacy), (Pair{QStringLiteral("polished-bullets"), QString()}));
    for (const char* layout : {"email", "chat", "one-line"})
        EXPECT_EQ(CleanupStyles::resolve(QString::fromLatin1(layout), legacy), (Pair{QStringLiteral("polished-paragraph"), QString()}));
    EXPECT_EQ(CleanupStyles::resolve(QStringLiteral("time-entry"), legacy), (Pair{QStringLiteral("time-entry"), QString()}));
    for (const char* mode : {"polished-bullets", "raw", "something-else"})
        EXPECT_EQ(CleanupStyles::resolve(QString::fromLatin1(mode), legacy), (Pair{QString::fromLatin1(mode), legacy}));

    EXPECT_EQ(CleanupStyles::displayName(custom), QStringLiteral("Mine"));
    EXPECT_EQ(CleanupStyles::displayName(QStringLiteral("custom:GONE")), QStringLiteral("Custom (deleted)"));
    EXPECT_EQ(CleanupStyles::displayName(QStringLiteral("plain-transcript")), QStringLiteral("Minimal"));
    EXPECT_EQ(CleanupStyles::displayName(QStringLiteral("whatever")), QStringLiteral("whatever"));

    CleanupStyles::add(QStringLiteral("Second"), QString());
    const auto choices = CleanupStyles::pickable();
    ASSERT_EQ(choices.size(), 10);
    const QStringList modes{"raw", "plain-transcript", "polished-paragraph", "polished-bullets", "email", "chat",
                            "one-line", "time-entry"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(choices[i].mode, modes[i]);
    EXPECT_EQ(choices[5].name, QStringLiteral("Chat message"));
    EXPECT_EQ(choices[8], (CleanupStyles::Choice{custom, QStringLiteral("Mine")}));
    EXPECT_EQ(choices[9].name, QStringLiteral("Second"));
}

TEST_F(CleanupStylesStore, MigrateLegacyPrompt)
{
    EXPECT_FALSE(CleanupStyles::migrateLegacyPrompt());   // no settings at all

    Config::set(QStringLiteral("customCleanupPrompt"), QStringLiteral("  \n "));
    EXPECT_FALSE(CleanupStyles::migrateLegacyPrompt());
    EXPECT_EQ(Config::raw().value(QStringLiteral("customCleanupPrompt")).toString(), QStringLiteral("  \n "));

    Config::set(QStringLiteral("customCleanupPrompt"), QStringLiteral("  Keep it short.  "));
    Config::set(QStringLiteral("cleanupMode"), QStringLiteral("polished-bullets"));
    EXPECT_TRUE(CleanupStyles::migrateLegacyPrompt());
    const auto styles = CleanupStyles::load();
    ASSERT_EQ(styles.size(), 1);
    EXPECT_EQ(styles[0].name, QStringLiteral("My instructions"));
    EXPECT_EQ(styles[0].prompt, QStringLiteral("Keep it short."));
    EXPECT_EQ(Config::raw().value(QStringLiteral("cleanupMode")).toString(), QStringLiteral("custom:") + styles[0].id);
    EXPECT_EQ(Config::raw().value(QStringLiteral("customCleanupPrompt")).toString(), QString());
    EXPECT_FALSE(CleanupStyles::migrateLegacyPrompt());   // nothing left to move

    // A user in the raw mode stays in it.
    Config::set(QStringLiteral("customCleanupPrompt"), QStringLiteral("Other."));
    Config::set(QStringLiteral("cleanupMode"), QStringLiteral("raw"));
    EXPECT_TRUE(CleanupStyles::migrateLegacyPrompt());
    EXPECT_EQ(CleanupStyles::load().size(), 2);
    EXPECT_EQ(Config::raw().value(QStringLiteral("cleanupMode")).toString(), QStringLiteral("raw"));
}

TEST_F(CleanupStylesStore, MigrationLeavesTheSettingsWhenTheStyleCannotBeWritten)
{
    Config::set(QStringLiteral("customCleanupPrompt"), QStringLiteral("Keep it short."));
    Config::set(QStringLiteral("cleanupMode"), QStringLiteral("polished-bullets"));
    // No file may grow past one byte: the style cannot be written.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit tiny{1, limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const bool moved = CleanupStyles::migrateLegacyPrompt();
    setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_FALSE(moved);
    EXPECT_TRUE(CleanupStyles::load().isEmpty());
    EXPECT_EQ(Config::raw().value(QStringLiteral("customCleanupPrompt")).toString(), QStringLiteral("Keep it short."));
    EXPECT_EQ(Config::raw().value(QStringLiteral("cleanupMode")).toString(), QStringLiteral("polished-bullets"));

    EXPECT_TRUE(CleanupStyles::migrateLegacyPrompt());
}
