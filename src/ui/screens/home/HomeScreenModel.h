#pragma once

#include "app/DictationModel.h"
#include "insertion/PermissionCheck.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <QTimeZone>

// The home screen's figures and actions over the session: the six stat
// cards, the hourly rhythm and the time split, the warning banners' texts,
// the styles offered for re-cleaning the latest output and whether the
// newest dictation can be edited. Recomputed whenever the session publishes.
class HomeScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DictationModel* model READ model WRITE setModel NOTIFY modelChanged)

    Q_PROPERTY(QString dictations READ dictations NOTIFY figuresChanged)
    Q_PROPERTY(QString wordsDictated READ wordsDictated NOTIFY figuresChanged)
    Q_PROPERTY(QString timeSaved READ timeSaved NOTIFY figuresChanged)
    Q_PROPERTY(QString fasterThanTyping READ fasterThanTyping NOTIFY figuresChanged)
    Q_PROPERTY(QString speakingSpeed READ speakingSpeed NOTIFY figuresChanged)
    Q_PROPERTY(QString endToEnd READ endToEnd NOTIFY figuresChanged)
    Q_PROPERTY(bool hasHistory READ hasHistory NOTIFY figuresChanged)
    Q_PROPERTY(QList<int> hourCounts READ hourCounts NOTIFY figuresChanged)
    Q_PROPERTY(double speakMinutes READ speakMinutes NOTIFY figuresChanged)
    Q_PROPERTY(double procMinutes READ procMinutes NOTIFY figuresChanged)

    Q_PROPERTY(QString secureInputMessage READ secureInputMessage NOTIFY bannersChanged)
    // On Wayland, until the desktop's own binding has pressed the shortcut
    // once: it still has to be set up (Settings → General says how).
    Q_PROPERTY(bool shortcutSetupNeeded READ shortcutSetupNeeded NOTIFY bannersChanged)
    Q_PROPERTY(QString shortcutSetupMessage READ shortcutSetupMessage CONSTANT)
    // Without a session bus: what is off for it; empty with one.
    Q_PROPERTY(QString sessionBusMessage READ sessionBusMessage NOTIFY bannersChanged)
    Q_PROPERTY(QString sessionBusTitle READ sessionBusTitle CONSTANT)
    Q_PROPERTY(QStringList styleNames READ styleNames NOTIFY stylesChanged)
    Q_PROPERTY(bool restyleEnabled READ restyleEnabled NOTIFY restyleChanged)
    Q_PROPERTY(QString latestEntryId READ latestEntryId NOTIFY latestChanged)

public:
    explicit HomeScreenModel(QObject* parent = nullptr);

    DictationModel* model() const { return model_; }
    void setModel(DictationModel* model);
    // Days and hours are counted in this zone (the system's by default).
    void setTimeZone(const QTimeZone& zone);

    QString dictations() const { return dictations_; }
    QString wordsDictated() const { return wordsDictated_; }
    QString timeSaved() const { return timeSaved_; }
    QString fasterThanTyping() const { return fasterThanTyping_; }
    QString speakingSpeed() const { return speakingSpeed_; }
    QString endToEnd() const { return endToEnd_; }
    bool hasHistory() const { return hasHistory_; }
    QList<int> hourCounts() const { return hourCounts_; }
    double speakMinutes() const { return speakMinutes_; }
    double procMinutes() const { return procMinutes_; }
    bool shortcutSetupNeeded() const;
    QString shortcutSetupMessage() const;
    QString sessionBusMessage() const;
    QString sessionBusTitle() const;
    QString secureInputMessage() const { return secureInputMessage_; }
    QStringList styleNames() const { return styleNames_; }
    bool restyleEnabled() const { return restyleEnabled_; }
    // The newest history entry when it is the latest output; else empty.
    QString latestEntryId() const { return latestEntryId_; }

    // The card texts, by the rules of each card.
    static QString speakingText(qint64 wpm);
    static QString endToEndText(qint64 wpm, qint64 typingWpm);

    // The banner of a missing permission ("microphone", "accessibility").
    Q_INVOKABLE QString permissionTitle(const QString& problem) const;
    Q_INVOKABLE QString permissionMessage(const QString& problem) const;
    // Whether the banner's button can do anything about the problem here.
    Q_INVOKABLE bool canOpenSettings(const QString& problem) const;

    // A missing permission's banner: what is off, what helps, and whether
    // its button can do anything here (`soundSettings`: the desktop's sound
    // settings can be opened).
    struct PermissionBanner {
        QString title;
        QString message;
        bool canOpenSettings = false;
    };
    static PermissionBanner permissionBanner(PermissionProblem problem, const PermissionCheck::DesktopAccess& access,
                                             bool soundSettings);
    Q_INVOKABLE void openSettings(const QString& problem) const;

    // Reloads the style list (each time the screen shows).
    Q_INVOKABLE void reloadStyles();
    // Re-cleans the latest output in the style at `index` of styleNames.
    Q_INVOKABLE void restyle(int index);
    // Shows the crash report in the file manager.
    Q_INVOKABLE void revealCrashReport() const;

Q_SIGNALS:
    void modelChanged();
    void figuresChanged();
    void bannersChanged();
    void stylesChanged();
    void restyleChanged();
    void latestChanged();

private:
    static PermissionBanner currentBanner(const QString& problem);
    void recomputeFigures();
    void recomputeBanners();
    void recomputeRestyle();
    void recomputeLatest();

    QPointer<DictationModel> model_;
    QTimeZone zone_ = QTimeZone::systemTimeZone();
    QString dictations_;
    QString wordsDictated_;
    QString timeSaved_;
    QString fasterThanTyping_;
    QString speakingSpeed_;
    QString endToEnd_;
    bool hasHistory_ = false;
    QList<int> hourCounts_;
    double speakMinutes_ = 0;
    double procMinutes_ = 0;
    QString secureInputMessage_;
    QStringList styleNames_;
    QStringList styleModes_;
    bool restyleEnabled_ = false;
    QString latestEntryId_;
};
