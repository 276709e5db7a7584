// The recorder's hold on its microphone: pinning the chosen device, the
// first-buffer watchdog, rebinding, the device watch and the log.
#include "audio/AudioDevices.h"
#include "audio/AudioSafety.h"
#include "audio/MicLog.h"
#include "audio/MicRouter.h"
#include "audio/Recorder.h"
#include "audio/StreamConverter.h"
#include "platform/AudioDeviceService.h"
#include "platform/AudioPlatform.h"

#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

AudioDeviceService& devices()
{
    return AudioPlatform::devices();
}

} // namespace

// A stream the audio system moved keeps running where it went (the user's
// choice, or a microphone that went away): capture follows it onto any
// input rather than being rebuilt, which would lose what is said meanwhile.
bool Recorder::followMove(quint32 bound)
{
    const std::vector<MicCandidate> inputs = AudioDevices::candidates();
    if (bound == 0 || std::none_of(inputs.begin(), inputs.end(), [&](const MicCandidate& c) { return c.id == bound; }))
        return false;
    if (bound != recordingTarget) {
        micLog(QStringLiteral("moved: the audio system moved capture to ") + boundNameForLog()
               + QStringLiteral(" — following it"));
        // A take on the system default came from the device it was bound to.
        const std::optional<quint32> from = recordingTarget ? recordingTarget : lastBound;
        recordingTarget = bound;
        lastBound = bound;
        followedMove = true;
        watchFollowedMove(from);
    }
    return true;
}

// Moved onto a source that gives only zeros (one that hears nothing) while
// the take had sound: capture goes back to the microphone it came from, as
// what the user says is not heard there. Judged as soon as 150 ms
// of zeros came from the new source, counted from the move; sound from it,
// or none coming at all, is left to the other checks.
void Recorder::watchFollowedMove(std::optional<quint32> from)
{
    {
        std::lock_guard lock(stateLock);
        soundBeforeBind = peakAmp > 0;
        peakSinceBind = 0;
        if (!soundBeforeBind)
            return;
    }
    checkFollowedMove(from, 0);
}

void Recorder::checkFollowedMove(std::optional<quint32> from, int tries)
{
    cancel(followedMoveCheck);
    if (!capturing || serverAwaySince || rebindsThisRecording >= maxRebinds)
        return;
    float peak = 0;
    qint64 zeros = 0;
    double rate = 0;
    {
        std::lock_guard lock(stateLock);
        peak = peakSinceBind;
        zeros = std::min(zeroFrames, capturedFrames - framesAtMove);
        rate = sampleRate;
    }
    if (engine && engine->inputMuted().value_or(false))
        return;
    if (double(zeros) < followedZerosLimit * rate) {
        if (peak > 0 || tries >= followedCheckTries)
            return;
        QPointer<Recorder> self(this);
        followedMoveCheck = clock->after(followedCheckInterval, [self, from, tries] {
            if (self)
                self->checkFollowedMove(from, tries + 1);
        });
        return;
    }
    const std::vector<MicCandidate> inputs = AudioDevices::candidates();
    const bool back = from && std::any_of(inputs.begin(), inputs.end(), [&](const MicCandidate& c) {
        return c.id == *from;
    });
    if (!back)
        recordingTarget.reset();
    ++rebindsThisRecording;
    lastRebindAt = clock->now();
    // Bound to that device by name: a new stream left to the audio server
    // could be put straight back where the user moved the old one. The
    // system default is left as it is, unless the take holds it.
    rebind(QStringLiteral("only zeros after a move"), back ? from : std::nullopt, !inputDeviceUID.isEmpty());
}

void Recorder::micLog(const QString& message)
{
    MicLog::write(message);
}

double Recorder::pinChosenDevice()
{
    const auto chosen = MicRouter::resolve(inputDeviceUID, inputDeviceName, AudioDevices::candidates(),
                                           AudioDevices::defaultInputCandidate());
    recordingTarget = chosen ? std::optional<quint32>(chosen->id) : std::nullopt;

    const quint32 previous = devices().defaultInput().value_or(0);
    const bool previousValid = previous != 0;
    prevDefaultName = AudioDevices::name(previous);
    pinnedThisStart = false;
    bindChosen = chosen && (!previousValid || previous != chosen->id);
    // Switching the system default is left out where the system does not
    // let applications do it; binding the input is then what holds the device.
    if (bindChosen && devices().canSetDefaultInput()) {
        savedDefaultInput = previousValid ? std::optional<quint32>(previous) : std::nullopt;
        pinnedThisStart = savedDefaultInput.has_value();
        devices().setDefaultInput(chosen->id);
        settleDefaultInput(chosen->id);
    }
    if (!chosen)
        return 0;
    adjustNominalRate(chosen->id, false);
    const auto device = devices().device(chosen->id);
    return device && device->nominalRate ? *device->nominalRate : 0;
}

