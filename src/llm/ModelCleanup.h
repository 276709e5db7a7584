#pragma once

#include "llm/Cleaner.h"
#include "llm/ModelTranscript.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// The client of the on-device language model for every one-shot request:
// transcript cleanup, list and work-log marking, Ask, style drafting,
// brainstorm polishing, term extraction and practice sentences. It keeps two
// pre-warmed sessions between requests (cleanup and list marking); every
// request sends one prompt to one session and then lets it go.
namespace ModelCleanup {

// The result of a cleanup request: the trimmed answer, or why there is none.
struct Reply {
    bool ok = false;
    QString text;   // the answer when ok, else the failure reason

    static Reply answer(const QString& text) { return {true, text}; }
    static Reply failed(const QString& reason) { return {false, reason}; }
};

// Cleanup of a transcript. Failure reasons: "unavailable: …", "error: …", "empty".
QCoro::Task<Reply> reply(QString text, QString mode, QString custom, QString spelling, Cleaner::Context context);

// Seeds and pre-warms the cleanup session for these settings (neutral tone).
void prewarm(const QString& mode, const QString& custom, const QString& spelling);

// Evaluates the cleanup request for `text` in the background, so that a
// cleanup of a text starting the same way evaluates only the rest. Asks
// nothing of a model that is not ready.
void prefill(const QString& text, const QString& mode, const QString& custom, const QString& spelling,
             Cleaner::Context context);

// Loads the model at start-up with one throwaway cleanup in the stored style.
void warmUp();

// List marking ("||" between items); nothing when the model is unusable or fails.
QCoro::Task<std::optional<QString>> markOnDevice(QString text);
// Work-log marking ("||" before each action).
QCoro::Task<std::optional<QString>> markWorkLog(QString text);
void prewarmListShaping();

QCoro::Task<std::optional<QString>> ask(QString instruction, QString selection);
QCoro::Task<std::optional<QString>> draftStyleInstructions(QString request, QString existing);
QCoro::Task<std::optional<QString>> polishBrainstorm(QString text);
// An empty list: nothing found; nothing: the request failed.
QCoro::Task<std::optional<QStringList>> extractTerms(QString text);
QCoro::Task<std::optional<QString>> generateSentence(QString term);

// The prepared histories of the sessions.
ModelTranscript seedTranscript(const QString& mode, const QString& custom, const QString& spelling,
                               Cleaner::Context context);
ModelTranscript markerTranscript();
ModelTranscript workLogTranscript();

// Mode, custom instructions and spelling joined by U+0001.
QString warmKey(const QString& mode, const QString& custom, const QString& spelling);

// State of the kept sessions, for diagnostics and tests.
bool hasWarmSession();
QString heldWarmKey();
bool hasMarkSession();
void dropKeptSessions();

} // namespace ModelCleanup
