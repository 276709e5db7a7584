#include "storage/DataFolder.h"
#include "storage/History.h"
#include "storage/JsonFile.h"

#include "app/SessionFakes.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

void writeHistory(const QByteArray& bytes)
{
    ASSERT_TRUE(writeDataFile(QStringLiteral("history.json"), bytes));
}

QByteArray historyBytes()
{
    return readDataFile(QStringLiteral("history.json"));
}

HistoryEntry entry(const QString& id, double at, const QString& text = QStringLiteral("words"))
{
    HistoryEntry e;
    e.id = id;
    e.at = at;
    e.text = text;
    e.words = 1;
    return e;
}

QStringList ids(const QList<HistoryEntry>& entries)
{
    QStringList list;
    for (const HistoryEntry& e : entries)
        list.append(e.id);
    return list;
}

} // namespace

TEST(History, AppendCreatesFileWithOneEntry)
{
    clearDataFolder();
    EXPECT_TRUE(History::load().isEmpty());
    HistoryEntry e = entry("A", 1000.5, "hello there");
    e.raw = "hello there raw";
    e.speakMs = 1200;
    e.procMs = 300.25;
    e.activeMs = 800;
    e.app = "Editor";
    e.words = 2;
    History::append(e);
    const QList<HistoryEntry> loaded = History::load();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded.first(), e);
    const QJsonArray array = QJsonDocument::fromJson(historyBytes()).array();
    ASSERT_EQ(array.size(), 1);
    EXPECT_EQ(array.first().toObject().keys().size(), 9);
}

TEST(History, LegacyIds)
{
    clearDataFolder();
    writeHistory(R"([{"text": "abc", "at": 1234.9}, {"text": "abc"}, {"text": "abc", "at": 1e300}])");
    const QList<HistoryEntry> loaded = History::load();
    const QString hash = QString::number(History::fnv1a("abc"));
    ASSERT_EQ(loaded.size(), 2); // a time beyond 64 bits has no legacy id
    EXPECT_EQ(loaded[0].id, "legacy-1234-" + hash);
    EXPECT_EQ(loaded[1].id, "legacy-0-" + hash);
    EXPECT_EQ(History::load()[0].id, loaded[0].id);
}

TEST(History, Fnv1a)
{
    clearDataFolder();
    EXPECT_EQ(History::fnv1a(""), 14695981039346656037ULL);
    EXPECT_EQ(History::fnv1a("a"), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(History::fnv1a(QString::fromUtf8("\u00e9")), History::fnv1a(QString(QChar(0xe9))));
}

TEST(History, FieldsOfTheWrongKindReadAsDefaults)
{
    clearDataFolder();
    writeHistory(R"([{"id": "x", "text": "t", "at": "soon", "raw": 5, "words": 2.5,
                      "speakMs": "long", "app": null}, {"id": "y", "text": "t", "words": 1e30}])");
    const QList<HistoryEntry> loaded = History::load();
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded[0].at, 0);
    EXPECT_EQ(loaded[0].raw, "");
    EXPECT_EQ(loaded[0].words, 0);
    EXPECT_EQ(loaded[0].speakMs, 0);
    EXPECT_EQ(loaded[0].app, "");
    EXPECT_EQ(loaded[1].words, 0);
}

TEST(History, SortedNewestFirstAndStable)
{
    clearDataFolder();
    writeHistory(R"([{"id": "old", "text": "t", "at": 1}, {"id": "b1", "text": "t", "at": 5},
                     {"id": "new", "text": "t", "at": 9}, {"id": "b2", "text": "t", "at": 5}])");
    EXPECT_EQ(ids(History::load()), QStringList({"new", "b1", "b2", "old"}));
}

TEST(History, AppendKeepsAtMost1000)
{
    clearDataFolder();
    QList<HistoryEntry> entries;
    for (int i = 0; i < 1000; ++i)
        entries.append(entry(QString::number(i), 2000 - i));
    History::save(entries);
    History::append(entry("new", 3000));
    const QList<HistoryEntry> loaded = History::load();
    ASSERT_EQ(loaded.size(), 1000);
    EXPECT_EQ(loaded.first().id, "new");
    EXPECT_EQ(loaded.last().id, "998"); // the oldest is dropped
}

TEST(History, UpdateAndRemove)
{
    clearDataFolder();
    History::save({entry("dup", 9, "one"), entry("other", 8), entry("dup", 7, "two")});
    const QByteArray before = historyBytes();
    EXPECT_FALSE(History::update("missing", "x", 1));
    EXPECT_EQ(historyBytes(), before); // byte for byte

    EXPECT_TRUE(History::update("dup", "changed text", 2));
    QList<HistoryEntry> loaded = History::load();
    EXPECT_EQ(loaded[0].text, "changed text");
    EXPECT_EQ(loaded[0].words, 2);
    EXPECT_EQ(loaded[2].text, "two");

    History::remove("dup");
    EXPECT_EQ(ids(History::load()), QStringList({"other"}));

    History::save({});
    EXPECT_EQ(QJsonDocument::fromJson(historyBytes()).array().size(), 0);
    EXPECT_TRUE(QJsonDocument::fromJson(historyBytes()).isArray());
}

