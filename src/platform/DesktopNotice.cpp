#include "platform/DesktopNotice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace DesktopNotice {

bool show(const QString& summary, const QString& body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("Notify"));
    const QVariantMap hints {{QStringLiteral("desktop-entry"), QStringLiteral(VOCELLE_APP_ID)},
                             {QStringLiteral("urgency"), QVariant::fromValue(uchar(2))}};
    // App name, nothing replaced, icon, summary, body, no actions, hints,
    // shown until dismissed.
    call << QStringLiteral("Vocelle") << uint(0) << QStringLiteral(VOCELLE_APP_ID) << summary << body
         << QStringList() << hints << int(0);
    const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace DesktopNotice
