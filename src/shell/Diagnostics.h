#pragma once

#include "storage/Config.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class DictationModel;

// The support report: the program, this computer, the desktop services
// dictation needs, microphones, settings, updates, recent crashes and the
// microphone log. It never holds dictated text, history or dictionary
// entries, snippets or custom style names: of those it gives counts only.
namespace Diagnostics {

// What the report takes from the session object.
struct Snapshot {
    Config config;
    qint64 historyCount = 0;
    double lastTranscribeMs = 0;
    double lastCleanupMs = 0;
    qint64 lastWords = 0;
    QString status;
};

// The report for the session's current state. Main thread; never fails.
QString report(const DictationModel& model);
QString report(const Snapshot& snapshot);

// The support address the build names; empty when it names none.
QString supportAddress();

// A "mailto:" draft to the support address carrying `body`; none when the
// build names no support address or no URL can be formed.
std::optional<QUrl> mailURL(const QString& body);

// What identifies this executable: its build id and its SHA-256.
QString signing();

// The last `lines` non-empty lines of a text file, each cut to 300
// characters; empty when it cannot be read.
QStringList tail(const QString& path, int lines);

} // namespace Diagnostics
