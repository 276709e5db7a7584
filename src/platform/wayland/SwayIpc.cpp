#include "platform/wayland/SwayIpc.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>

#include <cstring>

namespace SwayIpc {

namespace {

constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr qsizetype kHeader = sizeof kMagic + 2 * sizeof(quint32);
// sway answers at once; a socket that does not is not worth holding the
// insertion up for.
constexpr int kAnswerMs = 500;
// A tree far larger than any desktop's is not read.
constexpr quint32 kMaxPayload = 64u << 20;

} // namespace

QByteArray frame(quint32 type, const QByteArray& payload)
{
    // Lengths and types in the machine's own byte order.
    const quint32 length = quint32(payload.size());
    QByteArray out(kMagic, sizeof kMagic);
    out.append(reinterpret_cast<const char*>(&length), sizeof length);
    out.append(reinterpret_cast<const char*>(&type), sizeof type);
    return out + payload;
}

std::optional<QByteArray> reply(const QByteArray& buffer, quint32 type)
{
    if (buffer.size() < kHeader || std::memcmp(buffer.constData(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    quint32 length = 0, got = 0;
    std::memcpy(&length, buffer.constData() + sizeof kMagic, sizeof length);
    std::memcpy(&got, buffer.constData() + sizeof kMagic + sizeof length, sizeof got);
    if (got != type || length > kMaxPayload || buffer.size() < kHeader + qsizetype(length))
        return std::nullopt;
    return buffer.mid(kHeader, length);
}

qint64 focusedPidIn(const QJsonObject& node)
{
    if (node.value(QStringLiteral("focused")).toBool())
        return qint64(node.value(QStringLiteral("pid")).toDouble());
    for (const char* key : {"nodes", "floating_nodes"}) {
        for (const QJsonValue& child : node.value(QLatin1String(key)).toArray()) {
            if (const qint64 pid = focusedPidIn(child.toObject()))
                return pid;
        }
    }
    return 0;
}

std::optional<qint64> focusedPid(const QString& socket)
{
    if (socket.isEmpty())
        return std::nullopt;
    QLocalSocket ipc;
    ipc.connectToServer(socket);
    if (!ipc.waitForConnected(kAnswerMs))
        return std::nullopt;
    ipc.write(frame(getTree));
    ipc.flush();
    QElapsedTimer clock;
    clock.start();
    QByteArray buffer;
    std::optional<QByteArray> tree;
    while (!(tree = reply(buffer, getTree))) {
        // A reply of another kind, or garbage, ends it.
        if (buffer.size() >= kHeader && std::memcmp(buffer.constData(), kMagic, sizeof kMagic) != 0)
            return std::nullopt;
        const int left = kAnswerMs - int(clock.elapsed());
        if (left <= 0 || !ipc.waitForReadyRead(left))
            return std::nullopt;
        buffer += ipc.readAll();
    }
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(*tree, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return focusedPidIn(doc.object());
}

} // namespace SwayIpc
