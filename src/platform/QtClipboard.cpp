#include "platform/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// Content we put on the clipboard that notes when it is handed out. Qt asks
// it for data to answer another application's request (or when this process
// reads its own clipboard); the list of formats it offers comes from
// formats(), which does not count.
class NotingMimeData final : public QMimeData {
public:
    explicit NotingMimeData(std::shared_ptr<std::atomic<bool>> fetched)
        : m_fetched(std::move(fetched))
    {
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        m_fetched->store(true);
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    std::shared_ptr<std::atomic<bool>> m_fetched;
};

} // namespace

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
        m_fetched.reset();
        board->clear(QClipboard::Clipboard);
        return m_token;
    }
    // The X11 clipboard holds a single item; later items have nowhere to go.
    m_fetched = std::make_shared<std::atomic<bool>>(false);
    auto* data = new NotingMimeData(m_fetched);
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

bool QtClipboard::offerSelection(const QString& text)
{
    QClipboard* board = QGuiApplication::clipboard();
    if (!board->supportsSelection() || !m_fetched)
        return false;
    auto* data = new NotingMimeData(m_fetched);
    data->setText(text);
    board->setMimeData(data, QClipboard::Selection);
    return true;
}

bool QtClipboard::fetchedSince(quint64 token)
{
    if (token != m_token || !m_fetched)
        return true; // not ours to tell any more
    // Platforms without a shared clipboard hand nothing out.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    return m_fetched->load();
}

QString QtClipboard::text()
{
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}
