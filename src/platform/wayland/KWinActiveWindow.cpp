#include "platform/wayland/KWinActiveWindow.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFile>
#include <QRegularExpression>

#include <utility>

namespace {

const QString kService = QStringLiteral("org.kde.KWin");
const QString kScripting = QStringLiteral("org.kde.kwin.Scripting");
const QString kScript = QStringLiteral("org.kde.kwin.Script");
constexpr int kCallMs = 2000;

QDBusMessage call(QDBusConnection& bus, const QString& path, const QString& interface, const QString& method,
                  const QVariantList& args = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
    message.setArguments(args);
    return bus.call(message, QDBus::Block, kCallMs);
}

} // namespace

KWinActiveWindow::KWinActiveWindow(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , bus_(std::move(bus))
{
}

KWinActiveWindow::~KWinActiveWindow()
{
    unload();
    bus_.unregisterObject(objectPath);
}

void KWinActiveWindow::unload()
{
    if (std::exchange(loaded_, false))
        call(bus_, QStringLiteral("/Scripting"), kScripting, QStringLiteral("unloadScript"), {pluginName});
}

QString KWinActiveWindow::script(const QString& service)
{
    // Plasma 5 names a window a client, Plasma 6 a window.
    return QStringLiteral(R"(var service = "%1";
function report(window) {
    callDBus(service, "%2", "org.vocelle.KWinActiveWindow", "activated", String(window ? window.pid : 0));
}
if (workspace.windowActivated !== undefined) {
    workspace.windowActivated.connect(report);
    report(workspace.activeWindow);
} else {
    workspace.clientActivated.connect(report);
    report(workspace.activeClient);
}
)")
        .arg(service, objectPath);
}

bool KWinActiveWindow::start()
{
    if (!bus_.isConnected() || !bus_.interface())
        return false;
    kwin_ = bus_.interface()->serviceOwner(kService).value();
    // Our unique name goes into the script: only the form the bus gives.
    static const QRegularExpression uniqueName(QStringLiteral("^:[0-9]+\\.[0-9]+$"));
    if (kwin_.isEmpty() || !uniqueName.match(bus_.baseService()).hasMatch() || !dir_.isValid())
        return false;
    if (!bus_.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots))
        return false;
    QFile file(dir_.filePath(QStringLiteral("active-window.js")));
    if (!file.open(QIODevice::WriteOnly) || file.write(script(bus_.baseService()).toUtf8()) < 0)
        return false;
    file.close();
    // One left behind by a run that ended without unloading it.
    const QString scripting = QStringLiteral("/Scripting");
    call(bus_, scripting, kScripting, QStringLiteral("unloadScript"), {pluginName});
    const QDBusMessage loaded
        = call(bus_, scripting, kScripting, QStringLiteral("loadScript"), {file.fileName(), pluginName});
    if (loaded.type() != QDBusMessage::ReplyMessage || loaded.arguments().isEmpty())
        return false;
    const int id = loaded.arguments().constFirst().toInt();
    if (id < 0)
        return false;
    loaded_ = true;
    // The desktop's window system lives on to the end: the script goes
    // with the application.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &KWinActiveWindow::unload);
    // Plasma 6 puts the script under /Scripting, Plasma 5 at the root.
    for (const QString& path : {QStringLiteral("/Scripting/Script%1").arg(id), QStringLiteral("/%1").arg(id)}) {
        if (call(bus_, path, kScript, QStringLiteral("run")).type() == QDBusMessage::ReplyMessage)
            return true;
    }
    return false;
}

void KWinActiveWindow::activated(const QString& pid)
{
    // Anyone on the bus can call us: only KWin is listened to.
    if (!calledFromDBus() || message().service() != kwin_)
        return;
    bool ok = false;
    const qint64 value = pid.toLongLong(&ok);
    if (ok && value >= 0)
        pid_ = value;
}
