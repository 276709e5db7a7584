// The support report's lines, the mail draft, and the log excerpt.
#include "audio/MicLog.h"
#include "cpu/CpuVariant.h"
#include "shell/CrashCheck.h"
#include "shell/Diagnostics.h"
#include "storage/DataFolder.h"
#include "vocabulary/WordLists.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <utime.h>

namespace {

QString valueOf(const QStringList& lines, const QString& label)
{
    for (const QString& line : lines) {
        if (line.startsWith(label + QStringLiteral(": ")))
            return line.mid(label.size() + 2);
    }
    return QStringLiteral("<missing>");
}

void touch(const QString& path, const QDateTime& when)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    utimbuf times {when.toSecsSinceEpoch(), when.toSecsSinceEpoch()};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

TEST(Diagnostics, ReportLines)
{
    QDir(DataFolder::path()).removeRecursively();
    CrashCheck::setSystemFoldersForTesting({QStringLiteral("/nonexistent-crash-folder")});
    Diagnostics::Snapshot snapshot;
    snapshot.config.cleanupMode = QStringLiteral("custom:3F2A-secret-id");
    snapshot.config.autoStopOnSilence = true;
    snapshot.config.silenceStopMs = 1500;
    snapshot.config.inputDeviceName = QString();
    snapshot.historyCount = 42;
    snapshot.lastTranscribeMs = 812.9;
    snapshot.lastCleanupMs = 120.2;
    snapshot.lastWords = 17;
    snapshot.status = QStringLiteral("Ready");

    const QString report = Diagnostics::report(snapshot);
    const QStringList lines = report.split(QLatin1Char('\n'));
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Vocelle diagnostics \u2014 ")));
    EXPECT_TRUE(lines[0].endsWith(QLatin1Char('Z')));
    EXPECT_TRUE(lines[1].isEmpty());
    EXPECT_TRUE(valueOf(lines, QStringLiteral("App")).startsWith(QStringLiteral(VOCELLE_VERSION " (build ")));
    EXPECT_TRUE(valueOf(lines, QStringLiteral("Signed by")).contains(QStringLiteral("sha256 ")));
    EXPECT_TRUE(valueOf(lines, QStringLiteral("Linux")).contains(QStringLiteral(" \u00B7 kernel ")));
    EXPECT_TRUE(valueOf(lines, QStringLiteral("Computer")).endsWith(QStringLiteral(" GB")));
    // The build of the compute library's CPU code that runs: this build's
    // own, or the variant its loader chose.
    EXPECT_EQ(valueOf(lines, QStringLiteral("Processor code")), QString::fromStdString(CpuVariant::description()));
    EXPECT_FALSE(CpuVariant::name().empty());
    EXPECT_EQ(valueOf(lines, QStringLiteral("Chosen microphone")), QStringLiteral("System default"));
    EXPECT_EQ(valueOf(lines, QStringLiteral("Cleanup style")), QStringLiteral("custom style"));
    EXPECT_FALSE(report.contains(QStringLiteral("secret-id")));
    EXPECT_TRUE(valueOf(lines, QStringLiteral("Options")).startsWith(QStringLiteral("autoStop=true(1500ms) mute=")));
    EXPECT_TRUE(valueOf(lines, QStringLiteral("Updates")).endsWith(QStringLiteral(" updater=off")));
    EXPECT_EQ(valueOf(lines, QStringLiteral("Counts")), QStringLiteral("history=42 dictionary=0 snippets=0"));
    // The word list, and its absence.
    QTemporaryDir words;
    writeFile(words.filePath("words"), "apple\nbanana\n\ncherry\n");
    WordLists::setSystemWordsPath(words.filePath("words"));
    EXPECT_EQ(valueOf(Diagnostics::report(snapshot).split('\n'), QStringLiteral("Word list")),
              words.filePath("words") + " (3 words)");
    WordLists::setSystemWordsPath(words.filePath("none"));
    EXPECT_EQ(valueOf(Diagnostics::report(snapshot).split('\n'), QStringLiteral("Word list")),
              "missing (" + words.filePath("none")
                  + ") \u2014 near misses are not corrected; install a word list such as wamerican");
    WordLists::setSystemWordsPath(QStringLiteral("/usr/share/dict/words"));
    EXPECT_EQ(valueOf(lines, QStringLiteral("Last dictation")), QStringLiteral("transcribe=812ms cleanup=120ms words=17"));
    EXPECT_EQ(valueOf(lines, QStringLiteral("Status line")), QStringLiteral("Ready"));
    EXPECT_EQ(valueOf(lines, QStringLiteral("Crash reports (14 days)")), QStringLiteral("none"));
    EXPECT_EQ(valueOf(lines, QStringLiteral("Microphone log (last entries; only silent or failed captures are logged)")),
              QStringLiteral("empty"));
    EXPECT_FALSE(lines.last().isEmpty());
    EXPECT_TRUE(lines[lines.size() - 2].isEmpty());
    EXPECT_FALSE(report.endsWith(QLatin1Char('\n')));
    CrashCheck::setSystemFoldersForTesting({});
}

TEST(Diagnostics, CrashesAndMicrophoneLog)
{
    QDir(DataFolder::path()).removeRecursively();
    QTemporaryDir system;
    CrashCheck::setSystemFoldersForTesting({system.path()});
    ASSERT_TRUE(DataFolder::ensure());
    QDir().mkpath(CrashCheck::reportsDir());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Seven recent reports, one old one, and a stranger's file.
    for (int i = 0; i < 7; ++i)
        touch(CrashCheck::reportsDir() + QStringLiteral("/Vocelle-%1.crash").arg(i), now.addSecs(-3600 * (i + 1)));
    touch(CrashCheck::reportsDir() + QStringLiteral("/Vocelle-old.crash"), now.addDays(-15));
    touch(system.path() + QStringLiteral("/core.other.1000.b.1.2.zst"), now);

    QByteArray log = "\n[t] first\n\n";
    for (int i = 0; i < 14; ++i)
        log += "[t] line " + QByteArray::number(i) + "\n\n";
    log += QByteArray(1000, 'a') + "\n";
    writeFile(MicLog::path(), log);

    const QStringList lines = Diagnostics::report(Diagnostics::Snapshot {}).split(QLatin1Char('\n'));
    const qsizetype crashes = lines.indexOf(QStringLiteral("Crash reports (14 days): "));
    ASSERT_GE(crashes, 0);
    EXPECT_EQ(lines.mid(crashes + 1, 6),
              (QStringList {"  Vocelle-0.crash", "  Vocelle-1.crash", "  Vocelle-2.crash", "  Vocelle-3.crash",
                            "  Vocelle-4.crash",
                            "Microphone log (last entries; only silent or failed captures are logged): "}));
    const QStringList tail = lines.mid(crashes + 7, 12);
    EXPECT_EQ(tail.first(), QStringLiteral("  [t] line 3"));
    EXPECT_EQ(tail[10], QStringLiteral("  [t] line 13"));
    EXPECT_EQ(tail.last(), QStringLiteral("  ") + QString(300, QLatin1Char('a')));
    EXPECT_TRUE(lines[crashes + 19].isEmpty());

    EXPECT_TRUE(Diagnostics::tail(QStringLiteral("/nonexistent/mic.log"), 12).isEmpty());
    // Cut by user-perceived characters: a flag is one.
    writeFile(MicLog::path(), QString(301, QChar(0x00E9)).prepend(QStringLiteral("\U0001F1E9\U0001F1EA")).toUtf8());
    const QStringList cut = Diagnostics::tail(MicLog::path(), 12);
    ASSERT_EQ(cut.size(), 1);
    EXPECT_EQ(cut[0], QStringLiteral("\U0001F1E9\U0001F1EA") + QString(299, QChar(0x00E9)));
    CrashCheck::setSystemFoldersForTesting({});
}

TEST(Diagnostics, MailDraft)
{
    const std::optional<QUrl> url = Diagnostics::mailURL(QStringLiteral("App: 1.0 & more?\nStatus line: Ready"));
    if (!url)
        GTEST_SKIP() << "this build names no support address";
    EXPECT_EQ(url->scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(url->path().contains(QLatin1Char('@')));
    const QUrlQuery query(*url);
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).value(0).first, QStringLiteral("subject"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Vocelle help"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              QStringLiteral("What went wrong:\n\n\n\n\u2014\u2014\u2014\nApp: 1.0 & more?\nStatus line: Ready"));
    // Nothing in the body can add a header of its own.
    EXPECT_FALSE(url->toString(QUrl::FullyEncoded).contains(QStringLiteral("&more")));
}
