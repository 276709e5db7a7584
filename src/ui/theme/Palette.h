#pragma once

#include <QColor>
#include <QMetaType>

// The colours every view draws with, by role, and the colour scheme they are
// meant for. QML reads them as ThemeManager.palette.<role>.
struct Palette {
    Q_GADGET
    Q_PROPERTY(QColor bg MEMBER bg)
    Q_PROPERTY(QColor side MEMBER side)
    Q_PROPERTY(QColor card MEMBER card)
    Q_PROPERTY(QColor cardHi MEMBER cardHi)
    Q_PROPERTY(QColor line MEMBER line)
    Q_PROPERTY(QColor lineHi MEMBER lineHi)
    Q_PROPERTY(QColor ink MEMBER ink)
    Q_PROPERTY(QColor ink2 MEMBER ink2)
    Q_PROPERTY(QColor ink3 MEMBER ink3)
    Q_PROPERTY(QColor accent MEMBER accent)
    Q_PROPERTY(QColor accentInk MEMBER accentInk)
    Q_PROPERTY(QColor plum MEMBER plum)
    Q_PROPERTY(QColor plumInk MEMBER plumInk)
    Q_PROPERTY(QColor live MEMBER live)
    Q_PROPERTY(QColor green MEMBER green)
    Q_PROPERTY(QColor warn MEMBER warn)
    Q_PROPERTY(QColor keyInk MEMBER keyInk)
    Q_PROPERTY(QString scheme READ schemeName)
    Q_PROPERTY(bool dark READ isDark)

public:
    enum class Scheme { light, dark };

    QColor bg, side, card, cardHi, line, lineHi, ink, ink2, ink3;
    QColor accent, accentInk, plum, plumInk, live, green, warn;
    // The text of a key cap on its accent tint, and of a shortcut inside a
    // sentence: the accent, or the ink where the accent cannot reach the
    // theme's contrast there (7:1 in the high-contrast themes).
    QColor keyInk;
    Scheme scheme = Scheme::dark;

    bool isDark() const { return scheme == Scheme::dark; }
    QString schemeName() const { return isDark() ? QStringLiteral("dark") : QStringLiteral("light"); }

    friend bool operator==(const Palette&, const Palette&) = default;
};
