#include "platform/QtClipboard.h"

#include "platform/X11SelectionReader.h"

#include <QCoro/QCoroFuture>

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSet>
#include <QtGui/qguiapplication_platform.h>
#include <QTimer>

#include <xcb/xcb.h>

// The X11 selection requests Qt is answering: the window that asked, seen
// before Qt handles the request, and every requestor whose request was
// answered with data from the content of the last write (0: this process
// read it itself).
class QtClipboard::Requests final : public QAbstractNativeEventFilter {
public:
    Requests() { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~Requests() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
            // Qt answers it right after this, synchronously.
            current = static_cast<const xcb_selection_request_event_t*>(message)->requestor;
            ++serial;
            QTimer::singleShot(0, QCoreApplication::instance(), [this] { current = 0; });
        }
        return false;
    }

    // A request being answered with data of the last write.
    void note()
    {
        answered.insert(current);
        if (current && serial != counted) {
            counted = serial;
            ++fetches;
            // Once the answer is out.
            if (told)
                QTimer::singleShot(0, QCoreApplication::instance(), told);
        }
    }

    void reset()
    {
        answered.clear();
        fetches = 0;
    }

    quint32 current = 0;
    QSet<quint32> answered;
    // Requests so far, and those answered with data of the last write.
    quint64 serial = 0;
    quint64 counted = 0;
    int fetches = 0;
    std::function<void()> told;
};

namespace {

// Content we put on the clipboard that notes when it is handed out. Qt asks
// it for data to answer another application's request (or when this process
// reads its own clipboard); the list of formats it offers comes from
// formats(), which does not count.
class NotingMimeData final : public QMimeData {
public:
    NotingMimeData(std::shared_ptr<std::atomic<bool>> fetched, std::function<void()> onFetch)
        : m_fetched(std::move(fetched))
        , m_onFetch(std::move(onFetch))
    {
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        m_fetched->store(true);
        if (m_onFetch)
            m_onFetch();
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    std::shared_ptr<std::atomic<bool>> m_fetched;
    std::function<void()> m_onFetch;
};

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The bits of a resource id that name the X client that made it.
quint32 clientBits()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    const xcb_setup_t* setup = connection ? xcb_get_setup(connection) : nullptr;
    return setup ? ~setup->resource_id_mask : 0;
}

} // namespace

QtClipboard::QtClipboard()
{
    if (onX11())
        m_requests = std::make_unique<Requests>();
}

QtClipboard::~QtClipboard() = default;

namespace {

QClipboard::Mode modeOf(Clipboard::Selection which)
{
    return which == Clipboard::Selection::primary ? QClipboard::Selection : QClipboard::Clipboard;
}

// What Qt holds for the mode: our own content, read in place.
Clipboard::Item localContent(QClipboard::Mode mode)
{
    Clipboard::Item item;
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode)) {
        for (const QString& format : data->formats())
            item.append({format, data->data(format)});
    }
    return item;
}

QMimeData* mimeDataOf(const Clipboard::Item& item)
{
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : item)
        data->setData(format, bytes);
    return data;
}

} // namespace

QCoro::Task<std::optional<QList<Clipboard::Item>>> QtClipboard::snapshot(Selection which)
{
    QClipboard* board = QGuiApplication::clipboard();
    const QClipboard::Mode mode = modeOf(which);
    if (mode == QClipboard::Selection && !board->supportsSelection())
        co_return QList<Item> {};
    std::optional<Item> item;
    const bool ours = mode == QClipboard::Selection ? board->ownsSelection() : board->ownsClipboard();
    if (ours || !onX11()) {
        item = localContent(mode);
    } else {
        // Qt would wait for another client's answers on this thread, one
        // format after another.
        const QFuture<std::optional<Item>> read
            = m_reader.submit<std::optional<Item>>([which] { return X11SelectionReader::read(which); });
        item = co_await read;
    }
    if (!item)
        co_return std::nullopt;
    if (item->isEmpty())
        co_return QList<Item> {};
    co_return QList<Item> {*item};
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
    if (m_requests)
        m_requests->reset();
    auto* data = new NotingMimeData(m_fetched, noteRequestor());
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
    auto* data = new NotingMimeData(m_fetched, noteRequestor());
    data->setText(text);
    m_selection = data;
    board->setMimeData(data, QClipboard::Selection);
    return true;
}

void QtClipboard::restoreSelection(const QList<Item>& items)
{
    QClipboard* board = QGuiApplication::clipboard();
    const bool ours = m_selection && board->ownsSelection() && board->mimeData(QClipboard::Selection) == m_selection.data();
    m_selection.clear();
    // Someone has selected something since: theirs stays.
    if (!ours)
        return;
    if (items.isEmpty() || items.first().isEmpty())
        board->clear(QClipboard::Selection);
    else
        board->setMimeData(mimeDataOf(items.first()), QClipboard::Selection);
}

std::function<void()> QtClipboard::noteRequestor()
{
    if (!m_requests)
        return {};
    Requests* requests = m_requests.get();
    // Outside a request (0): this process reading its own content.
    return [requests] { requests->note(); };
}

void QtClipboard::onFetched(std::function<void()> told)
{
    if (m_requests)
        m_requests->told = std::move(told);
}

int QtClipboard::fetches(quint64 token) const
{
    if (token != m_token || !m_fetched || !m_requests)
        return -1;
    return m_requests->fetches;
}

bool QtClipboard::fetchedBy(quint64 token, const RunningApp& app)
{
    if (!fetchedSince(token))
        return false;
    if (token != m_token || !m_fetched || !m_requests)
        return true; // cannot be told
    // Another client is told by its window (a window of ours reads our
    // content in the process, without a request).
    if (app.pid != QCoreApplication::applicationPid() && (!clientBits() || !app.window))
        return true;
    return seenFetchedBy(token, app);
}

bool QtClipboard::seenFetchedBy(quint64 token, const RunningApp& app)
{
    if (token != m_token || !m_fetched || !m_requests || !m_fetched->load())
        return false;
    // Read in the process: no request.
    if (app.pid == QCoreApplication::applicationPid())
        return m_requests->answered.contains(0);
    const quint32 client = clientBits();
    if (!client || !app.window)
        return false;
    const quint32 target = quint32(app.window) & client;
    return std::any_of(m_requests->answered.cbegin(), m_requests->answered.cend(),
                       [&](quint32 requestor) { return requestor && (requestor & client) == target; });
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
