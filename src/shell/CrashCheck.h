#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Crashes of this program. A fatal-signal handler leaves a small report in
// ~/.vocelle/crashes/; the system's own records of this executable
// (systemd-coredump and /var/crash) count too. Only reads, apart from the
// handler.
namespace CrashCheck {

// One crash record: its file name and when it was written.
struct Report {
    QString path;
    QString name;
    QDateTime modified;
};

// Installs the handler for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT. It
// writes "Vocelle-<epoch ms>-<pid>.crash" without allocating, then lets the
// signal take its default course. Call once, early, on the main thread.
void installHandler();

// Our own reports' folder.
QString reportsDir();

// Every crash record of this program that can be found, in listing order:
// our folder, then the system's coredump and crash folders.
QList<Report> reports();

// The newest record modified strictly after `since`; equal dates keep the
// first listed.
std::optional<QString> recentReport(const QDateTime& since);

// For tests: other system folders to look in (empty restores the defaults).
void setSystemFoldersForTesting(const QStringList& folders);

} // namespace CrashCheck
