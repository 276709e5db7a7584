#include "platform/wayland/WaylandClipboard.h"

#include "platform/wayland/WaylandConnection.h"

#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

#include <optional>
#include <QSet>

#include <wayland-client.h>

#include <QScopeGuard>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <csignal>
#include <pthread.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

struct WaylandClipboard::Offer {
    zwlr_data_control_offer_v1* proxy = nullptr;
    QStringList mimeTypes;
    ~Offer()
    {
        if (proxy)
            zwlr_data_control_offer_v1_destroy(proxy);
    }
};

struct WaylandClipboard::Source {
    zwlr_data_control_source_v1* proxy = nullptr;
    Item item;
    bool cancelled = false;
    bool fetched = false;
    // The processes that fetched it (0: one no longer holding the pipe;
    // -1: one we had no way to look for).
    QSet<qint64> readers;
    qint64 compositor = 0;
    ~Source()
    {
        if (proxy)
            zwlr_data_control_source_v1_destroy(proxy);
    }
    QByteArray dataFor(const QString& mimeType) const
    {
        for (const auto& [type, bytes] : item) {
            if (type == mimeType)
                return bytes;
        }
        // A text alias: the item's plain text.
        if (textAliases().contains(mimeType)) {
            for (const auto& [type, bytes] : item) {
                if (type == QLatin1String("text/plain"))
                    return bytes;
            }
        }
        return {};
    }
};

namespace {

constexpr int kReadTimeoutMs = 500;
constexpr qsizetype kMaxTypes = 24;

// Writes all of `data` to a pipe the reader may drain slowly; gives up
// after a while rather than hang on a reader that stopped reading. A reader
// that went away ends it without the signal that would end the program.
void writeAll(int fd, const QByteArray& data)
{
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    const auto restore = qScopeGuard([&] {
        const timespec now {0, 0};
        while (sigtimedwait(&pipeSignal, nullptr, &now) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    });
    qsizetype done = 0;
    QElapsedTimer waited;
    waited.start();
    while (done < data.size() && waited.elapsed() < 2000) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p {fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else {
            break;
        }
    }
}

// Whether the process is Xwayland, which fetches for X clients.
bool isXwayland(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "Xwayland";
}

// One look through /proc for a process other than `skip` holding the pipe
// (this process holds it as `fd` itself): its pid, or 0.
qint64 pipeHolder(int fd, const QByteArray& wanted, qint64 skip, DIR* proc)
{
    const QByteArray ownFd = QByteArray::number(fd);
    const qint64 self = ::getpid();
    const uid_t uid = ::getuid();
    ::rewinddir(proc);
    char link[64];
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end || pid == skip)
            continue;
        const QByteArray fds = "/proc/" + QByteArray(entry->d_name) + "/fd";
        struct stat owner {};
        if (::stat(fds.constData(), &owner) != 0 || (uid != 0 && owner.st_uid != uid))
            continue;
        DIR* dir = ::opendir(fds.constData());
        if (!dir)
            continue;
        qint64 found = 0;
        while (const dirent* f = ::readdir(dir)) {
            if (f->d_name[0] == '.' || (pid == self && ownFd == f->d_name))
                continue;
            const QByteArray path = fds + '/' + f->d_name;
            const ssize_t n = ::readlink(path.constData(), link, sizeof link);
            if (n == wanted.size() && std::memcmp(link, wanted.constData(), size_t(n)) == 0) {
                found = pid;
                break;
            }
        }
        ::closedir(dir);
        if (found)
            return found;
    }
    return 0;
}

} // namespace

qint64 WaylandClipboard::pipeReader(int fd, qint64 skip)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode))
        return -1;
    const QByteArray wanted = "pipe:[" + QByteArray::number(quint64(st.st_ino)) + ']';
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return -1;
    // A reader may hand its end on while we look: `wl-paste --watch` forks
    // its command with it and then closes its own copy. Once the pids have
    // wrapped the child's is below the parent's, and one pass can pass both
    // by; the reader cannot be gone before we write, so look again.
    qint64 found = 0;
    for (int pass = 0; pass < 3 && !found; ++pass)
        found = pipeHolder(fd, wanted, skip, proc);
    ::closedir(proc);
    return found;
}

bool WaylandClipboard::readBy(const QSet<qint64>& readers, const RunningApp& app)
{
    return std::any_of(readers.cbegin(), readers.cend(), [&app](qint64 reader) {
        // No way to tell who it was, the target itself, or Xwayland fetching
        // for an X client (which the target may be). A reader no longer
        // holding the pipe is not one that pastes.
        return reader < 0 || (reader > 0 && reader == app.pid) || (app.pid > 0 && reader > 0 && isXwayland(reader));
    });
}

