#include "storage/Config.h"
#include "storage/DataFolder.h"
#include "storage/JsonFile.h"

#include "app/SessionFakes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

void writeConfig(const QByteArray& bytes)
{
    ASSERT_TRUE(writeDataFile(QStringLiteral("config.json"), bytes));
}

QJsonObject fileObject()
{
    return QJsonDocument::fromJson(readDataFile(QStringLiteral("config.json"))).object();
}

} // namespace

TEST(Config, MissingFileGivesDefaults)
{
    clearDataFolder();
    const Config c = Config::decode(Config::raw());
    EXPECT_EQ(c.whisperModel, "parakeet-v2");
    EXPECT_EQ(c.cleanupMode, "polished-bullets");
    EXPECT_EQ(c.hotKeyCode, 49);
    EXPECT_EQ(c.hotKeyModifiers, 768);
    EXPECT_EQ(c.askHotKeyCode, 0);
    EXPECT_EQ(c.translateHotKeyModifiers, 4352);
    EXPECT_EQ(c.pasteLastHotKeyCode, -1);
    EXPECT_EQ(c.silenceStopMs, 3000);
    EXPECT_EQ(c.shortDictationMs, 5000);
    EXPECT_EQ(c.translateLang, "Spanish");
    EXPECT_EQ(c.autoSubmitModifier, "off");
    EXPECT_TRUE(c.muteWhileDictating && c.soundCues && c.autoLearnEdits && c.contextTone && c.perAppStyles
        && c.checkForUpdates && c.saveHistory && c.hudLivePreview);
    EXPECT_FALSE(c.onboarded || c.logTraining || c.autoStopOnSilence || c.translateEnabled);
    EXPECT_TRUE(c.wordPacks.isEmpty());
}

// Each value is read by its field's rule; a value that fails gives the default.
TEST(Config, DecodingRules)
{
    clearDataFolder();
    struct Case {
        const char* json;
        std::function<QVariant(const Config&)> field;
        QVariant expected;
    };
    const Case cases[] = {
        {R"({"askHotKeyCode": 12.0})", [](const Config& c) { return QVariant(c.askHotKeyCode); }, 12},
        {R"({"askHotKeyCode": 12.5})", [](const Config& c) { return QVariant(c.askHotKeyCode); }, 0},
        {R"({"askHotKeyCode": "12"})", [](const Config& c) { return QVariant(c.askHotKeyCode); }, 0},
        {R"({"macHotKeyCode": 1e30})", [](const Config& c) { return QVariant(c.hotKeyCode); }, 49},
        {R"({"macHotKeyCode": -9223372036854775808})", [](const Config& c) { return QVariant(c.hotKeyCode); },
            QVariant(qint64(-9223372036854775807LL - 1))},
        {R"({"silenceStopMs": 2500.7})", [](const Config& c) { return QVariant(c.silenceStopMs); }, 2500},
        {R"({"silenceStopMs": -0.5})", [](const Config& c) { return QVariant(c.silenceStopMs); }, 0},
        {R"({"silenceStopMs": "2500"})", [](const Config& c) { return QVariant(c.silenceStopMs); }, 3000},
        {R"({"silenceStopMs": 1e300})", [](const Config& c) { return QVariant(c.silenceStopMs); }, 3000},
        {R"({"typingWpm": -1e19})", [](const Config& c) { return QVariant(c.typingWpm); }, 40},
        {R"({"typingWpm": 72.9})", [](const Config& c) { return QVariant(c.typingWpm); }, 72},
        {R"({"typingWpm": -50})", [](const Config& c) { return QVariant(c.typingWpm); }, 1},
        {R"({"typingWpm": 0})", [](const Config& c) { return QVariant(c.typingWpm); }, 1},
        {R"({"typingWpm": 1e12})", [](const Config& c) { return QVariant(c.typingWpm); }, 300},
        {R"({"lastLaunchAt": 1700000000123.5})", [](const Config& c) { return QVariant(c.lastLaunchAt); }, 1700000000123.5},
        {R"({"lastLaunchAt": "yesterday"})", [](const Config& c) { return QVariant(c.lastLaunchAt); }, 0.0},
        {R"({"wordPacks": ["dev", 3]})", [](const Config& c) { return QVariant(c.wordPacks); }, QStringList()},
        {R"({"wordPacks": ["dev", "law"]})", [](const Config& c) { return QVariant(c.wordPacks); },
            QStringList {"dev", "law"}},
        {R"({"whisperModel": "small.en"})", [](const Config& c) { return QVariant(c.whisperModel); }, "parakeet-v2"},
        {R"({"whisperlineModel": "small.en"})", [](const Config& c) { return QVariant(c.whisperModel); }, "small.en"},
        {R"({"translateLang": 5})", [](const Config& c) { return QVariant(c.translateLang); }, "Spanish"},
        {R"({"soundCues": 0})", [](const Config& c) { return QVariant(c.soundCues); }, true},
        {R"({"onboarded": true})", [](const Config& c) { return QVariant(c.onboarded); }, true},
    };
    for (const Case& tc : cases) {
        QJsonParseError err {};
        const QJsonObject o = QJsonDocument::fromJson(tc.json, &err).object();
        ASSERT_EQ(err.error, QJsonParseError::NoError) << tc.json;
        EXPECT_EQ(tc.field(Config::decode(o)), tc.expected) << tc.json;
    }
}

