#include "shell/XwaylandPill.h"

#include "app/DictationModel.h"
#include "platform/Desktop.h"
#include "shell/HUDController.h"
#include "shell/PillClipboard.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDateTime>
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QProcessEnvironment>

#include <chrono>
#include <csignal>
#include <sys/prctl.h>

namespace {

Q_LOGGING_CATEGORY(pillLog, "vocelle.hud", QtWarningMsg)

XwaylandPill* activeInstance = nullptr;

// The session's properties the pill shows, sent again whenever one changes.
constexpr const char* shownProperties[] = {
    "session", "isRecording", "busy", "status", "partial", "inputLevel", "inputMuted",
    "pasteFallbackText", "learnPrompt", "thinkingEstimateSec", "config",
};

// At most this many starts of the process a minute: one that keeps dying
// is left dead.
constexpr int restartsPerMinute = 5;

} // namespace

XwaylandPill::XwaylandPill(DictationModel* model, QObject* parent)
    : QObject(parent)
    , model_(model)
{
    updateTimer_.setSingleShot(true);
    updateTimer_.setInterval(0);
    connect(&updateTimer_, &QTimer::timeout, this, &XwaylandPill::sendUpdate);
    if (model) {
        const QMetaObject* meta = model->metaObject();
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("scheduleUpdate()"));
        for (const char* name : shownProperties) {
            const QMetaProperty property = meta->property(meta->indexOfProperty(name));
            if (property.hasNotifySignal())
                connect(model, property.notifySignal(), this, slot);
        }
    }
    connect(&process_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        peer_.clear();
        pid_ = 0;
        if (stopping_)
            return;
        qCWarning(pillLog).noquote() << QStringLiteral("pill: the pill's process ended (%1 %2)")
                                            .arg(status == QProcess::CrashExit ? QStringLiteral("crashed,")
                                                                               : QStringLiteral("exit"))
                                            .arg(code);
        QTimer::singleShot(300, this, &XwaylandPill::launch);
    });
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
}

XwaylandPill::~XwaylandPill()
{
    stopping_ = true;
    if (activeInstance == this) {
        activeInstance = nullptr;
        Desktop::routeClipboard({}, {}, nullptr);
    }
    if (published_)
        QDBusConnection::sessionBus().unregisterObject(objectPath());
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(2000))
            process_.kill();
        process_.waitForFinished(1000);
    }
}

bool XwaylandPill::possible()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY");
}

XwaylandPill* XwaylandPill::active()
{
    return activeInstance && activeInstance->attached() ? activeInstance : nullptr;
}

QString XwaylandPill::objectPath()
{
    return QStringLiteral("/Pill");
}

QString XwaylandPill::viewPath()
{
    return QStringLiteral("/PillView");
}

QString XwaylandPill::viewInterface()
{
    return QStringLiteral("app.vocelle.Vocelle.PillView");
}

bool XwaylandPill::start()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.registerObject(objectPath(), this, QDBusConnection::ExportScriptableSlots))
        return false;
    published_ = true;
    activeInstance = this;
    // Clipboard content crosses the bus as lists of byte arrays.
    qDBusRegisterMetaType<QByteArrayList>();
    clipboard_ = std::make_unique<PillClipboard>();
    Desktop::routeClipboard([] { return active() != nullptr; },
                            [](const QString& text) { return active() && active()->copy(text); }, clipboard_.get());
    launch();
    return true;
}

void XwaylandPill::launch()
{
    if (stopping_ || process_.state() != QProcess::NotRunning)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    restarts_.removeIf([now](qint64 at) { return now - at > 60000; });
    if (restarts_.size() >= restartsPerMinute) {
        qCWarning(pillLog).noquote() << QStringLiteral("pill: the pill's process keeps ending; no pill");
        Q_EMIT gaveUp();
        return;
    }
    restarts_.append(now);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A client of the X server alone.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The desktop's token for this start is the main window's.
    env.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
    process_.setProcessEnvironment(env);
    // Ends with the application, however it ends.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--pill")});
    if (!process_.waitForStarted(5000)) {
        qCWarning(pillLog).noquote() << QStringLiteral("pill: the pill's process did not start: ")
                + process_.errorString();
        return;
    }
    pid_ = process_.processId();
}

bool XwaylandPill::fromPill() const
{
    return calledFromDBus() && !peer_.isEmpty() && message().service() == peer_;
}

QVariantMap XwaylandPill::Attach()
{
    // Only the process started here: its connection's process is the one.
    const QString sender = message().service();
    const QDBusReply<uint> pid = connection().interface()->servicePid(sender);
    if (!pid.isValid() || pid_ == 0 || qint64(pid.value()) != pid_) {
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not the pill of this application"));
        return {};
    }
    peer_ = sender;
    qCInfo(pillLog).noquote() << QStringLiteral("pill: attached");
    return state();
}

void XwaylandPill::Press(const QString& button)
{
    if (!fromPill()) {
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not the pill of this application"));
        return;
    }
    qCInfo(pillLog).noquote() << QStringLiteral("pill: %1 pressed").arg(button);
    // After this call's answer: what a button does may call the pill back.
    QTimer::singleShot(0, this, [this, button] { act(button); });
}

void XwaylandPill::act(const QString& button)
{
    DictationModel* model = model_;
    if (!model)
        return;
    if (button == QLatin1String("done")) {
        if (!model->isRecording() || model->busy())
            return;
        if (model->session() == DictationModel::SessionKind::dictation) {
            model->setStopReason(QStringLiteral("pill"));
            model->endAndProcess();
        } else if (model->session() == DictationModel::SessionKind::ask) {
            model->endAndProcessAsk();
        }
    } else if (button == QLatin1String("cancel")) {
        model->cancel();
    } else if (button == QLatin1String("copy")) {
        model->copyPasteFallback();
    } else if (button == QLatin1String("learn")) {
        model->confirmLearn();
    } else if (button == QLatin1String("undo")) {
        HUDController::undoLearn(model);
    }
}

