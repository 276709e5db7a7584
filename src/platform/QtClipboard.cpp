#include "platform/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

QList<Clipboard::Item> QtClipboard::snapshot()
{
    QClipboard* board = QGuiApplication::clipboard();
    const QMimeData* data = board->mimeData(QClipboard::Clipboard);
    if (!data)
        return {};
    Item item;
    for (const QString& format : data->formats())
        item.append({format, data->data(format)});
    if (item.isEmpty())
        return {};
    return {item};
}

quint64 QtClipboard::write(const QList<Item>& items)
{
    QClipboard* board = QGuiApplication::clipboard();
    ++m_token;
    if (items.isEmpty()) {
        m_last.clear();
        board->clear(QClipboard::Clipboard);
        return m_token;
    }
    // The X11 clipboard holds a single item; later items have nowhere to go.
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : items.first())
        data->setData(format, bytes);
    m_last = data;
    board->setMimeData(data, QClipboard::Clipboard);
    return m_token;
}

bool QtClipboard::unchangedSince(quint64 token)
{
    if (token != m_token)
        return false;
    QClipboard* board = QGuiApplication::clipboard();
    if (!m_last) {
        // We emptied it: unchanged while nobody has put anything there.
        const QMimeData* data = board->mimeData(QClipboard::Clipboard);
        return !data || data->formats().isEmpty();
    }
    // Platforms without a shared clipboard never lose ownership.
    const bool owned = board->ownsClipboard() || QGuiApplication::platformName() != QLatin1String("xcb");
    return owned && board->mimeData(QClipboard::Clipboard) == m_last.data();
}

QString QtClipboard::text()
{
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}