void Recorder::adjustNominalRate(quint32 device, bool keepSaved)
{
    const auto info = devices().device(device);
    const double rate = info && info->nominalRate ? *info->nominalRate : 0;
    if (!(rate > 0 && rate < 44100) || AudioDevices::isBluetooth(device))
        return;
    const double best = AudioDevices::bestSampleRate(device);
    if (!(best > 0) || std::abs(rate - best) <= 1)
        return;
    if (!keepSaved || !savedSampleRate)
        savedSampleRate = std::make_pair(device, rate);
    devices().setNominalSampleRate(device, best);
}

void Recorder::bindChosenDevice()
{
    if (!bindChosen || !recordingTarget)
        return;
    const quint32 target = *recordingTarget;
    if (applyInputDevice(target))
        return;
    if (devices().canSetDefaultInput())
        devices().setDefaultInput(target);
    if (!applyInputDevice(target)) {
        micLog(QStringLiteral("start: could NOT bind chosen mic ") + AudioDevices::name(target)
               + QStringLiteral(" — capture is on ") + boundNameForLog());
    }
}

void Recorder::settleDefaultInput(quint32 device)
{
    const double deadline = clock->now() + 0.4;
    for (;;) {
        const auto now = devices().defaultInput();
        if (now && *now != 0 && *now == device)
            break;
        if (clock->now() >= deadline)
            break;
        clock->sleep(0.01);
    }
    const auto after = devices().defaultInput();
    if (!after || *after == 0 || *after != device) {
        micLog(QStringLiteral("start: default input did not switch to ") + AudioDevices::name(device)
               + QStringLiteral(" within 400ms"));
    }
    clock->sleep(0.06);
}

bool Recorder::applyInputDevice(quint32 device)
{
    if (!engine || !engine->setCurrentDevice(device))
        return false;
    return engine->currentDevice() == device;
}

void Recorder::restoreSystemState()
{
    if (savedDefaultInput) {
        if (!AudioDevices::isBluetooth(*savedDefaultInput))
            devices().setDefaultInput(*savedDefaultInput);
        savedDefaultInput.reset();
    }
    if (savedSampleRate) {
        devices().setNominalSampleRate(savedSampleRate->first, savedSampleRate->second);
        savedSampleRate.reset();
    }
}

std::optional<quint32> Recorder::wantedInputID()
{
    const std::vector<MicCandidate> inputs = AudioDevices::candidates();
    if (recordingTarget) {
        for (const MicCandidate& c : inputs) {
            if (c.id == *recordingTarget)
                return c.id;
        }
    }
    const auto chosen = MicRouter::resolve(inputDeviceUID, inputDeviceName, inputs, AudioDevices::defaultInputCandidate());
    return chosen ? std::optional<quint32>(chosen->id) : std::nullopt;
}

bool Recorder::safeInputNode(bool log)
{
    if (!engine)
        return false;
    bool present = false;
    if (const auto text = AudioSafety::contain(QStringLiteral("inputNode"), [&] { present = engine->hasInputNode(); })) {
        if (log)
            micLog(*text);
        return false;
    }
    return present;
}

quint32 Recorder::boundDevice()
{
    return safeInputNode(false) ? engine->currentDevice() : 0;
}

QString Recorder::boundNameForLog()
{
    if (!safeInputNode(false))
        return QStringLiteral("unavailable");
    const quint32 bound = engine->currentDevice();
    QString text = AudioDevices::name(bound);
    const std::vector<quint32> members = AudioDevices::subDevices(bound);
    if (!members.empty()) {
        QStringList names;
        for (quint32 m : members)
            names << AudioDevices::name(m);
        text += QLatin1Char('(') + names.join(QLatin1Char('+')) + QLatin1Char(')');
    }
    return text;
}

bool Recorder::isCapturing(quint32 wanted, quint32 bound)
{
    if (bound == wanted)
        return true;
    if (bound == 0 || AudioDevices::transportType(bound) != AudioDeviceService::transportAggregate)
        return false;
    const std::vector<quint32> members = AudioDevices::subDevices(bound);
    if (!members.empty())
        return std::find(members.begin(), members.end(), wanted) != members.end();
    const auto def = devices().defaultInput();
    return def && *def != 0 && *def == wanted;
}