namespace {

// The process at the other end of the connection: the compositor.
qint64 peerOf(int socket)
{
    ucred credentials {};
    socklen_t length = sizeof credentials;
    if (socket < 0 || ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return 0;
    return credentials.pid;
}

// What this process itself offers through Qt's clipboard (its Copy
// buttons, while a window of ours had the focus): read from Qt, since
// asking the compositor for it would wait on our own main thread, which is
// the one waiting.
std::optional<Clipboard::Item> ownQtContent()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return std::nullopt;
    QClipboard* board = QGuiApplication::clipboard();
    if (!board || !board->ownsClipboard())
        return std::nullopt;
    Clipboard::Item item;
    if (const QMimeData* data = board->mimeData(QClipboard::Clipboard)) {
        for (const QString& format : data->formats())
            item.append({format, data->data(format)});
    }
    return item;
}

} // namespace

WaylandClipboard::WaylandClipboard(WaylandConnection* connection, QObject* parent)
    : QObject(parent)
    , connection_(connection)
{
}

WaylandClipboard::~WaylandClipboard()
{
    source_.reset();
    primary_.reset();
    selection_.reset();
    introduced_.reset();
    if (control_)
        zwlr_data_control_v1_destroy(control_);
}

bool WaylandClipboard::available() const
{
    return connection_ && connection_->connected() && connection_->dataControl() && connection_->seat();
}

QStringList WaylandClipboard::textAliases()
{
    return {QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("UTF8_STRING"), QStringLiteral("STRING"),
            QStringLiteral("TEXT")};
}

bool WaylandClipboard::ensureControl()
{
    if (control_)
        return connection_->connected();
    if (!available())
        return false;
    static const zwlr_data_control_v1_listener listener = {
        // data_offer
        [](void* data, zwlr_data_control_v1*, zwlr_data_control_offer_v1* proxy) {
            auto* self = static_cast<WaylandClipboard*>(data);
            auto offer = std::make_shared<Offer>();
            offer->proxy = proxy;
            static const zwlr_data_control_offer_v1_listener offerListener = {
                [](void* data, zwlr_data_control_offer_v1*, const char* mimeType) {
                    auto* offer = static_cast<Offer*>(data);
                    if (offer->mimeTypes.size() < kMaxTypes)
                        offer->mimeTypes.append(QString::fromUtf8(mimeType));
                },
            };
            zwlr_data_control_offer_v1_add_listener(proxy, &offerListener, offer.get());
            self->introduced_ = offer;
        },
        // selection
        [](void* data, zwlr_data_control_v1*, zwlr_data_control_offer_v1* proxy) {
            auto* self = static_cast<WaylandClipboard*>(data);
            if (proxy && self->introduced_ && self->introduced_->proxy == proxy)
                self->selection_ = self->introduced_;
            else
                self->selection_.reset();
            if (self->introduced_ == self->selection_)
                self->introduced_.reset();
        },
        // finished
        [](void* data, zwlr_data_control_v1*) {
            auto* self = static_cast<WaylandClipboard*>(data);
            self->selection_.reset();
            self->introduced_.reset();
            zwlr_data_control_v1_destroy(self->control_);
            self->control_ = nullptr;
        },
        // primary_selection: the offer is not kept
        [](void* data, zwlr_data_control_v1*, zwlr_data_control_offer_v1* proxy) {
            auto* self = static_cast<WaylandClipboard*>(data);
            if (proxy && self->introduced_ && self->introduced_->proxy == proxy)
                self->introduced_.reset();
        },
    };
    control_ = zwlr_data_control_manager_v1_get_data_control(connection_->dataControl(), connection_->seat());
    zwlr_data_control_v1_add_listener(control_, &listener, this);
    return connection_->roundtrip() && control_;
}

