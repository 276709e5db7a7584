// The start-up sequence of the session object and the watchers it installs.
#include "app/DictationModel.h"

#include "app/A11yAnnounce.h"
#include "speech/SpeechModelChooser.h"
#include "storage/History.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QGuiApplication>
#include <QJsonValue>
#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <csignal>

DictationModel::DictationModel(DictationServices services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
{
    // Derived values follow their inputs.
    for (auto signal : {&DictationModel::lastSpeakMsChanged, &DictationModel::lastTranscribeMsChanged,
             &DictationModel::lastCleanupMsChanged, &DictationModel::lastWordsChanged,
             &DictationModel::historyChanged, &DictationModel::configChanged})
        connect(this, signal, this, &DictationModel::derivedChanged);
    // Files found unreadable, or set aside, whenever they are read (the
    // dictionary, snippets and styles as they are used) are said at once.
    JsonFile::onProblemsChanged([self = QPointer<DictationModel>(this)] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [self] { if (self) self->refreshReadProblem(); }, Qt::QueuedConnection);
    });

    // 1. Initial values; the recorder, the pill and the assistant windows
    // come with the services.

    // 2. Settings as they are at launch.
    const Config launch = Config::decode(Config::raw());
    setConfig(launch);

    // 3-5. Engine, history, first-run flow.
    makeSpeechModels();
    foldJournal();
    setHistory(History::load());
    setShowOnboarding(!config_.onboarded);

    // 6. Recordings and quieting an earlier run left behind.
    services_.recorder->sweepOrphanRecordings();
    services_.desktop->undoLeftoverQuieting();

    // 7. The assistant windows' dictate buttons and their closing.
    QPointer<DictationModel> self(this);
    services_.assistant->setOnChatDictate([self] {
        if (self)
            self->toggleChatDictation();
    });
    services_.assistant->setOnBrainstormDictate([self] {
        if (self)
            self->toggleBrainstormDictation();
    });
    services_.assistant->setOnChatClosed([self] {
        if (self)
            self->assistantWindowClosed(SessionKind::chat);
    });
    services_.assistant->setOnBrainstormClosed([self] {
        if (self)
            self->assistantWindowClosed(SessionKind::brainstorm);
    });

    // 8. The speech model loads in the background; model files put in
    // place meanwhile are noticed.
    speechModels().start();
    watchModelFiles();

    // 9. Update notices.
    services_.shell->subscribeAvailable(this, [self](const std::optional<QString>& version) {
        if (self)
            self->setUpdateVersion(version);
    });
    if (launch.checkForUpdates && !services_.shell->updaterConfigured()) {
        const bool beta = launch.betaUpdates;
        post([this, beta] { runReleaseFeedCheck(beta); });
        updateTimer_ = new QTimer(this);
        updateTimer_->setInterval(86400 * 1000);
        connect(updateTimer_, &QTimer::timeout, this, [this] { runReleaseFeedCheck(config_.betaUpdates); });
        updateTimer_->start();
    }

    // 10. Crash notice, then this launch's time (not republished).
    if (launch.lastLaunchAt > 0) {
        if (const auto report = services_.shell->recentCrashReport(launch.lastLaunchAt))
            setCrashReport(QUrl::fromLocalFile(*report));
    }
    Config::set(QStringLiteral("lastLaunchAt"), services_.epochMs());

    // 11-12.
    applyActivationPolicy(config_.hideDockIcon);
    InsertionServices& insertion = *services_.insertion;
    if (launch.onboarded)
        setPermissionProblems(insertion.problems(insertion.accessibilityTrusted(), insertion.microphoneAuthorization()));

    // 13. Secure input now and every 5 s; permissions whenever we become active.
    refreshSecureInput();
    secureInputTimer_ = new QTimer(this);
    secureInputTimer_->setInterval(5000);
    connect(secureInputTimer_, &QTimer::timeout, this, [this] { post([this] { refreshSecureInput(); }); });
    secureInputTimer_->start();
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                post([this] { refreshPermissions(); });
        });
    }

    // 14. Here the request switches the desktop's accessibility on for
    // every program: not after the user declined it.
    if (launch.onboarded && !launch.accessibilitySkipped)
        insertion.requestAccessibilityTrust();

    // 15-17.
    if (services_.languageModel->migrateLegacyPrompt())
        reloadConfig();
    backfillInputDeviceName();
    prewarmCleanup(std::nullopt);
    services_.languageModel->warmUp();

    // 18. Recorder callbacks, delivered on the main thread.
    services_.recorder->onSilence = [self] {
        if (self)
            self->autoStopFired(QStringLiteral("auto-silence"));
    };
    services_.recorder->onCaptureLost = [self] {
        if (self)
            self->autoStopFired(QStringLiteral("mic-lost"));
    };
    services_.recorder->onLevel = [self](float level) {
        if (self)
            self->setInputLevel(level);
    };
    services_.recorder->onInputMuted = [self](bool muted) {
        if (self)
            self->micMuteReported(muted);
    };
    services_.recorder->onServerAway = [self](bool away) {
        if (self)
            self->audioServerAwayReported(away);
    };

    // 19-21.
    registerHotKey();
    registerAskHotKey();
    registerTranslateHotKey();
    registerPasteLastHotKey();
    registerStyleHotKey();
    watchAppSwitches();
    services_.shell->attachHud(this);
}

