#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// KWin tells no client whose window is active; a script of its own can. A
// small script loaded into KWin's scripting reports the active window's
// process over D-Bus at start and on every change, whether or not the
// program is on the accessibility bus. Only KWin's own calls are taken.
class KWinActiveWindow final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vocelle.KWinActiveWindow")
public:
    explicit KWinActiveWindow(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~KWinActiveWindow() override;

    // Loads and runs the script; false where KWin's scripting is not there.
    bool start();
    // The process of the active window as KWin last told it (0: none is
    // active); none before it has told.
    std::optional<qint64> pid() const { return pid_; }

    static inline const QString objectPath = QStringLiteral("/KWinActiveWindow");
    static inline const QString pluginName = QStringLiteral("vocelle-active-window");
    // The script, calling `service` back.
    static QString script(const QString& service);

public Q_SLOTS:
    Q_SCRIPTABLE void activated(const QString& pid);

private:
    void unload();

    QDBusConnection bus_;
    QString kwin_; // KWin's unique name on the bus
    QTemporaryDir dir_;
    bool loaded_ = false;
    std::optional<qint64> pid_;
};