void Recorder::armFirstBufferWatchdog()
{
    qint64 snapshot = 0;
    {
        std::lock_guard lock(stateLock);
        snapshot = capturedFrames;
    }
    double timeout = rebindsThisRecording == 0 ? 0.7 : 1.5;
    if (AudioDevices::isEffectivelyBluetooth(boundDevice()))
        timeout = 3.0;
    else if (recordingTarget && AudioDevices::isBluetooth(*recordingTarget))
        timeout = 3.0;
    scheduleFirstBufferCheck(snapshot, timeout, 0);
}

void Recorder::scheduleFirstBufferCheck(qint64 snapshot, double timeout, double waited)
{
    cancel(firstBufferWatchdog);
    QPointer<Recorder> self(this);
    firstBufferWatchdog = clock->after(timeout, [self, snapshot, timeout, waited] {
        if (self)
            self->firstBufferCheck(snapshot, timeout, waited + timeout);
    });
}

void Recorder::firstBufferCheck(qint64 snapshot, double timeout, double waited)
{
    if (!capturing || captureLostFired)
        return;
    qint64 frames = 0;
    float peak = 0;
    bool soundBefore = false;
    {
        std::lock_guard lock(stateLock);
        frames = capturedFrames;
        peak = peakSinceBind;
        soundBefore = soundBeforeBind;
    }
    if (frames == snapshot) {
        // A capture the audio system reports as running is late, not dead:
        // on a loaded machine, or from a source the server feeds in large
        // blocks, the first buffer can take seconds. Rebuilding it would
        // only throw away what is on its way.
        if (waited < lateFirstBufferLimit && engine && engine->isFlowing()) {
            scheduleFirstBufferCheck(snapshot, timeout, waited);
            return;
        }
        rebindOrLose(QStringLiteral("no audio within %1ms of start").arg(qint64(std::llround(waited * 1000))));
        return;
    }
    if (peak == 0)
        onlyZeros(timeout, soundBefore);
}

void Recorder::onlyZeros(double timeout, bool soundBefore)
{
    // A microphone muted in the audio system gives exactly that: the user
    // is told, and the take goes on.
    if (reportIfMuted())
        return;
    // After a rebind, a take that had sound and now gets only zeros may be
    // on a capture the audio server feeds with silence: bound once more,
    // unless the audio system reports the capture as running (the zeros are
    // then what the microphone gives). Only once, and never the end of the
    // take: a gated microphone in a pause or a link still coming up gives
    // zeros as well.
    if (rebindsThisRecording == 0 || !soundBefore || zerosRebound || rebindsThisRecording >= maxRebinds
        || (engine && engine->isFlowing()))
        return;
    zerosRebound = true;
    ++rebindsThisRecording;
    lastRebindAt = clock->now();
    rebind(QStringLiteral("only zeros within %1ms of the rebind").arg(qint64(std::llround(timeout * 1000))),
           wantedInputID());
}

void Recorder::rebindOrLose(const QString& reason)
{
    if (rebindsThisRecording < maxRebinds) {
        ++rebindsThisRecording;
        lastRebindAt = clock->now();
        rebind(reason, wantedInputID());
    } else if (!awaitServer()) {
        declareCaptureLost(reason);
    }
}

bool Recorder::reportIfMuted()
{
    if (!engine || !engine->inputMuted().value_or(false))
        return false;
    reportMuted();
    return true;
}

bool Recorder::checkMuted()
{
    const std::optional<bool> now = capturing && engine ? engine->inputMuted() : std::nullopt;
    if (now.value_or(false))
        reportMuted();
    return now.value_or(inputMuted());
}

void Recorder::reportMuted()
{
    {
        std::lock_guard lock(stateLock);
        if (mutedReported)
            return;
        mutedReported = true;
    }
    micLog(QStringLiteral("muted: ") + boundNameForLog()
           + QStringLiteral(" is muted in the audio system — the take goes on"));
    post([this] {
        if (onInputMuted)
            onInputMuted(true);
    });
}

