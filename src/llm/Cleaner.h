#pragma once

#include "llm/AppTone.h"

#include <QList>
#include <QString>

// The cleanup of one dictation by the on-device model.
struct Cleaner {
    // What the pipeline knows about where the text is going.
    struct Context {
        AppTone tone = AppTone::Neutral;
    };

    struct Example {
        QString prompt;
        QString response;
    };

    // The built-in instructions for a cleanup mode.
    static QString builtIn(const QString& mode);

    // The example exchanges every cleanup session starts with.
    static const QList<Example>& exampleSeed();
};
