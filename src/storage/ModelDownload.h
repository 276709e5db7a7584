#pragma once

#include <QByteArray>
#include <QFile>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

// Downloads one model file into "<target>.part" and only after its checks
// (size, SHA-256 and SHA-1 when known, then an optional content check) renames it to
// the target. Over HTTP(S) a part left by an earlier attempt is resumed with
// a Range request; a server that cannot continue it is asked for the whole
// file again. HTTPS never follows a redirect to plain HTTP.
// A part that failed a check is removed; one that was only interrupted (or
// cancelled) stays for the next attempt when the source can resume it.
class ModelDownload : public QObject {
    Q_OBJECT

public:
    // What kind of trouble ended a download, for what the user is told.
    enum class Failure {
        none,
        connection, // the server could not be reached, or the transfer broke off
        server,     // the server answered with an error or an unusable answer
        check,      // what arrived is not the expected file
        disk,       // the file could not be written
    };

    struct Expected {
        qint64 size = 0;        // 0: unknown
        QByteArray sha256Hex;   // empty: unknown
        // Returns an error text when the finished file is not usable.
        std::function<QString(const QString& path)> check;
        QByteArray sha1Hex;     // empty: unknown
    };

    // Reads the whole file (blocking: call it off the main thread) and
    // returns why it does not match the pinned sums, empty when it does or
    // when nothing is pinned.
    static QString digestProblem(const QString& path, const QByteArray& sha256Hex, const QByteArray& sha1Hex);

    ModelDownload(QUrl url, QString targetPath, Expected expected, QObject* parent = nullptr);
    ~ModelDownload() override;

    void start();
    void cancel();

    bool isRunning() const { return m_running; }
    qint64 received() const { return m_received; } // including the resumed part
    qint64 total() const { return m_total; }       // 0 while unknown
    QString targetPath() const { return m_target; }
    // Why the last attempt failed; none while running or after success.
    Failure failure() const { return m_failure; }

Q_SIGNALS:
    void progress(qint64 received, qint64 total);
    // Always emitted from the event loop, never from inside start().
    void finished(bool ok, const QString& error);

private:
    enum class Part { Keep, Remove };

    bool resumable() const;
    void request(qint64 from);
    bool onHead();
    void onReadyRead();
    void onFinished();
    void restartOrFail();
    void verify();
    void checkAndInstall();
    void fail(const QString& error, Part part, Failure kind);
    void failLater(const QString& error, Failure kind);
    void stopReply();

    QUrl m_url;
    QString m_target;
    Expected m_expected;
    QNetworkAccessManager* m_network;
    QPointer<QNetworkReply> m_reply;
    QPointer<QObject> m_hashing;
    QFile m_part;
    bool m_running = false;
    bool m_restarted = false;   // the one fresh start after an unusable answer
    // Per request:
    qint64 m_from = 0;          // bytes of the part this request continues
    qint64 m_received = 0;
    qint64 m_total = 0;
    bool m_headed = false;
    bool m_writing = false;
    bool m_accepted = false;    // the answer's body goes into the part
    bool m_restart = false;
    QString m_problem;
    Part m_problemPart = Part::Keep;
    Failure m_problemKind = Failure::none;
    Failure m_failure = Failure::none;
};
