#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QTimer>

class DictationModel;

Q_MOC_INCLUDE("app/DictationModel.h")

// What the screens say about the speech model: whether dictation can work
// now, what downloads and how far, and the retry with its attempt and result.
// Follows the session.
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
    // The missing model in one sentence with what to do about it.
    Q_PROPERTY(QString missingText READ missingText NOTIFY changed)
    // A retry runs: from the press until the model serves or is missing
    // again, and for a moment at least, so that it shows.
    Q_PROPERTY(bool retrying READ retrying NOTIFY changed)
    // When the last retry ended without a model, say so; empty otherwise.
    Q_PROPERTY(QString retryResult READ retryResult NOTIFY changed)

public:
    // Ready: a model serves. Downloading: none serves yet and one is on its
    // way. Failed: none could be loaded. Loading: one loads from disk.
    enum State { Ready, Loading, Downloading, Failed };
    Q_ENUM(State)

    explicit SpeechModelStatus(QObject* parent = nullptr);

    DictationModel* session() const { return session_; }
    void setSession(DictationModel* session);

    State state() const;
    QString problem() const;
    bool downloading() const;
    double fraction() const;
    QString downloadText() const;
    QString missingText() const;
    bool retrying() const { return attempting_; }
    QString retryResult() const { return retryResult_; }
    // How long a retry shows at the least.
    void setShortestAttemptMs(int ms) { shortest_.setInterval(ms); }

    // The line under a download bar; the percentage is truncated.
    static QString downloadLine(const QString& model, double fraction);

    // Loads the chosen model again, as choosing it anew does.
    Q_INVOKABLE void retry();

Q_SIGNALS:
    void changed();

private:
    void settle();

    QPointer<DictationModel> session_;
    QTimer shortest_;
    bool attempting_ = false;
    QString retryResult_;
};