TEST(Config, FirstSetCreatesPrivateFolderWithOneKey)
{
    clearDataFolder();
    Config::set(QStringLiteral("soundCues"), false);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(DataFolder::path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(fileObject(), QJsonObject({{"soundCues", false}}));
    EXPECT_FALSE(Config::decode(Config::raw()).soundCues);
}

TEST(Config, UnknownKeysSurviveWrites)
{
    clearDataFolder();
    writeConfig(R"({"theme": "dusk", "textScale": 1.2})");
    Config::set(QStringLiteral("soundCues"), false);
    Config::set(QStringLiteral("cleanupMode"), QStringLiteral("email"));
    const QJsonObject o = fileObject();
    EXPECT_EQ(o.value("theme").toString(), "dusk");
    EXPECT_EQ(o.value("textScale").toDouble(), 1.2);
    EXPECT_EQ(o.value("cleanupMode").toString(), "email");
}

// A damaged file is replaced by the next write, but its content is kept
// beside it instead of being lost.
TEST(Config, UnusableFileIsMovedAsideBeforeWrite)
{
    clearDataFolder();
    for (const QByteArray& content : {QByteArray("[1, 2]"), QByteArray("hello"), QByteArray("{\"onboarded\": tru")}) {
        clearDataFolder();
        writeConfig(content);
        EXPECT_TRUE(Config::raw().isEmpty()) << content.constData();
        Config::set(QStringLiteral("soundCues"), false);
        EXPECT_EQ(fileObject(), QJsonObject({{"soundCues", false}}));
        const QStringList aside = movedAside(QStringLiteral("config.json"));
        ASSERT_EQ(aside.size(), 1) << content.constData();
        EXPECT_EQ(readDataFile(aside.first()), content);
    }
}

// A file that is there but cannot be read is not invalid, only unknown: it
// stays where it is, nothing replaces it with defaults, and it is reported
// until a read succeeds.
TEST(Config, UnreadableFileIsLeftAloneAndReported)
{
    const QString path = Config::path();
    for (const UnreadableFile& way : unreadableFiles()) {
        clearDataFolder();
        ASSERT_TRUE(DataFolder::ensure());
        ASSERT_TRUE(way.make(path)) << way.how;
        EXPECT_TRUE(Config::raw().isEmpty()) << way.how;
        Config::set(QStringLiteral("soundCues"), false);
        const QList<JsonFile::ReadFailure> failures = JsonFile::readFailures();
        ASSERT_EQ(failures.size(), 1) << way.how;
        EXPECT_EQ(failures.first().path, QFileInfo(path).absoluteFilePath());
        EXPECT_FALSE(failures.first().error.isEmpty());
        EXPECT_TRUE(removeUnreadable(QStringLiteral("config.json"))) << way.how;

        // Readable again: read, written and no longer reported.
        writeConfig(R"({"theme": "dusk"})");
        EXPECT_EQ(Config::raw().value("theme").toString(), "dusk");
        EXPECT_TRUE(JsonFile::readFailures().isEmpty());
        Config::set(QStringLiteral("soundCues"), false);
        EXPECT_EQ(fileObject(), QJsonObject({{"soundCues", false}, {"theme", "dusk"}}));
    }
}

TEST(Config, WrittenFileIsPrettyWithSortedKeys)
{
    clearDataFolder();
    Config::set(QStringLiteral("zeta"), 1);
    Config::set(QStringLiteral("alpha"), 2);
    const QByteArray bytes = readDataFile(QStringLiteral("config.json"));
    EXPECT_LT(bytes.indexOf("alpha"), bytes.indexOf("zeta"));
    EXPECT_TRUE(bytes.contains('\n'));
}
