#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/mount.h>
#include <unistd.h>

// A small file system (tmpfs, mode 0700) mounted over a folder for the
// length of a test, which the test fills up and frees again. Mounting needs
// the right to (root with CAP_SYS_ADMIN); mounted() says whether it worked.
class SmallDisk {
public:
    explicit SmallDisk(const QString& folder, int kib = 256)
        : folder_(folder)
    {
        QDir().mkpath(folder_);
        const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=700";
        mounted_ = ::mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                           options.constData())
            == 0;
    }
    ~SmallDisk()
    {
        for (auto it = binds_.crbegin(); it != binds_.crend(); ++it)
            ::umount2(QFile::encodeName(*it).constData(), MNT_DETACH);
        if (mounted_)
            ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }

    // Shows the disk's folder `name` (made, mode 0700) at `onto` too, for
    // as long as the disk: several folders on one disk.
    bool bind(const QString& name, const QString& onto)
    {
        const QString from = folder_ + QLatin1Char('/') + name;
        if (!mounted_ || !QDir().mkpath(from) || !QDir().mkpath(onto)
            || ::chmod(QFile::encodeName(from).constData(), 0700) != 0
            || ::mount(QFile::encodeName(from).constData(), QFile::encodeName(onto).constData(), nullptr, MS_BIND,
                       nullptr) != 0)
            return false;
        binds_.append(onto);
        return true;
    }

    // Takes up every byte that is left.
    void fill()
    {
        const int fd = ::open(QFile::encodeName(filler()).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        const QByteArray block(4096, '\0');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) { }
        while (::write(fd, block.constData(), 1) > 0) { }
        ::close(fd);
    }
    // Gives it back.
    void free() { QFile::remove(filler()); }

private:
    QString filler() const { return folder_ + QStringLiteral("/.filler"); }

    QString folder_;
    bool mounted_ = false;
    QStringList binds_;
};
