// Who read what we offered on the Wayland clipboard: the process holding the
// pipe the compositor passed us, and which readers count as the target's.
#include "platform/wayland/WaylandClipboard.h"

#include <QTemporaryFile>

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
    // Passed on the way (as the compositor is): nobody else holds it.
    EXPECT_EQ(WaylandClipboard::pipeReader(content[1], reader), 0);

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
    // A target we know no process of is never the one that fetched.
    EXPECT_FALSE(WaylandClipboard::readBy({0}, RunningApp {0, {}, {}, 0}));
}
