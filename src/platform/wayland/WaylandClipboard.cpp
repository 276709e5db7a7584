#include "platform/wayland/WaylandClipboard.h"

#include "platform/ProcessInfo.h"
#include "platform/wayland/WaylandConnection.h"

#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <QClipboard>
#include <QCoro/QCoroFuture>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

#include <optional>
#include <QSet>

#include <wayland-client.h>

#include <QScopeGuard>

#include <algorithm>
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

#include <vector>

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
constexpr int kTotalReadMs = 2000;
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
    // Held by the one passing it on alone: it reads itself (a compositor
    // fetching for an X client of its X server).
    if (!found && skip > 0 && pipeHolder(fd, wanted, 0, proc) == skip)
        found = skip;
    ::closedir(proc);
    return found;
}

namespace {

// Whether the process, or the one that started it (`wl-paste --watch`
// hands each content to a command of its own), is a clipboard manager:
// those read every new content, pasted or not.
bool clipboardManager(qint64 pid)
{
    static const QSet<QString> names {
        "wl-paste", "wl-clip-persist", "cliphist", "clipman", "clipse", "clipcat", "clipcatd", "copyq",
        "klipper", "plasmashell", "gpaste-daemon", "clipit", "diodon", "parcellite", "xfce4-clipman",
        "greenclip", "clipmenud", "ringboard"};
    for (int level = 0; level < 4 && pid > 1; ++level, pid = ProcessInfo::parentPid(pid)) {
        if (names.contains(ProcessInfo::name(pid)))
            return true;
    }
    return false;
}

} // namespace

