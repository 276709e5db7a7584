#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>

class DictationModel;
Q_MOC_INCLUDE("app/DictationModel.h")

// The Privacy & data settings page: history, the training log with its
// clips, and learning from corrections. Each switch stores its one key
// through the session; nothing stored is deleted or moved from here.
class PrivacySettingsModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(DictationModel* session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool saveHistory READ saveHistory WRITE setSaveHistory NOTIFY settingsChanged)
    Q_PROPERTY(bool logTraining READ logTraining WRITE setLogTraining NOTIFY settingsChanged)
    Q_PROPERTY(bool keepTrainingAudio READ keepTrainingAudio WRITE setKeepTrainingAudio NOTIFY settingsChanged)
    Q_PROPERTY(bool autoLearnEdits READ autoLearnEdits WRITE setAutoLearnEdits NOTIFY settingsChanged)
    Q_PROPERTY(QString trainingSummary READ trainingSummary NOTIFY trainingSummaryChanged)
    // Where Brainstorm's text is kept, and until when.
    Q_PROPERTY(QString brainstormCaption READ brainstormCaption CONSTANT)

public:
    using QObject::QObject;

    void classBegin() override {}
    void componentComplete() override { refreshTraining(); }

    DictationModel* session() const { return session_; }
    void setSession(DictationModel* session);

    bool saveHistory() const;
    void setSaveHistory(bool on);
    bool logTraining() const;
    void setLogTraining(bool on);
    bool keepTrainingAudio() const;
    void setKeepTrainingAudio(bool on);
    bool autoLearnEdits() const;
    void setAutoLearnEdits(bool on);

    QString trainingSummary() const { return trainingSummary_; }
    // Counts the training log's records and the size of its clips.
    Q_INVOKABLE void refreshTraining();
    Q_INVOKABLE void reveal();

    static QString summary(int samples, qint64 audioBytes);
    static QString brainstormCaption();

Q_SIGNALS:
    void sessionChanged();
    void settingsChanged();
    void trainingSummaryChanged();

private:
    void store(const char* key, bool value);

    QPointer<DictationModel> session_;
    QString trainingSummary_;
};
