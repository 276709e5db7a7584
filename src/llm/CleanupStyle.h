#pragma once

#include <QString>

// A cleanup style of the user's own: instructions for the language model.
struct CleanupStyle {
    QString id;       // upper-case UUID, never changed
    QString name;     // trimmed, never empty
    QString prompt;   // may be empty

    bool operator==(const CleanupStyle&) const = default;
};
