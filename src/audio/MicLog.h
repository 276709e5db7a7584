#pragma once

#include <QString>

// The microphone log, ~/.vocelle/mic.log: one "[time] message" line per
// entry, appended, never truncated. Writing never waits and never fails
// loudly.
namespace MicLog {

QString path();
// "[" + ISO 8601 UTC time with whole seconds + "] " + message.
QString line(const QString& message);
void write(const QString& message);

} // namespace MicLog