DictationModel::~DictationModel()
{
    JsonFile::onProblemsChanged({});
    // Shortcuts unregister before the hot-key service they use goes away.
    cancelHotKey_.reset();
    hotKey_.reset();
    askHotKey_.reset();
    translateHotKey_.reset();
    pasteLastHotKey_.reset();
    styleHotKey_.reset();
    if (services_.recorder) {
        services_.recorder->onSilence = nullptr;
        services_.recorder->onCaptureLost = nullptr;
        services_.recorder->onLevel = nullptr;
        services_.recorder->onInputMuted = nullptr;
        services_.recorder->onServerAway = nullptr;
    }
    // History changes still on their way reach the file before the session ends.
    History::flush();
}

void DictationModel::runReleaseFeedCheck(bool beta)
{
    QCoro::connect(services_.shell->readReleaseFeed(beta), this,
                   [this](const ReleaseFeedAnswer& answer) { takeFeedAnswer(answer); });
}

void DictationModel::takeFeedAnswer(const ReleaseFeedAnswer& answer)
{
    const std::shared_ptr<ShellServices>& shell = services_.shell;
    if (answer.version && shell->isNewer(*answer.version, shell->currentVersion()))
        setUpdateVersion(answer.version);
    else
        setUpdateVersion(std::nullopt);
}

void DictationModel::refreshSecureInput()
{
    std::optional<QString> holder;
    if (!secureInputFragileShortcuts().isEmpty())
        holder = services_.insertion->secureInputHolder();
    if (holder != secureInputHolder_)
        setSecureInputHolder(holder);
}

void DictationModel::refreshPermissions()
{
    if (!config_.onboarded)
        return;
    InsertionServices& insertion = *services_.insertion;
    const auto problems = insertion.problems(insertion.accessibilityTrusted(), insertion.microphoneAuthorization());
    if (problems != permissionProblems_)
        setPermissionProblems(problems);
}

bool DictationModel::accessibilityTrusted()
{
    return services_.insertion->accessibilityTrusted();
}

bool DictationModel::microphoneGranted()
{
    InsertionServices& insertion = *services_.insertion;
    return !insertion.problems(true, insertion.microphoneAuthorization()).contains(PermissionProblem::microphone);
}

void DictationModel::requestAccessibilityTrust()
{
    setAccessibilitySkipped(false); // asked for now
    services_.insertion->requestAccessibilityTrust();
}

void DictationModel::setAccessibilitySkipped(bool skipped)
{
    if (skipped != config_.accessibilitySkipped)
        update(QStringLiteral("accessibilitySkipped"), QJsonValue(skipped));
}

void DictationModel::backfillInputDeviceName()
{
    if (config_.inputDeviceUID.isEmpty() || !config_.inputDeviceName.isEmpty())
        return;
    if (services_.recorder->connectedDeviceName(config_.inputDeviceUID))
        setInputDevice(config_.inputDeviceUID);
}

void DictationModel::setInputDevice(const QString& uid)
{
    QString name;
    if (!uid.isEmpty()) {
        if (const auto present = services_.recorder->connectedDeviceName(uid))
            name = *present;
        else if (uid == config_.inputDeviceUID)
            name = config_.inputDeviceName; // an unplugged device keeps its name
    }
    Config::set(QStringLiteral("inputDeviceUID"), uid);
    Config::set(QStringLiteral("inputDeviceName"), name);
    reloadConfig();
}

void DictationModel::autoStopFired(const QString& reason)
{
    if (!isRecording_ || busy_)
        return;
    if (session_ == SessionKind::dictation) {
        stopReason_ = reason;
        endAndProcess();
        // Said at once, not when the words land: the user may still be
        // talking to a microphone that is gone.
        if (reason == QLatin1String("mic-lost") && busy_) {
            setStatus(micLostNotice());
            A11yAnnounce::say(micLostNotice(), true);
        }
    } else if (session_ == SessionKind::ask) {
        endAndProcessAsk();
    }
}

void DictationModel::micMuteReported(bool muted)
{
    if (!isRecording_ || muted == inputMuted_)
        return;
    setInputMuted(muted);
    const QString notice = mutedNotice();
    if (muted) {
        statusBeforeMute_ = status_;
        setStatus(notice);
        A11yAnnounce::say(notice, false);
    } else if (status_ == notice) {
        setStatus(statusBeforeMute_);
    }
}

// While the audio server is away the take waits for it, and says so; once
// it is back the take says what it said before.
void DictationModel::audioServerAwayReported(bool away)
{
    const QString notice = serverAwayNotice();
    if (away && isRecording_ && status_ != notice) {
        statusBeforeServerAway_ = status_;
        setStatus(notice);
        A11yAnnounce::say(notice, false);
    } else if (!away && status_ == notice) {
        setStatus(statusBeforeServerAway_);
    }
}

QString DictationModel::micLostNotice()
{
    return QStringLiteral("Mic stopped responding \u2014 try another in Settings \u2192 General");
}

QString DictationModel::serverAwayNotice()
{
    return QStringLiteral("Waiting for the audio system\u2026");
}

QString DictationModel::mutedNotice()
{
    return QStringLiteral("Mic is muted \u2014 unmute it to be heard");
}

void DictationModel::watchAppSwitches()
{
    const qint64 ownPid = QCoreApplication::applicationPid();
    services_.desktop->watchActivations([self = QPointer<DictationModel>(this), ownPid](const RunningApp& app) {
        if (app.pid == 0 || app.pid == ownPid || !self)
            return;
        // A process that has gone meanwhile is not remembered.
        if (::kill(pid_t(app.pid), 0) != 0 && errno == ESRCH)
            self->lastExternalApp_ = std::nullopt;
        else
            self->lastExternalApp_ = app;
    });
}
