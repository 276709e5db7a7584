#pragma once

#include <QString>

// A pending offer to learn a corrected word.
struct LearnPrompt {
    QString term;     // the word as it should be spelled
    QString variant;  // the form the recognizer produced
    bool confirmed = false; // already learned; the prompt only reports it
};