void Recorder::rebind(const QString& reason, std::optional<quint32> target, bool pinDefault)
{
    cancel(followedMoveCheck);
    micLog(QStringLiteral("REBIND %1/%2 (%3): bound=%4 → %5")
               .arg(QString::number(rebindsThisRecording), QString::number(maxRebinds), reason, boundNameForLog(),
                    target ? AudioDevices::name(*target) : QStringLiteral("system default")));
    if (engine) {
        AudioSafety::contain(QStringLiteral("removeTap (rebind)"), [&] { engine->removeTap(); });
        AudioSafety::contain(QStringLiteral("engine.stop (rebind)"), [&] { engine->stop(); });
    }
    {
        std::lock_guard lock(stateLock);
        soundBeforeBind = peakAmp > 0;
        peakSinceBind = 0;
    }
    streamMoved = false;
    replaceEngine();

    if (target) {
        recordingTarget = target;
        if (pinDefault && devices().canSetDefaultInput()) {
            devices().setDefaultInput(*target);
            settleDefaultInput(*target);
        }
        adjustNominalRate(*target, true);
    }

    // Whether the new engine has an input to capture from.
    const bool hasInput = [&] {
        if (!safeInputNode(true)) {
            if (!awaitServer())
                micLog(QStringLiteral("REBIND: new engine has no usable input node — capture ends here"));
            return false;
        }
        if (target)
            applyInputDevice(*target);
        const auto format = usableInputFormat();
        if (!format) {
            micLog(QStringLiteral("REBIND: ") + boundNameForLog()
                   + QStringLiteral(" reported an unusable format — leaving capture stopped rather than letting the "
                                    "audio engine raise"));
            return true;
        }
        {
            std::lock_guard lock(stateLock);
            sampleRate = format->sampleRate;
            silence.sampleRate = format->sampleRate;
        }
        streamConverter = std::make_unique<StreamConverter>(format->sampleRate);
        // The take goes on in the file it has, which holds what was said
        // before: the file converts buffers of another format to its own.

        std::optional<QString> failure;
        if (const auto raised = AudioSafety::trap(QStringLiteral("installTap (rebind)"), [&] {
                engine->removeTap();
                engine->installTap(tapBufferFrames, *format, [this](const AudioEngine::Buffer& b) { tap(b); });
            }))
            failure = raised->errorDescription();
        if (!failure) {
            engine->prepare();
            std::optional<QString> startError;
            if (const auto raised = AudioSafety::trap(QStringLiteral("engine.start (rebind)"),
                                                      [&] { startError = engine->start(); }))
                failure = raised->errorDescription();
            else
                failure = startError;
        }
        if (failure)
            micLog(QStringLiteral("REBIND: engine restart failed — ") + *failure);
        return true;
    }();
    if (const quint32 now = boundDevice())
        lastBound = now;
    // With no microphone left at all (the only one unplugged), the user
    // would talk into nothing while the rebinds run out: the take ends now,
    // with what was said before.
    if (!hasInput && !serverAwaySince && AudioDevices::candidates().empty()) {
        declareCaptureLost(QStringLiteral("no microphone left"));
        return;
    }

    if (capturing && !serverAwaySince)
        armFirstBufferWatchdog();
}

// A rebind that found no input because the audio server does not answer
// (it is restarting) waits for the server instead: nothing is wrong with the
// microphone, so the rebind is not counted, and the server is asked again
// every tenth of a second, so that capture goes on as soon as it is back.
// True while the take waits (or, the wait over, it was declared lost).
bool Recorder::awaitServer()
{
    if (!serverAwaySince) {
        if (!engine || engine->serverAnswers())
            return false;
        serverAwaySince = clock->now();
        serverWasAway = true;
        rebindsThisRecording = std::max<qint64>(0, rebindsThisRecording - 1);
        // A server that starts again numbers its devices anew: what this
        // take knew by number is found again by name once it is back.
        recordingTarget.reset();
        lastBound.reset();
        savedDefaultInput.reset();
        savedSampleRate.reset();
        micLog(QStringLiteral("audio server: not answering — waiting for it to come back"));
        post([this] {
            if (onServerAway)
                onServerAway(true);
        });
    } else if (clock->now() - *serverAwaySince >= serverWaitLimit) {
        serverAwaySince.reset();
        declareCaptureLost(QStringLiteral("audio server away for %1s").arg(qint64(serverWaitLimit)));
        return true;
    }
    cancel(firstBufferWatchdog);
    cancel(pendingDriftCheck);
    cancel(serverPoll);
    QPointer<Recorder> self(this);
    serverPoll = clock->after(serverPollInterval, [self] {
        if (self)
            self->pollServer();
    });
    return true;
}

