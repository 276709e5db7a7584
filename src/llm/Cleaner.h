#pragma once

#include "llm/AppTone.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// The cleanup of one dictation by the on-device model: the model's rewrite,
// checked by the guards, then laid out as a list or time entry when the
// style calls for it. A failed or rejected rewrite keeps the speaker's words.
struct Cleaner {
    // What the pipeline knows about where the text is going.
    struct Context {
        AppTone tone = AppTone::Neutral;
    };

    struct Example {
        QString prompt;
        QString response;
    };

    struct Outcome {
        QString text;                      // the text to continue with
        bool guarded = false;              // a guard rejected the rewrite; text is the raw transcript
        QString verdict;                   // what happened ("edited", "guard: answered", …)
        std::optional<QString> rejected;   // the rewrite a guard rejected
    };

    // The result of checking a rewrite.
    struct Vetted {
        bool accepted = false;
        QString text;       // the repaired rewrite, when accepted
        QString note;       // " (pronoun restored)" or empty, when accepted
        Outcome outcome;    // the outcome to return, when rejected
    };

    QString mode;          // after style resolution
    QString customPrompt;  // empty for built-in styles
    QString spelling;      // "auto", "en-GB", "en-AU"

    QCoro::Task<Outcome> cleanup(QString text, Context context) const;

    // Whether a short dictation shows signs of needing the model.
    static bool needsCleanup(const QString& text);
    // Whether a failure reason is the model refusing the content.
    static bool isRefusal(const QString& reason);
    static Vetted vet(const QString& raw, const QString& reply);

    // The built-in instructions for a cleanup mode.
    static QString builtIn(const QString& mode);

    // The example exchanges every cleanup session starts with.
    static const QList<Example>& exampleSeed();

private:
    struct Retried {
        QString text;
        int cleaned = 0;
        int total = 0;
    };
    QCoro::Task<std::optional<Retried>> retryBySentence(QString text, Context context) const;
};
