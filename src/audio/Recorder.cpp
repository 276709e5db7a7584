#include "audio/Recorder.h"

#include "audio/AudioDevices.h"
#include "audio/AudioSafety.h"
#include "audio/RecordingFile.h"
#include "audio/RecordingFolder.h"
#include "audio/StreamConverter.h"
#include "audio/SystemAudioClock.h"
#include "platform/AudioCaptureService.h"
#include "platform/AudioPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

struct Level {
    float peak = 0;
    float rms = 0;
};

// Peak and RMS of channel 0.
Level measure(const AudioEngine::Buffer& b)
{
    Level l;
    double sum = 0;
    const float* p = b.data;
    for (qint64 i = 0; i < b.frames; ++i, p += b.channels) {
        const float v = *p;
        l.peak = std::max(l.peak, std::abs(v));
        sum += double(v) * double(v);
    }
    l.rms = float(std::sqrt(sum / double(b.frames)));
    return l;
}

} // namespace

Recorder::StartError Recorder::StartError::noUsableInput()
{
    return StartError { Kind::noUsableInput,
                        QStringLiteral("No usable microphone — the selected input reported an invalid audio format. "
                                       "Check it in Settings → General, or unplug and replug it.") };
}

Recorder::Recorder(QObject* parent)
    : Recorder(nullptr, parent)
{
}

Recorder::Recorder(AudioClock* externalClock, QObject* parent)
    : QObject(parent)
    , clock(externalClock)
{
    if (!clock)
        clock = new SystemAudioClock(this);
}

Recorder::~Recorder()
{
    if (capturing)
        stop();
    cancel(firstBufferWatchdog);
    cancel(pendingDriftCheck);
    cancel(serverPoll);
    cancel(followedMoveCheck);
    stopDeviceWatch();
    engine.reset();
}

AudioEngine::Format Recorder::streamFormat()
{
    return AudioEngine::Format { StreamConverter::streamRate, 1 };
}

void Recorder::cancel(std::shared_ptr<AudioClock::Work>& work)
{
    if (work)
        work->cancel();
    work.reset();
}

void Recorder::replaceEngine()
{
    engine = AudioPlatform::capture().makeEngine();
    engine->setConfigurationChangeHandler([this](AudioEngine::Change change) {
        if (!configObserver)
            return;
        if (change == AudioEngine::Change::moved) {
            {
                std::lock_guard lock(stateLock);
                framesAtMove = capturedFrames;
            }
            streamMoved = true;
            handleDrift(QStringLiteral("stream moved"));
        } else {
            handleDrift(QStringLiteral("engine reconfigured"));
        }
    });
}

std::optional<Recorder::StartError> Recorder::start()
{
    replaceEngine();
    const double deviceRate = pinChosenDevice();

    if (!safeInputNode(true)) {
        restoreSystemState();
        return StartError::noUsableInput();
    }
    bindChosenDevice();
    const quint32 bound = boundDevice();
    lastBound = bound ? std::optional<quint32>(bound) : std::nullopt;

    const auto format = usableInputFormat();
    if (!format) {
        micLog(QStringLiteral("start: input reported an unusable format — aborting instead of letting the audio "
                              "engine raise"));
        restoreSystemState();
        return StartError::noUsableInput();
    }

    {
        std::lock_guard lock(stateLock);
        sampleRate = format->sampleRate;
        silence = SilenceDetector {};
        silence.timeoutSeconds = silenceStopSeconds;
        silence.sampleRate = format->sampleRate;
        armed = autoStop;
        capturedFrames = 0;
        peakAmp = 0;
        peakSinceBind = 0;
        soundBeforeBind = false;
        mutedReported = false;
        zeroFrames = 0;
        framesAtMove = 0;
        speechFrames = 0;
    }
    rebindsThisRecording = 0;
    serverAwaySince.reset();
    serverWasAway = false;
    cancel(serverPoll);
    cancel(followedMoveCheck);
    rebindBudgetLogged = false;
    captureLostFired = false;
    zerosRebound = false;
    streamMoved = false;
    followedMove = false;
    cancel(pendingDriftCheck);

    startDiag = QStringLiteral("start uid=%1 chosen=%2 prevDefault=%3 pinned=%4 engineBound=%5 sysDefaultNow=%6 "
                               "devRate=%7 sr=%8 ch=%9")
                    .arg(inputDeviceUID.isEmpty() ? QStringLiteral("(system default)") : inputDeviceUID,
                         recordingTarget ? AudioDevices::name(*recordingTarget) : QStringLiteral("unresolved"),
                         prevDefaultName, pinnedThisStart ? QStringLiteral("true") : QStringLiteral("false"),
                         boundNameForLog(), AudioDevices::defaultInputName().value_or(QStringLiteral("?")),
                         QString::number(qint64(deviceRate)), QString::number(qint64(format->sampleRate)),
                         QString::number(format->channels));

    streamConverter = std::make_unique<StreamConverter>(format->sampleRate);
    {
        std::lock_guard lock(samplesLock);
        streamSamples.clear();
        streamTruncated = false;
    }

    std::optional<StartError> failure;
    const std::shared_ptr<RecordingFile> created = createRecordingFile(*format, failure);
    if (created) {
        std::lock_guard lock(stateLock);
        file = created;
    }

    if (!failure) {
        if (const auto raised = AudioSafety::trap(QStringLiteral("installTap"), [&] {
                engine->removeTap();
                engine->installTap(tapBufferFrames, *format, [this](const AudioEngine::Buffer& b) { tap(b); });
            }))
            failure = StartError { StartError::Kind::raised, raised->errorDescription() };
    }
    if (!failure) {
        engine->prepare();
        std::optional<QString> startError;
        if (const auto raised = AudioSafety::trap(QStringLiteral("engine.start"), [&] { startError = engine->start(); }))
            failure = StartError { StartError::Kind::raised, raised->errorDescription() };
        else if (startError)
            failure = StartError { StartError::Kind::engine, *startError };
    }

    if (failure) {
        stopDeviceWatch();
        AudioSafety::contain(QStringLiteral("removeTap (start failed)"), [&] { engine->removeTap(); });
        AudioSafety::contain(QStringLiteral("engine.stop (start failed)"), [&] { engine->stop(); });
        restoreSystemState();
        {
            std::lock_guard lock(stateLock);
            file.reset();
        }
        if (created)
            QFile::remove(*url);
        micLog(QStringLiteral("start: failed — ") + failure->localizedDescription);
        return failure;
    }

    capturing = true;
    startDeviceWatch();
    armFirstBufferWatchdog();
    reportIfMuted(); // said at once, not when the first buffer comes
    return std::nullopt;
}

