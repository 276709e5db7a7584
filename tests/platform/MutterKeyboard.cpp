#include "platform/MutterKeyboard.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

bool MutterKeyboard::key(quint32 keysym, bool down)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
    if (session_.isEmpty()) {
        const QDBusMessage made = bus.call(QDBusMessage::createMethodCall(
            service, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), service, QStringLiteral("CreateSession")));
        if (made.type() != QDBusMessage::ReplyMessage || made.arguments().isEmpty())
            return false;
        session_ = made.arguments().first().value<QDBusObjectPath>().path();
        const QDBusMessage started = bus.call(QDBusMessage::createMethodCall(
            service, session_, service + QStringLiteral(".Session"), QStringLiteral("Start")));
        if (started.type() != QDBusMessage::ReplyMessage) {
            session_.clear();
            return false;
        }
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, session_, service + QStringLiteral(".Session"),
                                                      QStringLiteral("NotifyKeyboardKeysym"));
    call.setArguments({keysym, down});
    return bus.call(call).type() == QDBusMessage::ReplyMessage;
}
