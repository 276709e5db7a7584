#pragma once

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

// A data folder of its own while a benchmark runs (a fresh HOME under the
// system's temporary folder, named after `name`); the HOME before is put back.
class OwnHome {
public:
    explicit OwnHome(const char* name)
        : before_(qgetenv("HOME"))
        , dir_(QDir::tempPath() + QStringLiteral("/vocelle-bench-%1-XXXXXX").arg(QLatin1String(name)))
    {
        qputenv("HOME", dir_.path().toLocal8Bit());
    }
    ~OwnHome() { qputenv("HOME", before_); }

private:
    QByteArray before_;
    QTemporaryDir dir_;
};
