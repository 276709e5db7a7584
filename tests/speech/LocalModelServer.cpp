#include "LocalModelServer.h"

#include <QHostAddress>
#include <QTcpSocket>

LocalModelServer::LocalModelServer()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { onConnection(); });
}

QUrl LocalModelServer::base() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/hub").arg(m_server.serverPort()));
}

void LocalModelServer::onConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
            const QString path = QUrl(QString::fromLatin1(request.value(1))).path();
            QByteArray range;
            for (const QByteArray& line : lines)
                if (line.toLower().startsWith("range:"))
                    range = line.mid(6).trimmed();
            m_requests.append(path);
            m_ranges.append(range);

            auto reply = [socket](const QByteArray& status, const QByteArray& headers, const QByteArray& body) {
                socket->write("HTTP/1.1 " + status + "\r\nConnection: close\r\n" + headers + "\r\n" + body);
                socket->disconnectFromHost();
            };
            if (m_mode == Mode::ServerError || !m_files.contains(path)) {
                const bool missing = m_mode != Mode::ServerError;
                reply(missing ? "404 Not Found" : "500 Internal Server Error", "Content-Length: 0\r\n", {});
                return;
            }
            const QByteArray& file = m_files.value(path);
            qint64 start = 0;
            if (range.startsWith("bytes=") && m_mode != Mode::IgnoreRange)
                start = range.mid(6, range.indexOf('-') - 6).toLongLong();
            if (start >= file.size() && start > 0) {
                reply("416 Range Not Satisfiable", "Content-Range: bytes */" + QByteArray::number(file.size()) + "\r\n", {});
                return;
            }
            const QByteArray body = file.mid(start);
            QByteArray headers = "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
            QByteArray status = "200 OK";
            if (start > 0) {
                status = "206 Partial Content";
                headers += "Content-Range: bytes " + QByteArray::number(start) + '-'
                    + QByteArray::number(file.size() - 1) + '/' + QByteArray::number(file.size()) + "\r\n";
            }
            if (m_mode == Mode::Truncate) {
                socket->write("HTTP/1.1 " + status + "\r\nConnection: close\r\n" + headers + "\r\n" + body.left(body.size() / 2));
                socket->disconnectFromHost();
                return;
            }
            reply(status, headers, body);
        });
    }
}
