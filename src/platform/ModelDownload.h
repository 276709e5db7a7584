#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

// Downloads one model file: into "<target>.part", hashed on the way, checked
// (size and SHA-256 when known, then an optional content check) and only
// then renamed to the target. A failed or cancelled download leaves no file.
class ModelDownload : public QObject {
    Q_OBJECT

public:
    struct Expected {
        qint64 size = 0;        // 0: unknown
        QByteArray sha256Hex;   // empty: unknown
        // Returns an error text when the finished file is not usable.
        std::function<QString(const QString& path)> check;
    };

    ModelDownload(QUrl url, QString targetPath, Expected expected, QObject* parent = nullptr);
    ~ModelDownload() override;

    void start();
    void cancel();

    bool isRunning() const { return m_reply != nullptr; }
    qint64 received() const { return m_received; }
    qint64 total() const { return m_total; }   // 0 while unknown
    QString targetPath() const { return m_target; }

Q_SIGNALS:
    void progress(qint64 received, qint64 total);
    void finished(bool ok, const QString& error);

private:
    void onReadyRead();
    void onFinished();
    void fail(const QString& error);

    QUrl m_url;
    QString m_target;
    Expected m_expected;
    QNetworkAccessManager* m_network;
    QPointer<QNetworkReply> m_reply;
    QFile m_part;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    qint64 m_received = 0;
    qint64 m_total = 0;
    bool m_writeFailed = false;
};
