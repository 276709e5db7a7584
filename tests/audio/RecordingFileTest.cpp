// The recording file as the recorder makes it: a file that cannot be made
// gives its descriptor back exactly once.
#include "audio/RecordingFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

// The descriptors closed on this thread while a test watches.
thread_local std::vector<int>* closedHere = nullptr;

} // namespace

// Every close() of the program passes here (the library's too), and goes
// on to the system as it would.
extern "C" int close(int fd)
{
    if (closedHere)
        closedHere->push_back(fd);
    return int(::syscall(SYS_close, fd));
}

TEST(RecordingFile, AFileThatCannotBeMadeIsClosedOnce)
{
    QTemporaryDir dir;
    QString error;
    std::vector<int> closed;
    closedHere = &closed;
    // More channels than the file format takes.
    const auto file = RecordingFile::create(dir.filePath(QStringLiteral("take.caf")), {48000, 4096}, &error);
    closedHere = nullptr;
    EXPECT_FALSE(file);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Could not create the recording file: "))) << error.toStdString();
    ASSERT_FALSE(closed.empty());
    for (const int fd : closed)
        EXPECT_EQ(std::count(closed.begin(), closed.end(), fd), 1) << "descriptor " << fd << " closed twice";
}
