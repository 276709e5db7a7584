#pragma once

#include <QFont>
#include <QObject>
#include <QQmlEngine>

class ThemeManager;

// The theme's fonts for QML, read as ThemeManager.typography.display(13,
// Font.Medium). A binding that calls a function cannot know what the result
// depends on; one that reads the `typography` property is re-evaluated each
// time the typeface or the reading comfort changes, so every text on show
// follows at once.
class Typography : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ThemeManager.typography")

public:
    explicit Typography(const ThemeManager& theme, QObject* parent = nullptr);

    Q_INVOKABLE QFont display(double size, int weight) const;
    Q_INVOKABLE QFont mono(double size, int weight) const;
    Q_INVOKABLE QFont tracked(const QFont& font, double tracking, bool upperCase = false) const;
    Q_INVOKABLE double scaled(double size) const;
    Q_INVOKABLE double lineHeight(const QFont& font) const;

private:
    const ThemeManager& theme_;
};
