// The data folder and its files under hostile conditions: a full disk, files
// that keep coming back broken, symlinks, foreign folders and a careless umask.
#include "storage/DataFolder.h"
#include "storage/History.h"
#include "storage/JsonFile.h"
#include "app/SingleInstance.h"
#include "audio/MicLog.h"
#include "audio/RecordingFolder.h"
#include "llm/AppStyles.h"
#include "llm/CleanupStyles.h"
#include "speech/Transcriber.h"
#include "text/Snippets.h"
#include "vocabulary/TrainingLog.h"
#include "vocabulary/Vocabulary.h"

#include "app/SessionFakes.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

HistoryEntry entry(const QString& id, const QString& text)
{
    HistoryEntry e;
    e.id = id;
    e.at = 1000;
    e.text = text;
    e.words = 1;
    return e;
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

QStringList dataFolderEntries()
{
    return QDir(DataFolder::path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Files larger than `bytes` cannot be written while it lives: write() fails
// with EFBIG, as it fails with ENOSPC on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_ {};
    void (*previous_)(int) = nullptr;
};

class UmaskZero {
public:
    UmaskZero() : saved_(::umask(0)) { }
    ~UmaskZero() { ::umask(saved_); }

private:
    mode_t saved_;
};

} // namespace

// A write that cannot reach the disk leaves the old file as it was, leaves no
// temporary file behind and says it failed, and why; an append the disk
// takes only part of leaves no part of it.
TEST(DataFiles, FailedWriteKeepsTheOldFile)
{
    clearDataFolder();
    History::append(entry("old", "what was said before"));
    ASSERT_TRUE(TrainingLog::write(QJsonObject {{"id", "old"}}));
    const QByteArray before = readDataFile("history.json");
    const QByteArray logBefore = readDataFile("training_log.jsonl");
    ASSERT_FALSE(before.isEmpty());
    {
        FileSizeLimit limit(rlim_t(before.size()) + 16);
        const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
        const History::Written written = History::append(QList<HistoryEntry> {entry("new", QString(4096, u'x'))});
        EXPECT_FALSE(written.saved);
        EXPECT_EQ(written.error, tooLarge);
        EXPECT_FALSE(JsonFile::write(History::path(), QJsonArray {QString(4096, u'y')}));
        EXPECT_EQ(JsonFile::lastWriteError(), tooLarge);
        EXPECT_FALSE(TrainingLog::write(QJsonObject {{"id", "new"}, {"final", QString(4096, u'z')}}));
    }
    EXPECT_EQ(readDataFile("training_log.jsonl"), logBefore);
    EXPECT_EQ(readDataFile("history.json"), before);
    ASSERT_EQ(History::load().size(), 1);
    EXPECT_EQ(History::load().first().id, "old");
    EXPECT_EQ(dataFolderEntries(), QStringList({"history.json", "training_log.jsonl"}));
}

// A file that keeps coming back broken is kept once per content, and never
// more than a few copies per store.
TEST(DataFiles, MovingAsideIsBounded)
{
    clearDataFolder();
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(writeDataFile("history.json", QByteArray()));
        EXPECT_TRUE(History::load().isEmpty());
    }
    EXPECT_EQ(movedAside("history.json").size(), 1);
    EXPECT_FALSE(QFile::exists(History::path()));

    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(writeDataFile("history.json", "[{" + QByteArray::number(i)));
        History::load();
    }
    const QStringList aside = movedAside("history.json");
    EXPECT_EQ(aside.size(), JsonFile::keptCopies);
    QStringList contents;
    for (const QString& name : aside)
        contents.append(QString::fromLatin1(readDataFile(name)));
    EXPECT_TRUE(contents.contains("[{19")) << "the newest copy is kept";
}

// Every store that rewrites its file whole keeps the original beside it when
// the rewrite would drop an element it cannot read.
TEST(DataFiles, StoresKeepEntriesTheyCannotReadBeforeRewriting)
{
    struct Case {
        const char* file;
        QByteArray content;
        std::function<void()> change;
        const char* kept; // a value from the readable element, still in the new file
    };
    const QList<Case> cases {
        {"snippets.json", R"([{"trigger": "sig", "expansion": "Best"}, {"trigger": 42, "expansion": "x"}])",
            [] { Snippets::add("addr", "Main St"); }, "Best"},
        {"vocabulary.json", R"([{"term": "Kubernetes"}, {"term": 12}])",
            [] { Vocabulary::add("Vocelle", {}, "manual"); }, "Kubernetes"},
        {"styles.json", R"([{"id": "A", "name": "Mine", "prompt": "p"}, {"id": "B", "name": 7, "prompt": "q"}])",
            [] { CleanupStyles::add("Other", "r"); }, "Mine"},
        {"app-styles.json", R"([{"bundleID": "editor", "appName": "Editor", "mode": "raw"}, {"bundleID": 5, "mode": "raw"}])",
            [] { AppStyles::set("terminal", "Terminal", "chat"); }, "editor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        clearDataFolder();
        ASSERT_TRUE(writeDataFile(c.file, c.content));
        c.change();
        const QStringList aside = movedAside(c.file);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readDataFile(aside.first()), c.content);
        EXPECT_TRUE(readDataFile(c.file).contains(c.kept));
        c.change(); // the new file holds nothing unreadable: no second copy
        EXPECT_EQ(movedAside(c.file).size(), 1);
    }
}

