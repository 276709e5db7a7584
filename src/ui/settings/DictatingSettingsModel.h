#pragma once

#include "ui/kit/ChoiceListModel.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>

class DictationModel;
Q_MOC_INCLUDE("app/DictationModel.h")

// The Dictating settings page: sounds, the live line, quieting other audio,
// stopping on silence, pressing Return afterwards and translation. Every
// property reads the session's settings and writes its one key through the
// session.
class DictatingSettingsModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(DictationModel* session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool soundCues READ soundCues WRITE setSoundCues NOTIFY settingsChanged)
    Q_PROPERTY(bool hudLivePreview READ hudLivePreview WRITE setHudLivePreview NOTIFY settingsChanged)
    Q_PROPERTY(bool muteWhileDictating READ muteWhileDictating NOTIFY settingsChanged)
    Q_PROPERTY(bool autoStopOnSilence READ autoStopOnSilence WRITE setAutoStopOnSilence NOTIFY settingsChanged)
    Q_PROPERTY(qint64 silenceStopMs READ silenceStopMs NOTIFY settingsChanged)
    Q_PROPERTY(double silenceSeconds READ silenceSeconds WRITE setSilenceSeconds NOTIFY settingsChanged)
    Q_PROPERTY(QString silenceText READ silenceText NOTIFY settingsChanged)
    Q_PROPERTY(QString autoSubmitModifier READ autoSubmitModifier WRITE setAutoSubmitModifier NOTIFY settingsChanged)
    Q_PROPERTY(bool autoSubmitClash READ autoSubmitClash NOTIFY settingsChanged)
    Q_PROPERTY(bool autoSubmitAvailable READ autoSubmitAvailable NOTIFY settingsChanged)
    Q_PROPERTY(bool translateEnabled READ translateEnabled WRITE setTranslateEnabled NOTIFY settingsChanged)
    Q_PROPERTY(QString translateLang READ translateLang WRITE setTranslateLang NOTIFY settingsChanged)
    Q_PROPERTY(ChoiceListModel* autoSubmitOptions READ autoSubmitOptions CONSTANT)
    Q_PROPERTY(ChoiceListModel* languages READ languages CONSTANT)
    Q_PROPERTY(LangStatus langStatus READ langStatus NOTIFY langStatusChanged)
    Q_PROPERTY(QString langNote READ langNote NOTIFY langStatusChanged)
    Q_PROPERTY(bool showQuietExplainer READ showQuietExplainer WRITE setShowQuietExplainer NOTIFY showQuietExplainerChanged)

public:
    enum LangStatus { Unknown, Installed, NotDownloaded, Unsupported };
    Q_ENUM(LangStatus)

    explicit DictatingSettingsModel(QObject* parent = nullptr);

    void classBegin() override {}
    void componentComplete() override { checkLang(); }

    DictationModel* session() const { return session_; }
    void setSession(DictationModel* session);

    bool soundCues() const;
    void setSoundCues(bool on);
    bool hudLivePreview() const;
    void setHudLivePreview(bool on);
    bool muteWhileDictating() const;
    // The quiet switch flipped: off is stored at once; on goes through the
    // explainer unless it is on already.
    Q_INVOKABLE void requestMute(bool on);
    // "Continue" in the explainer.
    Q_INVOKABLE void confirmMute();
    bool autoStopOnSilence() const;
    void setAutoStopOnSilence(bool on);
    qint64 silenceStopMs() const;
    double silenceSeconds() const;
    // Stores whole multiples of 500 ms.
    void setSilenceSeconds(double seconds);
    QString silenceText() const;
    static qint64 msForSeconds(double seconds);
    QString autoSubmitModifier() const;
    void setAutoSubmitModifier(const QString& value);
    bool autoSubmitClash() const;
    // Whether held keys can be seen at all: never on Wayland, which tells no
    // app what is held for another.
    bool autoSubmitAvailable() const { return autoSubmitAvailable_; }
    void setAutoSubmitAvailable(bool available);
    bool translateEnabled() const;
    void setTranslateEnabled(bool on);
    QString translateLang() const;
    // Stores the language and looks up its availability anew.
    void setTranslateLang(const QString& name);

    ChoiceListModel* autoSubmitOptions() { return &autoSubmitOptions_; }
    ChoiceListModel* languages() { return &languages_; }
    LangStatus langStatus() const { return langStatus_; }
    QString langNote() const;
    // Looks up whether the stored language can be translated to.
    Q_INVOKABLE void checkLang();

    bool showQuietExplainer() const { return showQuietExplainer_; }
    void setShowQuietExplainer(bool on);

Q_SIGNALS:
    void sessionChanged();
    void settingsChanged();
    void langStatusChanged();
    void showQuietExplainerChanged();

private:
    void store(const char* key, const QJsonValue& value);

    QPointer<DictationModel> session_;
    ChoiceListModel autoSubmitOptions_;
    bool autoSubmitAvailable_ = true;
    ChoiceListModel languages_;
    LangStatus langStatus_ = Unknown;
    bool showQuietExplainer_ = false;
};
