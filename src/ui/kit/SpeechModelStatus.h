#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

class DictationModel;

Q_MOC_INCLUDE("app/DictationModel.h")

// What the screens say about the speech model: whether dictation can work
// now, what downloads and how far, and the retry. Follows the session.
class SpeechModelStatus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DictationModel* session READ session WRITE setSession NOTIFY changed)
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    Q_PROPERTY(QString downloadText READ downloadText NOTIFY changed)
    // Why it failed, naming the model, as every screen says it.
    Q_PROPERTY(QString problem READ problem NOTIFY changed)

public:
    // Ready: a model serves. Downloading: none serves yet and one is on its
    // way. Failed: none could be loaded. Loading: one loads from disk.
    enum State { Ready, Loading, Downloading, Failed };
    Q_ENUM(State)

    using QObject::QObject;

    DictationModel* session() const { return session_; }
    void setSession(DictationModel* session);

    State state() const;
    QString problem() const;
    bool downloading() const;
    double fraction() const;
    QString downloadText() const;

    // The line under a download bar; the percentage is truncated.
    static QString downloadLine(const QString& model, double fraction);

    // Loads the chosen model again, as choosing it anew does.
    Q_INVOKABLE void retry();

Q_SIGNALS:
    void changed();

private:
    QPointer<DictationModel> session_;
};
