#include "app/SingleInstance.h"

#include "storage/DataFolder.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QObject>
#include <QVariantMap>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* applicationInterface = "org.freedesktop.Application";

// What the desktop, or a second start of the program, calls to bring the
// running copy forward.
class Activation : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit Activation(std::function<void(const QString&)> activate)
        : activate_(std::move(activate))
    {
    }

public Q_SLOTS:
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData)
    {
        if (activate_)
            activate_(SingleInstance::tokenIn(platformData));
    }

private:
    std::function<void(const QString&)> activate_;
};

// Why no file can be written beside `path` (QLockFile keeps no errno):
// making one there, or writing to it (a full disk); empty when it can.
// `error` takes the errno.
QString whyUnwritable(const QString& path, int* error)
{
    QByteArray probe = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    QString why;
    if (::write(fd, "\n", 1) != 1 || ::fsync(fd) != 0) {
        *error = errno;
        why = QString::fromLocal8Bit(std::strerror(errno));
    }
    ::close(fd);
    ::unlink(probe.constData());
    return why;
}

// Why what is at the lock file's place cannot be a lock file; empty when it
// is a plain file or nothing. Asked before the lock is taken: opening a pipe
// or a device in its place would wait for ever.
QString notAFile(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("a folder is in its place");
    return QStringLiteral("something that is not a file is in its place");
}

// Why a lock file that is there is no running copy's: empty when a process
// holds it (every copy keeps its lock file locked while it runs).
QString notACopysLock(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0)
        return {}; // gone meanwhile: the next start tries again
    if (const QString why = notAFile(path); !why.isEmpty())
        return why;
    const int fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    if (held)
        return {};
    return QStringLiteral("a lock file no program holds, which cannot be read, is in its place (remove it)");
}

bool diskFull(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

// Locks the data folder itself for this process; -1 when another copy holds
// it (`taken` set) or it cannot be locked.
int lockFolder(bool* taken)
{
    *taken = false;
    const int fd = ::open(QFile::encodeName(DataFolder::path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return fd;
    *taken = errno == EWOULDBLOCK;
    ::close(fd);
    return -1;
}

} // namespace

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance()
{
    release();
}

void SingleInstance::release()
{
    if (activation_) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(objectPath());
        bus.unregisterService(busName());
        activation_.reset();
    }
    if (lock_) {
        lock_->unlock();
        lock_.reset();
    }
    if (folderLock_ >= 0) {
        ::close(folderLock_);
        folderLock_ = -1;
    }
}

SingleInstance::Outcome SingleInstance::acquire()
{
    problem_ = DataFolder::problem();
    if (!problem_.isEmpty())
        return Outcome::failed;
    if (const QString why = notAFile(lockPath()); !why.isEmpty()) {
        problem_ = lockPath() + QStringLiteral(" cannot be made: ") + why;
        return Outcome::failed;
    }
    bool taken = false;
    folderLock_ = lockFolder(&taken);
    if (taken)
        return Outcome::taken;
    lock_ = std::make_unique<QLockFile>(lockPath());
    lock_->setStaleLockTime(0); // a lock is stale only when its process is gone
    if (lock_->tryLock(0)) {
        // QLockFile creates it under the umask; keep it private like the rest.
        ::chmod(QFile::encodeName(lockPath()).constData(), 0600);
        return Outcome::acquired;
    }
    const QLockFile::LockError error = lock_->error();
    lock_.reset();
    const Outcome outcome = lockFileRefused(error);
    if (outcome != Outcome::acquired)
        release();
    return outcome;
}

// Why the lock file was not taken: another copy holds it, or it cannot be
// made or written. A disk with no room is no reason not to run while the
// folder's own lock is held.
SingleInstance::Outcome SingleInstance::lockFileRefused(int error)
{
    QString why;
    if (error == QLockFile::LockFailedError) {
        why = notACopysLock(lockPath());
        if (why.isEmpty())
            return Outcome::taken;
    }
    // A lock a killed copy left behind is replaced with a new one, which
    // takes a write: a full disk is the reason then.
    int unwritable = 0;
    if (const QString full = whyUnwritable(lockPath(), &unwritable); !full.isEmpty()) {
        if (diskFull(unwritable) && folderLock_ >= 0) {
            std::fprintf(stderr, "[Vocelle] %s cannot be written (%s): the data folder itself is locked instead.\n",
                         qPrintable(lockPath()), qPrintable(full));
            return Outcome::acquired;
        }
        problem_ = lockPath() + QStringLiteral(" cannot be written: ") + full;
    } else if (!why.isEmpty()) {
        problem_ = lockPath() + QStringLiteral(" cannot be made: ") + why;
    } else {
        problem_ = lockPath() + QStringLiteral(" cannot be written: unknown error");
    }
    return Outcome::failed;
}

QString SingleInstance::lockPath() const
{
    return DataFolder::file(QStringLiteral("vocelle.lock"));
}

QString SingleInstance::busName()
{
    return QStringLiteral(VOCELLE_APP_ID);
}

QString SingleInstance::objectPath()
{
    return QLatin1Char('/') + busName().replace(QLatin1Char('.'), QLatin1Char('/'));
}

bool SingleInstance::offerActivation(std::function<void(const QString& token)> activate)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (activation_ || !bus.isConnected() || !bus.interface())
        return false;
    auto object = std::make_unique<Activation>(std::move(activate));
    if (!bus.registerObject(objectPath(), object.get(), QDBusConnection::ExportScriptableSlots))
        return false;
    // Queued behind a copy of another session that is still going away.
    const auto reply = bus.interface()->registerService(busName(), QDBusConnectionInterface::QueueService,
                                                        QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() == QDBusConnectionInterface::ServiceNotRegistered) {
        bus.unregisterObject(objectPath());
        return false;
    }
    activation_ = std::move(object);
    return true;
}

bool SingleInstance::activateRunning(QString* why)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        *why = QStringLiteral("the session bus cannot be reached");
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(busName(), objectPath(),
        QString::fromLatin1(applicationInterface), QStringLiteral("Activate"));
    call << startPlatformData();
    // Answered once the running copy's event loop runs: give it the bus's
    // usual time to get there.
    const QDBusMessage reply = bus.call(call, QDBus::Block);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        *why = reply.errorMessage();
        return false;
    }
    return true;
}

QVariantMap SingleInstance::startPlatformData()
{
    QVariantMap platformData;
    if (const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN"); !token.isEmpty())
        platformData.insert(QStringLiteral("activation-token"), token);
    if (const QString id = qEnvironmentVariable("DESKTOP_STARTUP_ID"); !id.isEmpty())
        platformData.insert(QStringLiteral("desktop-startup-id"), id);
    return platformData;
}

QString SingleInstance::tokenIn(const QVariantMap& platformData)
{
    const QString token = platformData.value(QStringLiteral("activation-token")).toString();
    return token.isEmpty() ? platformData.value(QStringLiteral("desktop-startup-id")).toString() : token;
}

#include "SingleInstance.moc"