std::shared_ptr<WaylandClipboard::Source> WaylandClipboard::offer(const Item& item, bool primary)
{
    static const zwlr_data_control_source_v1_listener listener = {
        // send
        [](void* data, zwlr_data_control_source_v1*, const char* mimeType, int32_t fd) {
            auto* source = static_cast<Source*>(data);
            source->fetched = true;
            source->readers.insert(pipeReader(fd, source->compositor));
            writeAll(fd, source->dataFor(QString::fromUtf8(mimeType)));
            ::close(fd);
        },
        // cancelled
        [](void* data, zwlr_data_control_source_v1*) { static_cast<Source*>(data)->cancelled = true; },
    };
    auto source = std::make_shared<Source>();
    source->item = item;
    source->compositor = peerOf(wl_display_get_fd(connection_->display()));
    source->proxy = zwlr_data_control_manager_v1_create_data_source(connection_->dataControl());
    zwlr_data_control_source_v1_add_listener(source->proxy, &listener, source.get());
    bool hasText = false;
    for (const auto& [type, bytes] : item) {
        zwlr_data_control_source_v1_offer(source->proxy, type.toUtf8().constData());
        hasText = hasText || type == QLatin1String("text/plain");
    }
    if (hasText) {
        for (const QString& alias : textAliases()) {
            if (std::none_of(item.begin(), item.end(), [&](const auto& f) { return f.first == alias; }))
                zwlr_data_control_source_v1_offer(source->proxy, alias.toUtf8().constData());
        }
    }
    if (primary)
        zwlr_data_control_v1_set_primary_selection(control_, source->proxy);
    else
        zwlr_data_control_v1_set_selection(control_, source->proxy);
    return source;
}

quint64 WaylandClipboard::write(const QList<Item>& items)
{
    ++token_;
    primary_.reset();
    if (!ensureControl()) {
        source_.reset();
        return token_;
    }
    emptied_ = items.isEmpty() || items.first().isEmpty();
    if (emptied_) {
        zwlr_data_control_v1_set_selection(control_, nullptr);
        source_.reset();
    } else {
        // One item: the Wayland clipboard, like X11's, holds a single one.
        source_ = offer(items.first(), false);
    }
    connection_->roundtrip();
    return token_;
}

bool WaylandClipboard::unchangedSince(quint64 token)
{
    if (token != token_ || !control_)
        return false;
    connection_->flush();
    if (emptied_)
        return !selection_;
    return source_ && !source_->cancelled;
}

bool WaylandClipboard::fetchedSince(quint64 token)
{
    if (token != token_ || !source_)
        return true; // not ours to tell any more
    connection_->flush();
    return source_->fetched || (primary_ && primary_->fetched);
}

bool WaylandClipboard::fetchedBy(quint64 token, const RunningApp& app)
{
    if (token != token_ || !source_)
        return true;
    connection_->flush();
    for (const Source* source : {source_.get(), primary_.get()}) {
        if (!source)
            continue;
        if (readBy(source->readers, app))
            return true;
    }
    return false;
}

bool WaylandClipboard::offerSelection(const QString& text)
{
    if (!source_ || !control_ || connection_->dataControlVersion() < 2)
        return false;
    primary_ = offer({{QStringLiteral("text/plain"), text.toUtf8()}}, true);
    connection_->flush();
    return true;
}

QByteArray WaylandClipboard::receive(zwlr_data_control_offer_v1* offer, const QString& mimeType)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {};
    zwlr_data_control_offer_v1_receive(offer, mimeType.toUtf8().constData(), fds[1]);
    ::close(fds[1]);
    connection_->flush();
    QByteArray data;
    QElapsedTimer waited;
    waited.start();
    char buffer[65536];
    while (waited.elapsed() < kReadTimeoutMs) {
        pollfd p {fds[0], POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0)
            data.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fds[0]);
    return data;
}

QList<Clipboard::Item> WaylandClipboard::snapshot()
{
    if (!ensureControl())
        return {};
    connection_->roundtrip();
    if (source_ && !source_->cancelled)
        return {source_->item}; // ours: no need to ask ourselves
    if (!selection_)
        return {};
    if (const std::optional<Item> own = ownQtContent())
        return own->isEmpty() ? QList<Item>() : QList<Item> {*own};
    Item item;
    for (const QString& type : std::as_const(selection_->mimeTypes)) {
        if (textAliases().contains(type))
            continue; // comes back with text/plain
        // A type the source cannot give in time is left out.
        const QByteArray data = receive(selection_->proxy, type);
        if (!data.isEmpty() || type.startsWith(QLatin1String("text/")))
            item.append({type, data});
    }
    if (item.isEmpty())
        return {};
    return {item};
}

QString WaylandClipboard::text()
{
    if (!ensureControl())
        return {};
    connection_->roundtrip();
    if (source_ && !source_->cancelled)
        return QString::fromUtf8(source_->dataFor(QStringLiteral("text/plain")));
    if (!selection_)
        return {};
    if (ownQtContent())
        return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    for (const QString& type : {QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/plain"),
                                QStringLiteral("UTF8_STRING")}) {
        if (selection_->mimeTypes.contains(type))
            return QString::fromUtf8(receive(selection_->proxy, type));
    }
    return {};
}
