#pragma once

#include "ui/kit/ChoiceListModel.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

class ThemeManager;
Q_MOC_INCLUDE("ui/theme/ThemeManager.h")

// The Appearance settings page over the theme manager: the theme and
// typeface pickers with their descriptions, and the reading-comfort sliders
// with the words shown beside them. Nothing is kept here.
class AppearanceSettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ThemeManager* manager READ manager WRITE setManager NOTIFY changed)
    Q_PROPERTY(ChoiceListModel* themeOptions READ themeOptions CONSTANT)
    Q_PROPERTY(ChoiceListModel* fontOptions READ fontOptions CONSTANT)
    Q_PROPERTY(QString theme READ theme WRITE setTheme NOTIFY changed)
    Q_PROPERTY(QString font READ font WRITE setFont NOTIFY changed)
    Q_PROPERTY(QString themeDescription READ themeDescription NOTIFY changed)
    Q_PROPERTY(QString fontDescription READ fontDescription NOTIFY changed)
    Q_PROPERTY(double textScale READ textScale WRITE setTextScale NOTIFY changed)
    Q_PROPERTY(double letterSpacing READ letterSpacing WRITE setLetterSpacing NOTIFY changed)
    Q_PROPERTY(double lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY changed)
    Q_PROPERTY(bool bolderText READ bolderText WRITE setBolderText NOTIFY changed)
    Q_PROPERTY(QString textSizeText READ textSizeText NOTIFY changed)
    Q_PROPERTY(QString letterSpacingText READ letterSpacingText NOTIFY changed)
    Q_PROPERTY(QString lineSpacingText READ lineSpacingText NOTIFY changed)
    Q_PROPERTY(bool standardComfort READ standardComfort NOTIFY changed)

public:
    explicit AppearanceSettingsModel(QObject* parent = nullptr);

    ThemeManager* manager() const;
    void setManager(ThemeManager* manager);

    ChoiceListModel* themeOptions() { return &themeOptions_; }
    ChoiceListModel* fontOptions() { return &fontOptions_; }
    QString theme() const;
    void setTheme(const QString& raw);
    QString font() const;
    void setFont(const QString& raw);
    QString themeDescription() const;
    QString fontDescription() const;

    double textScale() const;
    void setTextScale(double v);
    double letterSpacing() const;
    void setLetterSpacing(double v);
    double lineSpacing() const;
    void setLineSpacing(double v);
    bool bolderText() const;
    void setBolderText(bool on);
    bool standardComfort() const;
    Q_INVOKABLE void resetComfort();

    QString textSizeText() const { return percentText(textScale()); }
    QString letterSpacingText() const { return spacingWord(letterSpacing() / 1.5); }
    QString lineSpacingText() const { return spacingWord(lineSpacing() / 8); }

    static QString percentText(double scale);
    static QString spacingWord(double fraction);
    static QString themeDescription(const QString& raw);
    static QString fontDescription(const QString& raw);

Q_SIGNALS:
    void changed();

private:

    QPointer<ThemeManager> manager_;
    ChoiceListModel themeOptions_;
    ChoiceListModel fontOptions_;
};
