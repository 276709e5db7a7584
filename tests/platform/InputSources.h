#pragma once

// Keyboard layouts as a GNOME user sets them up: input sources, one of them
// the current one. GNOME Shell applies them to mutter's keymap; a bare
// mutter applies none, so it is given the keymap the shell would give it
// through its user XKB folder.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct InputSources {
    QStringList layouts {QStringLiteral("us")};
    int current = 0;

    // "us", "ru among us,ru", "il alone".
    QString name() const;
    // Whether it is the keymap any mutter starts with (us alone).
    bool plain() const { return layouts == QStringList {QStringLiteral("us")}; }

    // The settings group of a GSettings key file (GSETTINGS_BACKEND=keyfile)
    // that names the sources and the current one.
    QByteArray keyfileGroup() const;
    // For a mutter started with XDG_CONFIG_HOME=`configHome`: its "us"
    // becomes the keymap GNOME Shell applies, the current layout first, the
    // others after it, and the locale's layout (us) last, beside it for
    // shortcuts. False when it could not be written.
    bool writeMutterKeymap(const QString& configHome) const;
};
