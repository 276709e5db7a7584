#pragma once

#include <QString>

// One finished dictation as kept in ~/.vocelle/history.json.
struct HistoryEntry {
    QString id;
    double at = 0;        // epoch milliseconds, when the text was inserted
    QString raw;          // transcript before cleanup and transforms
    QString text;         // final text
    qint64 words = 0;     // word count of `text`
    double speakMs = 0;   // recording length
    double procMs = 0;    // transcription plus cleanup time
    double activeMs = 0;  // speech heard during the recording
    QString app;          // application the text went to

    bool operator==(const HistoryEntry&) const = default;
};