// Store files and logs that are symlinks are never written through, and a
// dangling one does not create its target.
TEST(DataFiles, SymlinksAreNeverWrittenThrough)
{
    clearDataFolder();
    ASSERT_TRUE(DataFolder::ensure());
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString target = elsewhere.filePath("victim");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precious");
    }
    ASSERT_TRUE(QFile::link(target, History::path()));
    History::append(entry("a", "hello"));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "precious");
    }

    const QString dangling = elsewhere.filePath("created");
    const QList<std::pair<QString, std::function<void()>>> writers {
        {"snippets.json", [] { Snippets::add("sig", "Best"); }},
        {"mic.log", [] { MicLog::write("line"); }},
        {"whisper.log", [] { Transcriber::log("line"); }},
        {"training_log.jsonl", [] { TrainingLog::write(QJsonObject {{"event", "x"}}); }},
    };
    for (const auto& [name, write] : writers) {
        SCOPED_TRACE(name.toStdString());
        QFile::remove(DataFolder::file(name));
        ASSERT_TRUE(QFile::link(dangling, DataFolder::file(name)));
        write();
        EXPECT_FALSE(QFile::exists(dangling));
    }
}

// The data folder is used only when it is a real folder of the user's own;
// its mode is forced to 0700.
TEST(DataFiles, DataFolderMustBePrivate)
{
    clearDataFolder();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    ASSERT_TRUE(QFile::link(elsewhere.path(), DataFolder::path()));
    EXPECT_FALSE(DataFolder::ensure());
    EXPECT_TRUE(DataFolder::problem().contains("symbolic link"));
    History::append(entry("a", "hello"));
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    QFile::remove(DataFolder::path());

    ASSERT_EQ(::mkdir(QFile::encodeName(DataFolder::path()).constData(), 0777), 0);
    ::chmod(QFile::encodeName(DataFolder::path()).constData(), 0777);
    EXPECT_TRUE(DataFolder::ensure());
    EXPECT_EQ(modeOf(DataFolder::path()), mode_t(0700));

    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(DataFolder::path()).constData(), 65534, 65534), 0);
        EXPECT_FALSE(DataFolder::ensure());
        EXPECT_TRUE(DataFolder::problem().contains("another user"));
        ::chown(QFile::encodeName(DataFolder::path()).constData(), ::getuid(), ::getgid());
    }
}

// Files come out 0600 and folders 0700 whatever the umask; temporary files
// of interrupted writes are cleared at start.
TEST(DataFiles, PrivateModesWhateverTheUmaskAndNoStaleTemporaries)
{
    clearDataFolder();
    QDir(RecordingFolder::path()).removeRecursively();
    QDir(QDir::homePath() + "/.cache").removeRecursively();
    {
        UmaskZero umask;
        History::append(entry("a", "hello"));
        SingleInstance instance;
        ASSERT_EQ(instance.acquire(), SingleInstance::Outcome::acquired);
        EXPECT_EQ(modeOf(instance.lockPath()), mode_t(0600));
        const QString recording = QDir::homePath() + "/take.caf";
        {
            QFile f(recording);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("caff");
        }
        EXPECT_TRUE(TrainingLog::retainAudio(recording, "take", true));
        EXPECT_FALSE(RecordingFolder::ensure().isEmpty());
    }
    EXPECT_EQ(modeOf(DataFolder::path()), mode_t(0700));
    EXPECT_EQ(modeOf(History::path()), mode_t(0600));
    EXPECT_EQ(modeOf(TrainingLog::audioFolder()), mode_t(0700));
    EXPECT_EQ(modeOf(QDir::homePath() + "/.cache"), mode_t(0700));
    EXPECT_EQ(modeOf(QDir::homePath() + "/.cache/vocelle"), mode_t(0700));
    EXPECT_EQ(modeOf(RecordingFolder::path()), mode_t(0700));

    ASSERT_TRUE(writeDataFile("history.json.Ab12Cd", "[]"));
    ASSERT_TRUE(writeDataFile("notes.txt.Ab12Cd", "mine"));
    DataFolder::removeStaleTemporaries();
    EXPECT_FALSE(QFile::exists(DataFolder::file("history.json.Ab12Cd")));
    EXPECT_TRUE(QFile::exists(DataFolder::file("notes.txt.Ab12Cd")));
    EXPECT_TRUE(QFile::exists(History::path()));
}