// In the first recordings folder with room: capture needs no disk, so a
// home disk that is full leaves the take to the runtime folder, in memory.
// Sets `url`, or `failure` when no folder took the file.
std::shared_ptr<RecordingFile> Recorder::createRecordingFile(const AudioEngine::Format& format,
                                                            std::optional<StartError>& failure)
{
    for (const QString& folder : RecordingFolder::places()) {
        url = RecordingFolder::newRecordingPath(folder);
        const bool made = !RecordingFolder::ensure(folder).isEmpty();
        QString error = made ? QString::fromLocal8Bit(std::strerror(ENOSPC))
                             : QStringLiteral("The private recordings folder could not be made.");
        std::shared_ptr<RecordingFile> created;
        if (made && !RecordingFolder::outOfSpace(folder))
            created = RecordingFile::create(*url, format, &error);
        if (created) {
            failure.reset();
            return created;
        }
        if (made)
            QFile::remove(*url);
        const bool full = RecordingFolder::outOfSpace(folder);
        if (!failure)
            failure = StartError { full ? StartError::Kind::diskFull : StartError::Kind::file, error };
        if (!full)
            return nullptr;
    }
    return nullptr;
}

std::optional<AudioEngine::Format> Recorder::usableInputFormat()
{
    std::optional<AudioEngine::Format> client;
    std::optional<AudioEngine::Format> hardware;
    if (const auto text = AudioSafety::contain(QStringLiteral("outputFormat"), [&] {
            auto [c, h] = engine->formats();
            client = c;
            hardware = h;
        })) {
        micLog(*text);
        return std::nullopt;
    }
    const bool clientValid = client && client->isValid();
    if (!hardware || !hardware->isValid())
        return clientValid ? client : std::nullopt;
    if (clientValid && client->sampleRate == hardware->sampleRate && client->channels == hardware->channels)
        return client;
    micLog(QStringLiteral("format: client %1Hz/%2ch is stale against hardware %3Hz/%4ch on %5 — tapping the "
                          "hardware format")
               .arg(QString::number(client ? qint64(client->sampleRate) : 0),
                    QString::number(client ? client->channels : 0), QString::number(qint64(hardware->sampleRate)),
                    QString::number(hardware->channels), AudioDevices::name(engine->currentDevice())));
    return hardware;
}

void Recorder::tap(const AudioEngine::Buffer& buffer)
{
    std::shared_ptr<RecordingFile> target;
    {
        std::lock_guard lock(stateLock);
        target = file;
    }
    if (target)
        target->write(buffer);
    appendToStream(buffer);
    meter(buffer);
    detectSilence(buffer);
}

void Recorder::appendToStream(const AudioEngine::Buffer& buffer)
{
    StreamConverter* converter = streamConverter.get();
    if (!converter)
        return;
    const float* out = nullptr;
    size_t count = 0;
    if (!converter->convert(buffer, out, count) || count == 0)
        return;
    std::lock_guard lock(samplesLock);
    if (qint64(streamSamples.size()) + qint64(count) > maxStreamSamples) {
        streamTruncated = true;
        return;
    }
    streamSamples.insert(streamSamples.end(), out, out + count);
}