bool WaylandClipboard::readBy(const QSet<qint64>& readers, const RunningApp& app, qint64 compositor)
{
    const qint64 self = ::getpid();
    return std::any_of(readers.cbegin(), readers.cend(), [&app, self, compositor](qint64 reader) {
        // No way to tell who it was. A reader no longer holding the pipe is
        // not one that pastes.
        if (reader <= 0)
            return reader < 0;
        // The target itself, or Xwayland or the compositor fetching for an
        // X client (which the target may be): sway's and KWin's window
        // managers read the clipboard for X clients themselves.
        if (app.pid > 0)
            return reader == app.pid || isXwayland(reader) || (compositor > 0 && reader == compositor);
        // A target whose process is not known: anyone but us and the
        // clipboard managers.
        return reader != self && !clipboardManager(reader);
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

// What this process itself offers through Qt's clipboard (a text field of
// ours, while a window of ours had the focus): read from Qt, since asking
// the compositor for it would have our own main thread answer.
std::optional<Clipboard::Item> ownQtContent(QClipboard::Mode mode)
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return std::nullopt;
    QClipboard* board = QGuiApplication::clipboard();
    if (!board || !(mode == QClipboard::Selection ? board->ownsSelection() : board->ownsClipboard()))
        return std::nullopt;
    Clipboard::Item item;
    if (const QMimeData* data = board->mimeData(mode)) {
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
            ++self->selections_;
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
            self->primarySelection_.reset();
            self->introduced_.reset();
            zwlr_data_control_v1_destroy(self->control_);
            self->control_ = nullptr;
        },
        // primary_selection
        [](void* data, zwlr_data_control_v1*, zwlr_data_control_offer_v1* proxy) {
            auto* self = static_cast<WaylandClipboard*>(data);
            if (proxy && self->introduced_ && self->introduced_->proxy == proxy)
                self->primarySelection_ = std::move(self->introduced_);
            else
                self->primarySelection_.reset();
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
    const quint64 selectionsBefore = selections_;
    if (emptied_) {
        zwlr_data_control_v1_set_selection(control_, nullptr);
        source_.reset();
    } else {
        // One item: the Wayland clipboard, like X11's, holds a single one.
        source_ = offer(items.first(), false);
    }
    connection_->roundtrip();
    // The compositor tells every client of data control, us too, what the
    // selection is now; one that refused ours tells nothing.
    heldToken_ = selections_ != selectionsBefore ? token_ : 0;
    return token_;
}

bool WaylandClipboard::holds(quint64 token)
{
    return token == heldToken_ && unchangedSince(token);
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
        if (readBy(source->readers, app, source->compositor))
            return true;
    }
    return false;
}

bool WaylandClipboard::seenFetchedBy(quint64 token, const RunningApp& app)
{
    if (token != token_ || !source_ || app.pid <= 0)
        return false;
    connection_->flush();
    for (const Source* source : {source_.get(), primary_.get()}) {
        if (!source)
            continue;
        // Readers that could be looked for only.
        QSet<qint64> known = source->readers;
        known.removeIf([](qint64 reader) { return reader <= 0; });
        if (readBy(known, app, source->compositor))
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

void WaylandClipboard::restoreSelection(const QList<Item>& items)
{
    const std::shared_ptr<Source> offered = std::move(primary_);
    // Someone has selected something since: theirs stays.
    if (!offered || offered->cancelled || !control_ || !connection_->connected())
        return;
    if (items.isEmpty() || items.first().isEmpty()) {
        zwlr_data_control_v1_set_primary_selection(control_, nullptr);
        restoredPrimary_.reset();
    } else {
        restoredPrimary_ = offer(items.first(), true);
    }
    connection_->flush();
}

int WaylandClipboard::receive(zwlr_data_control_offer_v1* offer, const QString& mimeType)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    zwlr_data_control_offer_v1_receive(offer, mimeType.toUtf8().constData(), fds[1]);
    ::close(fds[1]);
    return fds[0];
}

QList<std::optional<QByteArray>> WaylandClipboard::readPipes(const QList<int>& fds, int idleMs, int totalMs)
{
    const qsizetype n = fds.size();
    QList<std::optional<QByteArray>> out(n);
    QList<QByteArray> data(n);
    QList<int> open = fds;
    QList<qint64> lastData(n, 0);
    for (const int fd : fds)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const auto close = [&](qsizetype i) {
        ::close(open[i]);
        open[i] = -1;
    };
    QElapsedTimer clock;
    clock.start();
    char buffer[65536];
    for (;;) {
        std::vector<pollfd> polled;
        std::vector<qsizetype> which;
        qint64 wait = totalMs - clock.elapsed();
        for (qsizetype i = 0; i < n; ++i) {
            if (open[i] < 0)
                continue;
            // Silent too long: the owner stopped sending.
            const qint64 idleLeft = lastData[i] + idleMs - clock.elapsed();
            if (idleLeft <= 0 || wait <= 0) {
                close(i);
                continue;
            }
            wait = std::min(wait, idleLeft);
            polled.push_back(pollfd {open[i], POLLIN, 0});
            which.push_back(i);
        }
        if (polled.empty())
            break;
        if (::poll(polled.data(), nfds_t(polled.size()), int(wait)) <= 0)
            continue;
        for (size_t k = 0; k < polled.size(); ++k) {
            if (!polled[k].revents)
                continue;
            const qsizetype i = which[k];
            for (;;) {
                const ssize_t got = ::read(open[i], buffer, sizeof buffer);
                if (got > 0) {
                    data[i].append(buffer, got);
                    lastData[i] = clock.elapsed();
                    continue;
                }
                if (got == 0)
                    out[i] = data[i]; // the whole of it
                if (got == 0 || (errno != EAGAIN && errno != EINTR))
                    close(i);
                break;
            }
        }
    }
    return out;
}

QCoro::Task<std::optional<QList<Clipboard::Item>>> WaylandClipboard::snapshot(Selection which)
{
    const bool primary = which == Selection::primary;
    if (!ensureControl())
        co_return std::nullopt;
    if (primary && connection_->dataControlVersion() < 2)
        co_return QList<Item> {};
    connection_->roundtrip();
    // Ours: no need to ask ourselves.
    QList<std::shared_ptr<Source>> ours {source_};
    std::shared_ptr<Offer> offer = selection_;
    if (primary) {
        ours = {primary_, restoredPrimary_};
        offer = primarySelection_;
    }
    for (const std::shared_ptr<Source>& own : std::as_const(ours)) {
        if (own && !own->cancelled)
            co_return QList<Item> {own->item};
    }
    if (!offer)
        co_return QList<Item> {};
    if (const std::optional<Item> own = ownQtContent(primary ? QClipboard::Selection : QClipboard::Clipboard)) {
        if (own->isEmpty())
            co_return QList<Item> {};
        co_return QList<Item> {*own};
    }
    // The text once, under its plain name, from the best of its names.
    QString textType;
    for (const QString& type : QStringList {QStringLiteral("text/plain"), QStringLiteral("text/plain;charset=utf-8"),
                                            QStringLiteral("UTF8_STRING")}) {
        if (offer->mimeTypes.contains(type)) {
            textType = type;
            break;
        }
    }
    // Every type asked for at once, and read off the main thread.
    QStringList types;
    QList<int> fds;
    for (const QString& type : std::as_const(offer->mimeTypes)) {
        if ((type == QLatin1String("text/plain") || textAliases().contains(type)) && type != textType)
            continue;
        const int fd = receive(offer->proxy, type);
        if (fd < 0)
            continue;
        types.append(type == textType ? QStringLiteral("text/plain") : type);
        fds.append(fd);
    }
    connection_->flush();
    using Reads = QList<std::optional<QByteArray>>;
    const QFuture<Reads> reading
        = reader_.submit<Reads>([fds] { return readPipes(fds, kReadTimeoutMs, kTotalReadMs); });
    Reads data;
    data = co_await reading;
    Item item;
    for (qsizetype i = 0; i < types.size(); ++i) {
        // A type that did not come whole is left out, never kept cut short.
        if (data.value(i))
            item.append({types[i], *data[i]});
    }
    // Content there was, but none of it came: no empty clipboard.
    if (item.isEmpty())
        co_return offer->mimeTypes.isEmpty() ? std::optional<QList<Item>>(QList<Item> {}) : std::nullopt;
    co_return QList<Item> {item};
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
    if (ownQtContent(QClipboard::Clipboard))
        return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    for (const QString& type : {QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/plain"),
                                QStringLiteral("UTF8_STRING")}) {
        if (!selection_->mimeTypes.contains(type))
            continue;
        const int fd = receive(selection_->proxy, type);
        if (fd < 0)
            return {};
        connection_->flush();
        return QString::fromUtf8(readPipes({fd}, kReadTimeoutMs, kTotalReadMs).constFirst().value_or(QByteArray()));
    }
    return {};
}