void Recorder::pollServer()
{
    serverPoll.reset();
    if (!capturing || !serverAwaySince)
        return;
    // Back once it answers with an input to capture from: a server that has
    // just started may not have its devices yet.
    if (!engine || !safeInputNode(false)) {
        awaitServer();
        return;
    }
    micLog(QStringLiteral("audio server: back after %1ms — binding again")
               .arg(qint64(std::llround((clock->now() - *serverAwaySince) * 1000))));
    serverAwaySince.reset();
    post([this] {
        if (onServerAway)
            onServerAway(false);
    });
    rebind(QStringLiteral("audio server back"), wantedInputID());
}

void Recorder::declareCaptureLost(const QString& reason)
{
    if (!capturing || captureLostFired)
        return;
    captureLostFired = true;
    const bool running = engine && engine->isRunning();
    micLog(QStringLiteral("CAPTURE LOST (%1) after %2 rebinds — bound=%3, engineRunning=%4; ending the session")
               .arg(reason, QString::number(rebindsThisRecording), boundNameForLog(),
                    running ? QStringLiteral("true") : QStringLiteral("false")));
    post([this] {
        if (onCaptureLost)
            onCaptureLost();
    });
}

void Recorder::startDeviceWatch()
{
    if (defaultInputListener)
        AudioDevices::removeDefaultInputListener(*defaultInputListener);
    QPointer<Recorder> self(this);
    defaultInputListener = AudioDevices::addDefaultInputListener([self] {
        if (self)
            self->handleDrift(QStringLiteral("system default changed"));
    });
    configObserver = true;
}

void Recorder::stopDeviceWatch()
{
    if (defaultInputListener) {
        AudioDevices::removeDefaultInputListener(*defaultInputListener);
        defaultInputListener.reset();
    }
    configObserver = false;
}

void Recorder::handleDrift(const QString& reason)
{
    if (!capturing || serverAwaySince)
        return;
    pendingDriftReason = reason;
    cancel(pendingDriftCheck);
    // A move is looked at sooner: while it is followed onto a source that
    // hears nothing, what is said is lost.
    const double delay = std::max(lastRebindAt + 0.5 - clock->now(), streamMoved ? 0.1 : 0.25);
    QPointer<Recorder> self(this);
    pendingDriftCheck = clock->after(delay, [self] {
        if (!self)
            return;
        self->pendingDriftCheck.reset();
        self->evaluateDrift(self->pendingDriftReason);
    });
}

void Recorder::evaluateDrift(const QString& reason)
{
    // A take declared lost is over; the session ends it.
    if (!capturing || serverAwaySince || captureLostFired)
        return;
    const auto wanted = wantedInputID();
    const quint32 bound = safeInputNode(true) ? engine->currentDevice() : 0;
    bool onWanted = true;
    const bool boundBluetooth = AudioDevices::isEffectivelyBluetooth(bound);
    bool wantedBluetooth = false;
    if (wanted) {
        onWanted = isCapturing(*wanted, bound);
        wantedBluetooth = AudioDevices::isBluetooth(*wanted);
    } else {
        const auto def = AudioDevices::defaultInputCandidate();
        wantedBluetooth = def && def->isBluetooth;
        // Following the system default: a new default input (a microphone
        // plugged in, a choice in the sound settings) takes the take over.
        if (def)
            onWanted = isCapturing(def->id, bound);
    }
    const bool running = engine && engine->isRunning();
    const bool unwantedBluetooth = boundBluetooth && !wantedBluetooth;
    // A stream the audio system moved is followed where it went, and the
    // default it may have followed is left as the user set it: pinning the
    // old device again would move the stream back, and the next check would
    // follow it there and pin again, moving it to and fro while each move
    // drops what is on its way.
    if (std::exchange(streamMoved, false) && running && !unwantedBluetooth && followMove(bound))
        return;
    if (wanted && devices().canSetDefaultInput()) {
        const auto def = devices().defaultInput();
        if (!def || *def == 0 || *def != *wanted)
            devices().setDefaultInput(*wanted);
    }
    if (running && onWanted && !unwantedBluetooth)
        return;

    if (rebindsThisRecording < maxRebinds) {
        lastRebindAt = clock->now();
        ++rebindsThisRecording;
        rebind(running ? reason : reason + QStringLiteral(", engine stopped"), wanted);
        return;
    }
    if (running) {
        if (!rebindBudgetLogged) {
            rebindBudgetLogged = true;
            micLog(QStringLiteral("drift (%1): %2 rebinds already used this recording — staying on %3 instead of "
                                  "looping")
                       .arg(reason, QString::number(maxRebinds), boundNameForLog()));
        }
        return;
    }
    if (!awaitServer())
        declareCaptureLost(QStringLiteral("engine stopped: ") + reason);
}
