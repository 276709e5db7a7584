#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

// A small HTTP/1.1 file server on 127.0.0.1 for download tests: GET with an
// optional "Range: bytes=N-", one request per connection.
class LocalModelServer : public QObject {
public:
    enum class Mode { Normal, Truncate, ServerError, IgnoreRange };

    LocalModelServer();

    QUrl base() const;
    void serve(const QString& path, const QByteArray& body) { m_files.insert(path, body); }
    void setMode(Mode mode) { m_mode = mode; }

    int requestCount() const { return m_requests.size(); }
    // The Range header of each request, empty when there was none.
    const QList<QByteArray>& ranges() const { return m_ranges; }

private:
    void onConnection();

    QTcpServer m_server;
    QHash<QString, QByteArray> m_files;
    Mode m_mode = Mode::Normal;
    QList<QString> m_requests;
    QList<QByteArray> m_ranges;
};