void XwaylandPill::show()
{
    shown_ = true;
    scheduleUpdate();
}

void XwaylandPill::hide()
{
    shown_ = false;
    clickable_ = false;
    scheduleUpdate();
}

void XwaylandPill::setClickable(bool clickable)
{
    clickable_ = clickable;
    scheduleUpdate();
}

void XwaylandPill::scheduleUpdate()
{
    if (!peer_.isEmpty() && !updateTimer_.isActive())
        updateTimer_.start();
}

QVariantMap XwaylandPill::state() const
{
    QVariantMap s {
        {QStringLiteral("visible"), shown_},
        {QStringLiteral("clickable"), clickable_},
    };
    if (look_)
        s.insert(QStringLiteral("look"), look_());
    const DictationModel* model = model_;
    if (!model)
        return s;
    s.insert(QStringLiteral("session"), int(model->session()));
    s.insert(QStringLiteral("isRecording"), model->isRecording());
    s.insert(QStringLiteral("busy"), model->busy());
    s.insert(QStringLiteral("status"), model->status());
    s.insert(QStringLiteral("partial"), model->partial());
    s.insert(QStringLiteral("inputLevel"), double(model->inputLevel()));
    s.insert(QStringLiteral("inputMuted"), model->inputMuted());
    s.insert(QStringLiteral("thinkingEstimateSec"), model->thinkingEstimateSec());
    s.insert(QStringLiteral("hudLivePreview"), model->config().hudLivePreview);
    // Absent when there is none (the bus carries no null).
    if (const QVariant text = model->property("pasteFallbackText"); text.typeId() == QMetaType::QString)
        s.insert(QStringLiteral("pasteFallbackText"), text);
    if (const QVariant prompt = model->property("learnPrompt"); prompt.typeId() == QMetaType::QVariantMap)
        s.insert(QStringLiteral("learnPrompt"), prompt);
    return s;
}

void XwaylandPill::sendUpdate()
{
    if (peer_.isEmpty())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(peer_, viewPath(), viewInterface(), QStringLiteral("Update"));
    call << state();
    call.setAutoStartService(false);
    QDBusConnection::sessionBus().send(call);
}

QDBusMessage XwaylandPill::viewCall(const QString& method) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(peer_, viewPath(), viewInterface(), method);
    call.setAutoStartService(false);
    return call;
}

namespace {

// How long a copy waits for the process's answer, on the main thread.
constexpr int kCopyWaitMs = 80;
// How long a write the process has not answered stays on its way.
constexpr int kHoldCallMs = 30000;

QDBusPendingCall noPill()
{
    return QDBusPendingCall::fromError(QDBusError(QDBusError::Disconnected, QStringLiteral("no pill")));
}

} // namespace

qint64 XwaylandPill::deadlineIn(int ms)
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + ms;
}

bool XwaylandPill::beforeDeadline(qint64 deadline)
{
    return deadline == 0 || deadlineIn(0) <= deadline;
}

bool XwaylandPill::copy(const QString& text)
{
    if (peer_.isEmpty())
        return false;
    QDBusMessage call = viewCall(QStringLiteral("Copy"));
    call << text << deadlineIn(kCopyWaitMs);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kCopyWaitMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().first().toBool();
}

QDBusPendingCall XwaylandPill::holdClipboard(quint64 token, qint64 deadline, quint64 replacing,
                                             const QStringList& formats, const QByteArrayList& data)
{
    if (peer_.isEmpty())
        return noPill();
    QDBusMessage call = viewCall(QStringLiteral("HoldClipboard"));
    call << qulonglong(token) << deadline << qulonglong(replacing) << formats << QVariant::fromValue(data);
    return QDBusConnection::sessionBus().asyncCall(call, kHoldCallMs);
}

void XwaylandPill::ClipboardState(qulonglong token, bool held, int fetches)
{
    if (!fromPill()) {
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not the pill of this application"));
        return;
    }
    if (clipboard_)
        clipboard_->noteState(token, held, fetches);
}

QDBusPendingCall XwaylandPill::readClipboard(bool primary, int timeoutMs)
{
    if (peer_.isEmpty())
        return noPill();
    QDBusMessage call = viewCall(QStringLiteral("ReadClipboard"));
    call << primary;
    return QDBusConnection::sessionBus().asyncCall(call, timeoutMs);
}

QDBusPendingCall XwaylandPill::ping(int timeoutMs)
{
    if (peer_.isEmpty())
        return noPill();
    return QDBusConnection::sessionBus().asyncCall(viewCall(QStringLiteral("Ping")), timeoutMs);
}

// Sent on without an answer: the process does these in the order sent,
// after the write they go with.
bool XwaylandPill::offerSelection(const QString& text)
{
    if (peer_.isEmpty())
        return false;
    QDBusMessage call = viewCall(QStringLiteral("OfferSelection"));
    call << text;
    return QDBusConnection::sessionBus().send(call);
}

void XwaylandPill::restoreSelection(const QStringList& formats, const QByteArrayList& data)
{
    if (peer_.isEmpty())
        return;
    QDBusMessage call = viewCall(QStringLiteral("RestoreSelection"));
    call << formats << QVariant::fromValue(data);
    QDBusConnection::sessionBus().send(call);
}
