#include "platform/wayland/SwayIpc.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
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

namespace {

// One request and its reply's payload; none where sway is not there or
// did not answer in time.
std::optional<QByteArray> ask(const QString& socket, quint32 type, const QByteArray& payload = {})
{
    if (socket.isEmpty())
        return std::nullopt;
    QLocalSocket ipc;
    ipc.connectToServer(socket);
    if (!ipc.waitForConnected(kAnswerMs))
        return std::nullopt;
    ipc.write(frame(type, payload));
    ipc.flush();
    QElapsedTimer clock;
    clock.start();
    QByteArray buffer;
    std::optional<QByteArray> answer;
    while (!(answer = reply(buffer, type))) {
        // A reply of another kind, or garbage, ends it.
        if (buffer.size() >= kHeader && std::memcmp(buffer.constData(), kMagic, sizeof kMagic) != 0)
            return std::nullopt;
        const int left = kAnswerMs - int(clock.elapsed());
        if (left <= 0 || !ipc.waitForReadyRead(left))
            return std::nullopt;
        buffer += ipc.readAll();
    }
    return answer;
}

std::optional<QJsonObject> tree(const QString& socket)
{
    const std::optional<QByteArray> answer = ask(socket, getTree);
    if (!answer)
        return std::nullopt;
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(*answer, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// The windows of `pid` in the tree, in its order.
void windowsOf(const QJsonObject& node, qint64 pid, QList<QJsonObject>* found)
{
    if (qint64(node.value(QStringLiteral("pid")).toDouble()) == pid)
        found->append(node);
    for (const char* key : {"nodes", "floating_nodes"}) {
        for (const QJsonValue& child : node.value(QLatin1String(key)).toArray())
            windowsOf(child.toObject(), pid, found);
    }
}

} // namespace

std::optional<qint64> focusedPid(const QString& socket)
{
    const std::optional<QJsonObject> root = tree(socket);
    if (!root)
        return std::nullopt;
    return focusedPidIn(*root);
}

qint64 windowIn(const QJsonObject& node, qint64 pid, const QString& title)
{
    QList<QJsonObject> windows;
    if (pid > 0)
        windowsOf(node, pid, &windows);
    for (const QJsonObject& window : std::as_const(windows)) {
        if (window.value(QStringLiteral("name")).toString() == title)
            return qint64(window.value(QStringLiteral("id")).toDouble());
    }
    return windows.isEmpty() ? 0 : qint64(windows.first().value(QStringLiteral("id")).toDouble());
}

bool focusWindow(qint64 pid, const QString& title, const QString& socket)
{
    const std::optional<QJsonObject> root = tree(socket);
    const qint64 id = root ? windowIn(*root, pid, title) : 0;
    if (id <= 0)
        return false;
    // The window by sway's number for it: nothing of the title goes into
    // the command.
    const std::optional<QByteArray> answer = ask(socket, runCommand, QStringLiteral("[con_id=%1] focus").arg(id).toUtf8());
    const QJsonArray results = answer ? QJsonDocument::fromJson(*answer).array() : QJsonArray();
    return !results.isEmpty() && results.first().toObject().value(QStringLiteral("success")).toBool();
}

} // namespace SwayIpc
