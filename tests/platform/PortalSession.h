#pragma once

// The desktop portal for the desktop tests: xdg-desktop-portal and a
// desktop's backend (KDE's or GNOME's), started on the session bus of
// scripts/with-desktop as clients of a test compositor, and stopped again.
// They keep what the user allowed in a permission store and (GNOME) settings
// of their own, which start empty and end with the session: no grant comes
// from an earlier test, and a test can set one as a returning user has it.
#include <QList>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// Vocelle's launcher entry, as the package installs it, in a data folder of
// its own: the portal finds the application id Vocelle registers by it.
class LauncherEntry {
public:
    // Writes the entry and adds its folder to `environment`'s XDG_DATA_DIRS;
    // false when it cannot be written.
    bool addTo(QList<QPair<QString, QString>>* environment);

private:
    QTemporaryDir data_;
};

class PortalSession {
public:
    enum class Backend { Kde, Gnome };

    PortalSession();
    ~PortalSession();

    // Starts the backend and the portal in `environment` (the compositor's
    // client environment) and waits until the portal offers `interface`;
    // false with `why` set on failure.
    bool start(Backend backend, const QList<QPair<QString, QString>>& environment, const QString& interface,
               QString* why);
    QString log() const;

    // KDE's standing permission for remote desktop sessions of `appIds` ("":
    // programs the portal knows no id of), which its backend then starts
    // without asking; false with `why` set when the store took none.
    bool authorizeRemoteDesktop(const QStringList& appIds, QString* why);
    // What the portal keeps once the user let `appId` control the keyboard
    // for good (GNOME's restore data under a new token), for a portal that
    // keeps such grants (RemoteDesktop version 2 on): the restore token the
    // program then holds; empty with `why` set when the store took none.
    QString rememberRemoteDesktop(const QString& appId, QString* why);
    // One of GNOME's settings changed as the user changes it (`gsettings
    // set`), in the settings GNOME's backend reads; false with `why` set
    // when it was not taken.
    bool setGnomeSetting(const QString& schema, const QString& key, const QString& value, QString* why);
    // The backend's process (whose dialogs a test answers over AT-SPI).
    qint64 backendPid() const { return backendPid_; }
    // The process of GNOME's dialog for new global shortcuts (GNOME 48 on).
    qint64 shortcutsDialogPid() const { return dialogPid_; }

private:
    bool launch(const QString& program, const QStringList& args, const QProcessEnvironment& env, const QString& logName);
    // Whether the process started last owns `name` on the bus (waits for it).
    bool ownedByLast(const QString& name);
    bool storeCall(const QStringList& arguments, QString* why);

    qint64 backendPid_ = 0;
    qint64 dialogPid_ = 0;
    QTemporaryDir dir_;
    QList<std::shared_ptr<QProcess>> processes_;
};
