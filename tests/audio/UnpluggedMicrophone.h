#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The virtual microphone of scripts/with-desktop, the audio server's only
// microphone, unplugged (its module unloaded); plugged in again, as the
// default input, when the handle goes.
class UnpluggedMicrophone {
public:
    UnpluggedMicrophone()
    {
        for (const QString& line : pactl({"list", "short", "modules"}).split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList fields = line.split(u'\t');
            if (fields.value(1) == QLatin1String("module-remap-source")
                && fields.value(2).contains(QLatin1String("source_name=vocelle_mic "))) {
                arguments_ = fields.value(2);
                pactl({"unload-module", fields.value(0)});
            }
        }
    }
    ~UnpluggedMicrophone()
    {
        if (arguments_.isEmpty())
            return;
        // None of its arguments holds a space.
        pactl(QStringList {"load-module", "module-remap-source"} + arguments_.split(u' ', Qt::SkipEmptyParts));
        pactl({"set-default-source", "vocelle_mic"});
    }
    UnpluggedMicrophone(const UnpluggedMicrophone&) = delete;
    UnpluggedMicrophone& operator=(const UnpluggedMicrophone&) = delete;

    // Whether it was there to unplug.
    bool done() const { return !arguments_.isEmpty(); }

private:
    static QString pactl(const QStringList& args)
    {
        QProcess p;
        p.start(QStringLiteral("pactl"), args);
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    QString arguments_; // the module's, to load it again
};
