#include "shell/CrashCheck.h"

#include "storage/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CrashCheck {

namespace {

// Everything the handler needs, prepared before any crash.
constexpr std::size_t pathCapacity = 4096;
char folder[pathCapacity];
char version[64];
char executable[pathCapacity];
std::size_t folderLength = 0;
constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

QStringList& testFolders()
{
    static QStringList folders;
    return folders;
}

// Async-signal-safe text helpers: fixed buffers, no allocation. A line holds
// a whole path (the report's, or the executable's in its head) and the words
// around it.
struct Line {
    char text[pathCapacity + 256];
    std::size_t length = 0;

    void add(const char* s)
    {
        while (*s && length < sizeof(text) - 1)
            text[length++] = *s++;
    }
    void add(unsigned long long n)
    {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = char('0' + n % 10);
            n /= 10;
        } while (n && count < 24);
        while (count && length < sizeof(text) - 1)
            text[length++] = digits[--count];
    }
};

void writeAll(int fd, const char* data, std::size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return;
        }
        data += n;
        length -= std::size_t(n);
    }
}

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

void onFatalSignal(int sig)
{
    const int savedErrno = errno;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const unsigned long long ms = (unsigned long long)now.tv_sec * 1000ULL + (unsigned long long)now.tv_nsec / 1000000ULL;

    Line path;
    path.add(folder);
    path.add("/Vocelle-");
    path.add(ms);
    path.add("-");
    path.add((unsigned long long)::getpid());
    path.add(".crash");
    path.text[path.length] = 0;

    const int fd = ::open(path.text, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        Line head;
        head.add("Vocelle ");
        head.add(version);
        head.add(" ended by ");
        head.add(signalName(sig));
        head.add(" (");
        head.add((unsigned long long)sig);
        head.add(")\nexecutable: ");
        head.add(executable);
        head.add("\npid: ");
        head.add((unsigned long long)::getpid());
        head.add("\ntime: ");
        head.add(ms);
        head.add("\nstack:\n");
        writeAll(fd, head.text, head.length);
        void* frames[48];
        const int count = ::backtrace(frames, 48);
        ::backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
    }
    // The default action ends the process (and leaves a core where the
    // system keeps them).
    ::signal(sig, SIG_DFL);
    errno = savedErrno;
    ::raise(sig);
}

void copyTo(char* target, std::size_t size, const QByteArray& text)
{
    const std::size_t n = std::min<std::size_t>(size - 1, std::size_t(text.size()));
    std::memcpy(target, text.constData(), n);
    target[n] = 0;
}

QStringList systemFolders()
{
    if (!testFolders().isEmpty())
        return testFolders();
    return {QStringLiteral("/var/lib/systemd/coredump"), QStringLiteral("/var/crash")};
}

// Whether a system record is of this executable run by this user:
// systemd-coredump names it "core.<comm>.<uid>.<boot>.<pid>.<time>", apport
// "<path with _>.<uid>.crash". Other users' crashes are theirs.
bool isOurs(const QString& name)
{
    const QString exe = QCoreApplication::applicationFilePath();
    const QString comm = QFileInfo(exe).fileName().left(15);
    if (comm.isEmpty())
        return false;
    const QString uid = QString::number(::getuid());
    if (name.startsWith(QStringLiteral("core.") + comm + QLatin1Char('.')))
        return name.mid(5 + comm.size() + 1).section(QLatin1Char('.'), 0, 0) == uid;
    QString apport = exe;
    apport.replace(QLatin1Char('/'), QLatin1Char('_'));
    return !exe.isEmpty() && name == apport + QLatin1Char('.') + uid + QStringLiteral(".crash");
}

void collect(const QString& dir, bool own, QList<Report>& into)
{
    const QDir folder(dir);
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& name : names) {
        if (own ? !(name.startsWith(QStringLiteral("VocelleMac")) || name.startsWith(QStringLiteral("Vocelle"))) : !isOurs(name))
            continue;
        const QFileInfo info(folder.filePath(name));
        const QDateTime modified = info.lastModified();
        if (!modified.isValid())
            continue;
        into.append(Report{info.filePath(), name, modified});
    }
}

} // namespace

QString reportsDir()
{
    return DataFolder::file(QStringLiteral("crashes"));
}

void installHandler()
{
    const QString dir = reportsDir();
    if (!DataFolder::ensure() || !DataFolder::ensurePrivate(dir).isEmpty())
        return;
    copyTo(folder, sizeof(folder), QFile::encodeName(dir));
    folderLength = std::strlen(folder);
    copyTo(version, sizeof(version), QByteArrayLiteral(VOCELLE_VERSION));
    copyTo(executable, sizeof(executable), QFile::encodeName(QCoreApplication::applicationFilePath()));
    // Loads the unwinder now: the first backtrace() may allocate.
    void* warm[2];
    ::backtrace(warm, 2);

    // A stack of its own, so a stack overflow can still be reported.
    static char* altStack = new char[64 * 1024];
    stack_t stack{};
    stack.ss_sp = altStack;
    stack.ss_size = 64 * 1024;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
    for (int sig : fatalSignals)
        ::sigaction(sig, &action, nullptr);
}

QList<Report> reports()
{
    QList<Report> list;
    collect(reportsDir(), true, list);
    for (const QString& dir : systemFolders())
        collect(dir, false, list);
    return list;
}

std::optional<QString> recentReport(const QDateTime& since)
{
    std::optional<Report> newest;
    for (const Report& report : reports()) {
        if (report.modified <= since)
            continue;
        if (!newest || report.modified > newest->modified)
            newest = report;
    }
    if (!newest)
        return std::nullopt;
    return newest->path;
}

void setSystemFoldersForTesting(const QStringList& folders)
{
    testFolders() = folders;
}

} // namespace CrashCheck
