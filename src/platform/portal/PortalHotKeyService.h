#pragma once

#include "platform/HotKeyService.h"

#include <QDBusMessage>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QVariantMap>

#include <memory>

// Shortcuts through the desktop portal's global shortcuts (KDE Plasma;
// GNOME from version 48 on). The desktop holds the keys and tells press and
// release; the user may bind other keys in the desktop's own shortcut
// settings, and the desktop keeps that binding from one start to the next
// (the session's token stays the same). While a key is held the desktop
// repeats the press: only the first one counts.
class PortalHotKeyService final : public QObject, public HotKeyService {
    Q_OBJECT
public:
    // The token that names our session, and with it the desktop's entry for
    // our shortcuts.
    static constexpr const char* sessionToken = "vocelle";

    // `commands`, when given, hears every registration too: a desktop
    // binding that runs `vocelle --hotkey …` keeps working beside the portal.
    explicit PortalHotKeyService(std::shared_ptr<HotKeyService> commands = {}, QObject* parent = nullptr);
    ~PortalHotKeyService() override;

    quint64 registerKey(quint32 id, quint32 keyCode, quint32 modifiers, Handler handler) override;
    void unregisterKey(quint64 handle) override;
    void setSuspended(bool suspended) override;
    void letGoOfHeldKeys() override;

    // The instance in use, if any.
    static PortalHotKeyService* active();
    // Whether the desktop has taken our shortcuts: it lists them for our
    // session.
    bool bound() const { return bound_; }
    // Whether the desktop reports a shortcut's release: hold to talk. Where
    // it reports only presses, each press is a tap that starts or stops.
    bool reportsReleases() const { return reportsReleases_; }
    // Whether a shortcut's keys are down now: pressed, and its release not
    // yet reported (where the desktop reports releases).
    bool held() const { return reportsReleases_ && !down_.isEmpty(); }
    // Whether the desktop repeats the press while a key is held. KDE Plasma
    // and GNOME 48 do, and report the release: a press while the key is
    // down is a repeat. A desktop that repeats nothing is taken to report
    // no release until it does, and a second press without a release
    // between is a new press there.
    void setRepeatsPresses(bool repeats);

    // The shortcut id the portal knows a registration id by ("dictate", …).
    static QString shortcutId(quint32 id);
    // Whether a registration id goes to the desktop at all.
    static bool lasting(quint32 id);
    // The trigger to suggest for a stored key and modifier mask, in the
    // portal's notation ("LOGO+SHIFT+space"); empty when the key has no name.
    static QString trigger(quint32 keyCode, quint32 modifiers);

    // The keys the desktop says it holds for the shortcut registered with
    // this key and modifier mask, as it words them (the user may have bound
    // other keys in the desktop's shortcut settings); empty when it has not
    // said.
    QString triggerFor(quint32 keyCode, quint32 modifiers) const;

    // What happens with an event the desktop reports for a shortcut id:
    // repeats of a press and releases of keys not down are dropped.
    void activated(const QString& shortcut);
    void deactivated(const QString& shortcut);

Q_SIGNALS:
    // The session came up (or failed: `ok` false).
    void sessionReady(bool ok);
    // The desktop reported other keys for a shortcut.
    void triggersChanged();
    // bound() or reportsReleases() changed.
    void bindingChanged();

private Q_SLOTS:
    void onActivated(const QDBusMessage& message);
    void onDeactivated(const QDBusMessage& message);
    void onShortcutsChanged(const QDBusMessage& message);

private:
    struct Registration {
        quint32 id = 0;
        QString trigger;
        Handler handler;
        quint64 commandHandle = 0;
    };
    using Wanted = QMap<QString, QString>; // shortcut id -> trigger
    Wanted wanted() const;
    QString ourShortcut(const QDBusMessage& message) const;
    void noteTriggers(const QVariant& shortcuts);
    void scheduleSync();
    void sync();
    void deliver(const QString& shortcut, Event event);

    std::shared_ptr<HotKeyService> commands_;
    QHash<quint64, Registration> registrations_;
    QSet<QString> down_;
    QHash<QString, QElapsedTimer> lastActivated_; // by shortcut id
    static constexpr int repeatGapMs = 1000; // longer than the delay before a held key repeats
    quint64 next_ = 0;
    QString session_;
    Wanted sessionShortcuts_;
    QMap<QString, QString> triggers_; // shortcut id -> the desktop's words for its keys
    bool bound_ = false;
    bool reportsReleases_ = true;
    bool repeatsPresses_ = true;
    bool syncing_ = false;
    bool syncScheduled_ = false;
    bool suspended_ = false;
};