void Recorder::meter(const AudioEngine::Buffer& buffer)
{
    if (!buffer.data || buffer.frames <= 0)
        return;
    const Level level = measure(buffer);
    bool unmuted = false;
    bool zeros = false;
    {
        std::lock_guard lock(stateLock);
        capturedFrames += buffer.frames;
        peakAmp = std::max(peakAmp, level.peak);
        peakSinceBind = std::max(peakSinceBind, level.peak);
        if (level.rms > speechRMS)
            speechFrames += buffer.frames;
        if (mutedReported && level.peak > 0) {
            mutedReported = false;
            unmuted = true;
        }
        zeros = zerosAskAboutMute(level.peak, buffer.frames);
    }
    const float shown = std::min(level.peak, 1.0f);
    post([this, shown, unmuted, zeros] {
        if (unmuted && onInputMuted)
            onInputMuted(false);
        if (zeros && capturing)
            reportIfMuted();
        if (onLevel)
            onLevel(shown);
    });
}

bool Recorder::zerosAskAboutMute(float peak, qint64 frames)
{
    // Exact zeros are what a source muted in the audio system gives (a
    // microphone in a quiet room always has some noise): the audio system is
    // asked at the first such buffer and again every half second of them,
    // until the mute is found.
    if (peak > 0) {
        zeroFrames = 0;
        return false;
    }
    const qint64 every = std::max<qint64>(1, qint64(sampleRate / 2));
    const bool ask = !mutedReported && (zeroFrames == 0 || zeroFrames / every != (zeroFrames + frames) / every);
    zeroFrames += frames;
    return ask;
}

void Recorder::detectSilence(const AudioEngine::Buffer& buffer)
{
    {
        std::lock_guard lock(stateLock);
        if (!armed)
            return;
    }
    if (!buffer.data || buffer.frames <= 0)
        return;
    const float rms = measure(buffer).rms;
    bool fired = false;
    {
        std::lock_guard lock(stateLock);
        if (!armed)
            return;
        fired = silence.feed(rms, buffer.frames);
        if (fired)
            armed = false;
    }
    if (fired) {
        post([this] {
            if (onSilence)
                onSilence();
        });
    }
}

void Recorder::post(std::function<void()> call)
{
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

QString Recorder::stopSummary(qint64 frames, float peak) const
{
    const bool silent = frames == 0 || peak < 0.002f;
    const double rate = sampleRate;
    const double seconds = rate > 0 ? double(frames) / rate : 0;
    return QString::asprintf("stop frames=%lld dur=%.1fs peak=%.4f rebinds=%lld", static_cast<long long>(frames),
                             seconds, double(peak), static_cast<long long>(rebindsThisRecording))
        + (silent ? QStringLiteral(" ← SILENT capture") : QStringLiteral(" (recovered)"));
}

std::optional<QString> Recorder::stop()
{
    capturing = false;
    cancel(firstBufferWatchdog);
    cancel(pendingDriftCheck);
    cancel(serverPoll);
    cancel(followedMoveCheck);
    serverAwaySince.reset();
    recordingTarget.reset();
    lastBound.reset();
    stopDeviceWatch();
    {
        std::lock_guard lock(stateLock);
        armed = false;
    }
    if (engine) {
        if (const auto text = AudioSafety::contain(QStringLiteral("removeTap (stop)"), [&] { engine->removeTap(); }))
            micLog(QStringLiteral("stop: ") + *text);
        if (const auto text = AudioSafety::contain(QStringLiteral("engine.stop"), [&] { engine->stop(); }))
            micLog(QStringLiteral("stop: ") + *text);
    }
    qint64 frames = 0;
    float peak = 0;
    {
        std::lock_guard lock(stateLock);
        file.reset();
        frames = capturedFrames;
        peak = peakAmp;
    }
    // No summary before the first take.
    if (!startDiag.isEmpty() && (frames == 0 || peak < 0.002f || interrupted())) {
        micLog(startDiag);
        micLog(stopSummary(frames, peak));
    }
    restoreSystemState();
    return url;
}

std::vector<float> Recorder::snapshot(qint64 from, std::optional<qint64> count) const
{
    std::lock_guard lock(samplesLock);
    const auto size = qint64(streamSamples.size());
    if (from < 0 || from >= size || (count && *count < 0))
        return {};
    const qint64 end = count ? std::min(size, from + *count) : size;
    return std::vector<float>(streamSamples.begin() + from, streamSamples.begin() + end);
}

std::vector<float> Recorder::normalized(const std::vector<float>& samples)
{
    float peak = 0;
    for (float v : samples)
        peak = std::max(peak, std::abs(v));
    if (!(peak > 0.02f && peak < 0.85f))
        return samples;
    const float gain = std::min(0.95f / peak, 8.0f);
    std::vector<float> out(samples);
    for (float& v : out)
        v *= gain;
    return out;
}

void Recorder::sweepOrphanRecordings()
{
    for (const QString& folder : RecordingFolder::places()) {
        QDir dir(folder);
        const QFileInfoList entries
            = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QFileInfo& entry : entries) {
            if (entry.fileName().startsWith(QLatin1String("vocelle-")) && entry.suffix() == QLatin1String("caf"))
                QFile::remove(entry.filePath());
        }
    }
}
