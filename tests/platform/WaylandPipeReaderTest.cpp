// Who read what we offered on the Wayland clipboard: the process holding the
// pipe the compositor passed us, and which readers count as the target's.
#include "platform/wayland/WaylandClipboard.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>

#include <optional>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Reads one pid from the pipe (0 on failure).
pid_t readPid(int fd)
{
    pid_t pid = 0;
    return ::read(fd, &pid, sizeof pid) == ssize_t(sizeof pid) ? pid : 0;
}

} // namespace

// A reader that hands its end on to a child of its own and closes its copy
// (as `wl-paste --watch` does with its command) is still found: the child.
// Once nobody holds the other end, nobody read it.
TEST(WaylandPipeReader, FindsTheProcessHoldingTheOtherEnd)
{
    int content[2], hold[2], report[2];
    ASSERT_EQ(::pipe2(content, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(hold, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
    const pid_t reader = ::fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        // Only async-signal-safe calls from here on.
        ::close(content[1]);
        ::close(hold[1]);
        ::close(report[0]);
        char c;
        ::read(hold[0], &c, 1); // first: hold the end until told
        const pid_t child = ::fork();
        if (child == 0) {
            ::read(hold[0], &c, 1); // until the test ends
            ::_exit(0);
        }
        ::close(content[0]);
        ::write(report[1], &child, sizeof child);
        ::read(hold[0], &c, 1);
        ::waitpid(child, nullptr, 0);
        ::_exit(0);
    }
    ::close(content[0]);
    ::close(report[1]);

    EXPECT_EQ(WaylandClipboard::pipeReader(content[1], 0), reader);
    // Held only by the one it passed through (a compositor reading for an
    // X client): that one reads it.
    EXPECT_EQ(WaylandClipboard::pipeReader(content[1], reader), reader);

    ASSERT_EQ(::write(hold[1], "x", 1), 1);
    const pid_t child = readPid(report[0]);
    ASSERT_GT(child, 0);
    EXPECT_EQ(WaylandClipboard::pipeReader(content[1], 0), child);

    ::close(hold[1]);
    ::waitpid(reader, nullptr, 0);
    EXPECT_EQ(WaylandClipboard::pipeReader(content[1], 0), 0);
    ::close(hold[0]);
    ::close(report[0]);

    // Not a pipe: no way to look.
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    EXPECT_EQ(WaylandClipboard::pipeReader(int(file.handle()), 0), -1);
    ::close(content[1]);
}

// Only the target's own fetch counts: a clipboard manager's read, or one
// whose reader no longer held the pipe when we looked, is no paste. A reader
// we had no way to look for may have been the target.
TEST(WaylandPipeReader, OnlyTheTargetsOwnFetchCounts)
{
    const RunningApp target {4095, {}, {}, 0};
    EXPECT_TRUE(WaylandClipboard::readBy({4095}, target));
    EXPECT_TRUE(WaylandClipboard::readBy({qint64(::getpid()), 4095}, target));
    EXPECT_FALSE(WaylandClipboard::readBy({}, target));
    EXPECT_FALSE(WaylandClipboard::readBy({qint64(::getpid())}, target));
    EXPECT_FALSE(WaylandClipboard::readBy({0}, target));
    EXPECT_TRUE(WaylandClipboard::readBy({-1}, target));
    // The compositor reads for X clients of its X server.
    EXPECT_TRUE(WaylandClipboard::readBy({4000}, target, 4000));
    EXPECT_FALSE(WaylandClipboard::readBy({4000}, target, 3999));
    // A target we know no process of: anyone's read but ours and a
    // clipboard manager's (one started by it too, as `wl-paste --watch`
    // starts its command) is the target's.
    const RunningApp unknown {0, {}, {}, 0};
    EXPECT_FALSE(WaylandClipboard::readBy({0}, unknown));
    EXPECT_FALSE(WaylandClipboard::readBy({qint64(::getpid())}, unknown));
    EXPECT_TRUE(WaylandClipboard::readBy({-1}, unknown));
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sh"), dir.filePath(QStringLiteral("wl-paste"))));
    QProcess manager, other;
    manager.start(dir.filePath(QStringLiteral("wl-paste")), {QStringLiteral("-c"), QStringLiteral("sleep 30; :")});
    other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(manager.waitForStarted() && other.waitForStarted());
    // The manager's command: a child of it.
    qint64 command = 0;
    for (int i = 0; i < 500 && !command; ++i) {
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(manager.processId()));
        if (children.open(QIODevice::ReadOnly))
            command = children.readAll().trimmed().toLongLong();
        if (!command)
            QThread::msleep(10);
    }
    ASSERT_GT(command, 0);
    EXPECT_FALSE(WaylandClipboard::readBy({manager.processId()}, unknown));
    EXPECT_FALSE(WaylandClipboard::readBy({command}, unknown));
    EXPECT_TRUE(WaylandClipboard::readBy({other.processId()}, unknown));
    EXPECT_FALSE(WaylandClipboard::readBy({other.processId()}, target)); // a known target's own only
    manager.kill();
    other.kill();
    manager.waitForFinished();
    other.waitForFinished();
}

// What the owner of a clipboard type sends: kept only when it came whole
// (the pipe ended), empty ones included; one cut short by an owner that
// stopped sending, or one it never sent, is left out rather than kept
// truncated.
TEST(WaylandPipeReader, KeepsOnlyTypesThatCameWhole)
{
    struct Case {
        const char* name;
        QByteArray sent;
        bool closed; // the owner closed its end: all was sent
        std::optional<QByteArray> kept;
    };
    const QByteArray large(300000, 'x'); // more than a pipe holds at once
    const Case cases[] = {
        {"whole", "<b>theirs</b>", true, QByteArray("<b>theirs</b>")},
        {"empty, ended", "", true, QByteArray()},
        {"cut short", "<b>the", false, std::nullopt},
        {"never sent", "", false, std::nullopt},
        {"larger than the pipe", large, true, large},
    };
    QList<int> reads;
    QList<int> writes;
    for (const Case& c : cases) {
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        reads.append(fds[0]);
        writes.append(fds[1]);
    }
    // What fits in a pipe is sent at once; the rest from a thread of its
    // own, as another process would, while it is read.
    const auto send = [&](qsizetype i) {
        const QByteArray& data = cases[i].sent;
        for (qsizetype done = 0; done < data.size();) {
            const ssize_t n = ::write(writes[i], data.constData() + done, size_t(data.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        if (cases[i].closed)
            ::close(std::exchange(writes[i], -1));
    };
    for (qsizetype i = 0; i + 1 < writes.size(); ++i)
        send(i);
    std::thread owner([&] { send(writes.size() - 1); });
    const QList<std::optional<QByteArray>> got = WaylandClipboard::readPipes(reads, 2000, 60000);
    owner.join();
    for (const int fd : writes) {
        if (fd >= 0)
            ::close(fd);
    }
    ASSERT_EQ(got.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], cases[i].kept) << cases[i].name;
}
