#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

class DictationModel;
Q_MOC_INCLUDE("app/DictationModel.h")

// The About settings page: the installed version and any newer one, the
// manual and automatic update checks, and the help rows (diagnostics,
// setup again, the legal texts).
class AboutSettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DictationModel* session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool checkForUpdates READ checkForUpdates WRITE setCheckForUpdates NOTIFY settingsChanged)
    Q_PROPERTY(bool betaUpdates READ betaUpdates WRITE setBetaUpdates NOTIFY settingsChanged)
    Q_PROPERTY(QString versionText READ versionText NOTIFY updateChanged)
    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY updateChanged)
    Q_PROPERTY(QString updateText READ updateText NOTIFY updateChanged)
    Q_PROPERTY(QUrl downloadUrl READ downloadUrl NOTIFY updateChanged)
    Q_PROPERTY(bool updateChecking READ updateChecking NOTIFY updateChanged)
    Q_PROPERTY(QString checkResult READ checkResult NOTIFY updateChanged)
    Q_PROPERTY(QString runningVersionText READ runningVersionText CONSTANT)
    Q_PROPERTY(QString checkCaption READ checkCaption CONSTANT)
    Q_PROPERTY(QString checkExplanation READ checkExplanation CONSTANT)
    Q_PROPERTY(QString privacyText READ privacyText CONSTANT)
    Q_PROPERTY(QString termsText READ termsText CONSTANT)

public:
    using QObject::QObject;

    DictationModel* session() const { return session_; }
    void setSession(DictationModel* session);

    bool checkForUpdates() const;
    void setCheckForUpdates(bool on);
    bool betaUpdates() const;
    void setBetaUpdates(bool on);

    QString versionText() const;
    bool updateAvailable() const;
    QString updateText() const;
    // The download page, its beta page while beta versions are on.
    QUrl downloadUrl() const;
    bool updateChecking() const;
    // What the last "Check now" found, when it found no newer version: that
    // this one is the newest, or why the check could not tell. Empty before
    // a check ends and while an update is offered.
    QString checkResult() const;
    // Under "Restart to finish updating": which version still runs.
    QString runningVersionText() const;
    Q_INVOKABLE void checkNow();
    Q_INVOKABLE void runSetupAgain();
    // Tells screen-reader users that the report is on the clipboard.
    Q_INVOKABLE void announceCopied();

    QString checkCaption() const;
    QString checkExplanation() const;
    QString privacyText() const;
    QString termsText() const;

Q_SIGNALS:
    void sessionChanged();
    void settingsChanged();
    void updateChanged();

private:
    QPointer<DictationModel> session_;
};
