#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The optional local record of dictations and corrections: one sorted-key
// JSON object per line in ~/.vocelle/training_log.jsonl, and kept recordings
// in ~/.vocelle/audio/. Records are only ever appended.
namespace TrainingLog {

struct DictationLog {
    double at = 0;
    QString model;
    QString cleanupMode;
    qint64 transcribeMs = 0;
    qint64 cleanupMs = 0;
    bool guarded = false;
};

struct EditCorrection {
    double at = 0;
    QString raw;
    QString from;
    QString to;
    QString id() const;
};

struct CorrectionCount {
    QString from;
    QString to;
    int count = 0;
};

QString logPath();
QString audioFolder();

// Appends the record; false when it did not reach the file (a full disk).
bool write(const QJsonObject& record);
// Whether the log holds this very record already.
bool holds(const QJsonObject& record);

// A correction record. Without `keepText` (the training log switched off)
// only what the learning statistics need is written: "raw" stays empty.
void writeCorrection(const QString& id, double at, const QString& raw, const QString& from, const QString& to,
                     bool keepText);

std::optional<QString> retainAudio(const QString& file, const QString& id, bool keep);

QList<EditCorrection> corrections();
QList<DictationLog> dictationRecords();
QList<CorrectionCount> topCorrections(int count);
int sampleCount();
qint64 audioBytes();
void clear();
void reveal();

// The shortest decimal that reads back as `value`, always with a fraction.
QString decimalText(double value);

} // namespace TrainingLog
