#pragma once

#include <QMetaType>

// How the user likes to read: a factor on every font size, extra tracking
// and line spacing in points, and one weight step heavier.
struct ReadingComfort {
    Q_GADGET
    Q_PROPERTY(double textScale MEMBER textScale)
    Q_PROPERTY(double letterSpacing MEMBER letterSpacing)
    Q_PROPERTY(double lineSpacing MEMBER lineSpacing)
    Q_PROPERTY(bool bolderText MEMBER bolderText)

public:
    double textScale = 1;
    double letterSpacing = 0;
    double lineSpacing = 0;
    bool bolderText = false;

    // The ranges a stored value is brought into when it is loaded.
    ReadingComfort clamped() const;

    friend bool operator==(const ReadingComfort&, const ReadingComfort&) = default;
};
