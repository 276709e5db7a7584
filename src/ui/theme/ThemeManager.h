#pragma once

#include "ui/theme/AppFont.h"
#include "ui/theme/AppTheme.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ReadingComfort.h"
#include "ui/theme/Typography.h"

#include <QFont>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantMap>

class DesktopAppearance;

// The look every window draws with: the chosen theme and its palette (the
// high-contrast variant while the desktop asks for more contrast), the
// interface typeface, the reading comfort and the desktop's reduce-motion
// wish. Loaded from the settings file once; each set() writes its keys back.
// QML: the singleton ThemeManager.
class ThemeManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString theme READ themeRaw NOTIFY themeChanged)
    Q_PROPERTY(Palette palette READ palette NOTIFY paletteChanged)
    Q_PROPERTY(bool systemIncreasedContrast READ systemIncreasedContrast NOTIFY systemIncreasedContrastChanged)
    Q_PROPERTY(QString font READ fontRaw NOTIFY fontChanged)
    Q_PROPERTY(QString family READ family NOTIFY fontChanged)
    Q_PROPERTY(QString monoFamily READ monoFamily CONSTANT)
    Q_PROPERTY(ReadingComfort comfort READ comfort NOTIFY comfortChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(QStringList themes READ themes CONSTANT)
    Q_PROPERTY(QStringList fonts READ fonts CONSTANT)
    Q_PROPERTY(Typography* typography READ typography NOTIFY typographyChanged)

public:
    // Reads the look from the settings file and follows `appearance`.
    explicit ThemeManager(DesktopAppearance* appearance, QObject* parent = nullptr);

    // The one instance, built on first use over the desktop portal.
    static ThemeManager* shared();
    static ThemeManager* create(QQmlEngine*, QJSEngine*);

    AppTheme theme() const { return theme_; }
    const Palette& palette() const { return palette_; }
    bool systemIncreasedContrast() const { return systemIncreasedContrast_; }
    AppFont font() const { return font_; }
    const QString& family() const { return family_; }
    QString monoFamily() const;
    const ReadingComfort& comfort() const { return comfort_; }
    bool reduceMotion() const { return reduceMotion_; }

    // Direct assignments: the look changes, the settings file does not.
    void setTheme(AppTheme theme);
    void setSystemIncreasedContrast(bool on);
    void setFont(AppFont font);
    void setComfort(const ReadingComfort& comfort);

    // The whole look as plain values (theme, contrast, typeface, reading
    // comfort, reduced motion), for a process that draws with it too; and
    // that look taken over by direct assignments (an absent value stays).
    QVariantMap look() const;
    void applyLook(const QVariantMap& look);
    void setReduceMotion(bool on);

    // Change the look and write it to the settings file.
    void set(AppTheme theme);
    void set(AppFont font);
    void set(const ReadingComfort& comfort);

    // The same for QML, by raw value; an unknown value changes nothing.
    Q_INVOKABLE void setThemeNamed(const QString& raw);
    Q_INVOKABLE void setFontNamed(const QString& raw);
    Q_INVOKABLE void setComfortValues(double textScale, double letterSpacing, double lineSpacing, bool bolderText);
    Q_INVOKABLE QString themeDisplayName(const QString& raw) const;
    Q_INVOKABLE QString fontDisplayName(const QString& raw) const;
    Q_INVOKABLE QString fontFamily(const QString& raw) const;

    // The font functions for QML bindings; notifies on every change of the
    // typeface or the reading comfort.
    Typography* typography() { return &typography_; }

    // The interface font: `size` points times the text scale, `weight` (one
    // step heavier with bolder text), the comfort's tracking.
    QFont display(double size, int weight) const;
    // The same in the monospaced family.
    QFont mono(double size, int weight) const;
    // `color` at opacity `opacity`.
    Q_INVOKABLE QColor alpha(const QColor& color, double opacity) const;
    // `font` with its tracking set to `tracking` points, in capitals when asked.
    QFont tracked(const QFont& font, double tracking, bool upperCase = false) const;
    // Point size a font builder asks for at this text scale.
    double scaled(double size) const { return size * comfort_.textScale; }
    // Height of one line of `font` with the comfort's extra line spacing.
    double lineHeight(const QFont& font) const;

    // The next heavier weight (QFont::Weight values).
    static int bolder(int weight);

    QStringList themes() const;
    QStringList fonts() const;

Q_SIGNALS:
    void themeChanged();
    void paletteChanged();
    void systemIncreasedContrastChanged();
    void fontChanged();
    void comfortChanged();
    void reduceMotionChanged();
    void typographyChanged();
    // Any part of the look changed.
    void lookChanged();

private:
    QFont build(const QString& family, double size, int weight) const;
    void refreshPalette();
    void followAppearance();
    QString themeRaw() const { return AppThemes::rawValue(theme_); }
    QString fontRaw() const { return AppFonts::rawValue(font_); }

    DesktopAppearance* appearance_;
    AppTheme theme_ = AppTheme::ebonDark;
    Palette palette_;
    bool systemIncreasedContrast_ = false;
    AppFont font_ = AppFont::spaceGrotesk;
    QString family_;
    ReadingComfort comfort_;
    bool reduceMotion_ = false;
    Typography typography_ { *this };
};
