#include "platform/PortalPointer.h"

#include "platform/DesktopTarget.h"
#include "platform/portal/DesktopPortal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDebug>

namespace {
constexpr uint pointerDevice = 2;
constexpr int leftButton = 0x110;
} // namespace

PortalPointer::PortalPointer(bool wait)
{
    const QString iface = DesktopPortal::remoteDesktopInterface();
    DesktopPortal::request(this, iface, QStringLiteral("CreateSession"),
                           {QVariantMap {{QStringLiteral("session_handle_token"), QStringLiteral("vocelle_test_pointer")}}},
                           [this, iface](uint response, const QVariantMap& results) {
        session_ = results.value(QStringLiteral("session_handle")).toString();
        if (response != DesktopPortal::success || session_.isEmpty()) {
            failed_ = true;
            return;
        }
        DesktopPortal::request(this, iface, QStringLiteral("SelectDevices"),
                               {QVariant::fromValue(QDBusObjectPath(session_)),
                                QVariantMap {{QStringLiteral("types"), pointerDevice}}},
                               [this, iface](uint response, const QVariantMap&) {
            if (response != DesktopPortal::success) {
                failed_ = true;
                return;
            }
            DesktopPortal::request(this, iface, QStringLiteral("Start"),
                                   {QVariant::fromValue(QDBusObjectPath(session_)), QString(), QVariantMap()},
                                   [this](uint response, const QVariantMap& results) {
                ready_ = response == DesktopPortal::success
                    && (results.value(QStringLiteral("devices")).toUInt() & pointerDevice);
                failed_ = !ready_;
            });
        });
    });
    if (wait)
        spinUntil([this] { return settled(); }, 15000);
}

PortalPointer::~PortalPointer()
{
    DesktopPortal::closeSession(session_);
}

bool PortalPointer::call(const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                                          QStringLiteral("/org/freedesktop/portal/desktop"),
                                                          DesktopPortal::remoteDesktopInterface(), method);
    message.setArguments(QVariantList {QVariant::fromValue(QDBusObjectPath(session_)), QVariantMap()} + arguments);
    // On the connection that made the session: the portal takes calls on a
    // session from its owner only.
    const QDBusMessage reply = DesktopPortal::bus().call(message, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ErrorMessage)
        return true;
    qWarning().noquote() << "pointer:" << method << reply.errorMessage();
    return false;
}

bool PortalPointer::moveTo(int x, int y)
{
    // Relative moves only (absolute ones need a screen cast): first far
    // into the top left corner, where the pointer stops, then to the point.
    return call(QStringLiteral("NotifyPointerMotion"), {-100000.0, -100000.0})
        && call(QStringLiteral("NotifyPointerMotion"), {double(x), double(y)});
}

bool PortalPointer::click()
{
    return call(QStringLiteral("NotifyPointerButton"), {leftButton, 1u})
        && call(QStringLiteral("NotifyPointerButton"), {leftButton, 0u});
}