// A file that cannot be parsed, or is not a list, is kept beside the new one.
TEST(History, UnusableFileIsMovedAside)
{
    clearDataFolder();
    for (const QByteArray& content : {QByteArray(R"({"text": "x"})"), QByteArray("[{\"text\": ")}) {
        clearDataFolder();
        writeHistory(content);
        EXPECT_TRUE(History::load().isEmpty());
        History::append(entry("new", 1));
        EXPECT_EQ(ids(History::load()), QStringList({"new"}));
        const QStringList aside = movedAside(QStringLiteral("history.json"));
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readDataFile(aside.first()), content);
    }
}

// A history that cannot be read is not an empty one: no dictation replaces
// it, and it is reported until it reads again.
TEST(History, UnreadableFileIsLeftAlone)
{
    for (const UnreadableFile& way : unreadableFiles()) {
        clearDataFolder();
        ASSERT_TRUE(DataFolder::ensure());
        ASSERT_TRUE(way.make(History::path())) << way.how;
        EXPECT_TRUE(History::load().isEmpty());
        History::append(entry("new", 1));
        EXPECT_FALSE(History::update("new", "changed", 1));
        EXPECT_EQ(JsonFile::readFailures().size(), 1) << way.how;
        EXPECT_TRUE(removeUnreadable(QStringLiteral("history.json"))) << way.how;
        History::append(entry("new", 1));
        EXPECT_EQ(ids(History::load()), QStringList({"new"}));
        EXPECT_TRUE(JsonFile::readFailures().isEmpty());
    }
}

// One malformed element costs only itself, and the original file survives
// the rewrite that drops it.
TEST(History, MalformedElementsAreSkippedAndKept)
{
    clearDataFolder();
    const QByteArray content = R"([{"id": "a", "text": "kept", "at": 2}, 42, {"id": "b", "at": 1}])";
    writeHistory(content);
    EXPECT_EQ(ids(History::load()), QStringList({"a"}));
    EXPECT_TRUE(movedAside(QStringLiteral("history.json")).isEmpty()); // reading alone moves nothing

    History::append(entry("new", 3));
    EXPECT_EQ(ids(History::load()), QStringList({"new", "a"}));
    const QStringList aside = movedAside(QStringLiteral("history.json"));
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readDataFile(aside.first()), content);

    History::append(entry("newer", 4)); // now clean: nothing more is moved
    EXPECT_EQ(movedAside(QStringLiteral("history.json")).size(), 1);
}

// Changes queued back to back, without waiting, land in the order asked: each
// one starts from what the one before left, and none is lost.
TEST(History, QueuedChangesKeepTheirOrder)
{
    clearDataFolder();
    History::save({entry("a", 5), entry("b", 4), entry("c", 3)});

    QList<QFuture<History::Written>> answers;
    answers.append(History::queueAppend(entry("d", 6), {}));
    answers.append(History::queueRemove("b", {}));
    answers.append(History::queueUpdate("a", "changed", 1, {}));
    answers.append(History::queueSave({}, {}));
    answers.append(History::queueAppend(entry("e", 7), {}));
    answers.append(History::queueAppend(entry("f", 8), {}));
    answers.append(History::queueUpdate("missing", "x", 1, {}));
    answers.append(History::queueRemove("e", {}));
    answers.append(History::queueAppend(entry("g", 2), {}));

    // A waiting read comes after everything queued before it.
    const QList<HistoryEntry> loaded = History::load();
    EXPECT_EQ(ids(loaded), QStringList({"f", "g"}));

    const QList<QStringList> after {
        {"d", "a", "b", "c"}, {"d", "a", "c"}, {"d", "a", "c"}, {}, {"e"}, {"f", "e"}, {"f", "e"}, {"f"}, {"f", "g"},
    };
    ASSERT_EQ(answers.size(), after.size());
    for (qsizetype i = 0; i < answers.size(); ++i) {
        ASSERT_TRUE(answers[i].isFinished()) << i;
        const History::Written w = answers[i].result();
        EXPECT_EQ(w.saved, i != 6) << i; // the update of a missing id writes nothing
        EXPECT_EQ(ids(w.stored), after[i]) << i;
    }
    EXPECT_EQ(answers[2].result().stored[1].text, "changed");
    // What an answer says is what the file held then; the last is the file now.
    EXPECT_EQ(answers.last().result().stored, loaded);

    // A caller that reckoned right is told so and gets no second copy; one
    // that did not gets the file's list.
    const QList<HistoryEntry> right {loaded[0]};
    History::Written w = History::queueRemove("g", right).result();
    EXPECT_TRUE(w.saved && w.asExpected);
    EXPECT_TRUE(w.stored.isEmpty());
    w = History::queueAppend(entry("h", 9), {entry("h", 9)}).result();
    EXPECT_TRUE(w.saved);
    EXPECT_FALSE(w.asExpected);
    EXPECT_EQ(ids(w.stored), QStringList({"h", "f"}));
}

// After flush() the file holds every queued change, read straight from disk.
TEST(History, FlushWaitsForTheDisk)
{
    clearDataFolder();
    QList<HistoryEntry> many;
    for (int i = 0; i < 3000; ++i)
        many.append(entry(QStringLiteral("e%1").arg(i), 10000 - i, QString(60, u'w')));
    History::save(many);
    History::queueRemove("e0", {});
    History::queueRemove("e1", {});
    History::flush();
    const QJsonArray array = QJsonDocument::fromJson(historyBytes()).array();
    ASSERT_EQ(array.size(), 2998);
    EXPECT_EQ(array.first().toObject().value("id").toString(), "e2");
}
