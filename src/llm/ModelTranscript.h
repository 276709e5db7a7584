#pragma once

#include <QList>
#include <QString>

// The history a language-model session starts from: instructions, then
// example exchanges (the user's prompt and the model's response).
struct ModelTranscript {
    struct Turn {
        QString prompt;
        QString response;
    };

    QString instructions;
    QList<Turn> turns;
};
