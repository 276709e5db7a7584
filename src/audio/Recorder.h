#pragma once

#include "audio/AudioClock.h"
#include "audio/SilenceDetector.h"
#include "platform/AudioEngine.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class RecordingFile;
class StreamConverter;

// Captures the microphone, one take at a time. Each captured buffer goes
// to a recording file in the capture format, to a 16 kHz mono stream in
// memory, to the level meter and to the silence auto-stop. The take stays
// on the wanted microphone: a watchdog rebinds when no audio arrives, and
// a device watch rebinds when capture drifts to another device. Unusual
// events go to the microphone log.
//
// Used on the main thread; buffers arrive on the audio thread, which shares
// state only under `stateLock` and `samplesLock` (never both at once).
class Recorder : public QObject {
    Q_OBJECT
public:
    struct StartError {
        enum class Kind {
            noUsableInput, // no input, or no usable audio format
            file,          // the recording file could not be created
            diskFull,      // nor could it for want of disk space
            raised,        // an engine call failed (AudioSafety::Raised)
            engine,        // the engine did not start
        };
        Kind kind = Kind::noUsableInput;
        QString localizedDescription;

        static StartError noUsableInput();
    };

    static constexpr qint64 maxStreamSamples = 19'200'000; // 20 minutes at 16 kHz
    static constexpr float speechRMS = SilenceDetector::speechMinimum;
    static constexpr qint64 maxRebinds = 4;
    // How long a capture the audio system reports as running may keep its
    // first buffer waiting before it is rebuilt, in seconds.
    static constexpr double lateFirstBufferLimit = 5.0;
    static constexpr quint32 tapBufferFrames = 4096;
    // An audio server that stops answering (restarting) is asked again this
    // often, and waited for this long, in seconds.
    static constexpr double serverPollInterval = 0.1;
    static constexpr double serverWaitLimit = 30.0;
    // A move followed onto a source that gave this many seconds of only
    // zeros in a row is undone; the source is looked at this often.
    static constexpr double followedZerosLimit = 0.15;
    static constexpr double followedCheckInterval = 0.03;
    static constexpr int followedCheckTries = 60;

    explicit Recorder(QObject* parent = nullptr);
    // With a clock of the caller's (which must outlive the recorder).
    explicit Recorder(AudioClock* clock, QObject* parent = nullptr);
    ~Recorder() override;

    // Set once at start-up; always called on the main thread.
    std::function<void()> onSilence;
    std::function<void(float)> onLevel; // each buffer's peak, at most 1
    std::function<void()> onCaptureLost;
    // The input turned out muted in the audio system (true), or sound came
    // after that (false).
    std::function<void(bool)> onInputMuted;
    // The audio server stopped answering and the take waits for it (true),
    // or it is back and the take goes on (false).
    std::function<void(bool)> onServerAway;

    // Set before each start.
    bool autoStop = false;
    double silenceStopSeconds = 3.0;
    QString inputDeviceUID; // empty: the system default
    QString inputDeviceName;

    // Begins a take; the error when it could not (and then no recording
    // file is left behind).
    std::optional<StartError> start();
    // Ends the take; the path of the take's recording file, the one file
    // the take leaves (a rebind goes on writing it). The caller
    // removes or keeps it.
    std::optional<QString> stop();
    // A copy of the stream from `from`, `count` samples or to the end.
    std::vector<float> snapshot(qint64 from, std::optional<qint64> count = std::nullopt) const;
    // Peak normalisation for recognition: quiet takes raised towards 0.95
    // with at most 8 times gain.
    static std::vector<float> normalized(const std::vector<float>& samples);
    // Deletes recordings left in the recordings folder.
    static void sweepOrphanRecordings();
    // 16000 Hz, one channel.
    static AudioEngine::Format streamFormat();
    // The current (or last) take's capture was cut and bound again, or
    // moved to another device: part of what was said may not be in it.
    bool interrupted() const { return rebindsThisRecording > 0 || followedMove || serverWasAway; }
    // The take's input was found muted in the audio system, with no sound
    // since.
    bool inputMuted() const
    {
        std::lock_guard lock(stateLock);
        return mutedReported;
    }
    // Asks the audio system now whether the take's input is muted, and says
    // so (onInputMuted) when that is news; where it cannot tell, whether it
    // was found muted with no sound since. Main thread.
    bool checkMuted();

    // Read by the session: sampleRate with speechFrames under stateLock,
    // streamSamples and streamTruncated under samplesLock.
    mutable std::mutex stateLock;
    double sampleRate = 48000;
    qint64 speechFrames = 0;
    mutable std::mutex samplesLock;
    std::vector<float> streamSamples;
    bool streamTruncated = false;

private:
    void replaceEngine();
    std::optional<AudioEngine::Format> usableInputFormat();
    std::shared_ptr<RecordingFile> createRecordingFile(const AudioEngine::Format& format,
                                                       std::optional<StartError>& failure);
    void tap(const AudioEngine::Buffer& buffer);
    void appendToStream(const AudioEngine::Buffer& buffer);
    void meter(const AudioEngine::Buffer& buffer);
    // Under stateLock: counts a buffer of exact zeros; whether the audio
    // system is to be asked if the input is muted.
    bool zerosAskAboutMute(float peak, qint64 frames);
    void detectSilence(const AudioEngine::Buffer& buffer);
    void post(std::function<void()> call);
    QString stopSummary(qint64 frames, float peak) const;

    // Device pinning, watchdog, rebinding (RecorderWatch.cpp).
    double pinChosenDevice();
    void bindChosenDevice();
    void adjustNominalRate(quint32 device, bool keepSaved);
    void settleDefaultInput(quint32 device);
    bool applyInputDevice(quint32 device);
    void restoreSystemState();
    std::optional<quint32> wantedInputID();
    bool safeInputNode(bool log);
    quint32 boundDevice();
    QString boundNameForLog();
    bool isCapturing(quint32 wanted, quint32 bound);
    void armFirstBufferWatchdog();
    void scheduleFirstBufferCheck(qint64 snapshot, double timeout, double waited);
    void firstBufferCheck(qint64 snapshot, double timeout, double waited);
    void onlyZeros(double timeout, bool soundBefore);
    void rebindOrLose(const QString& reason);
    void reportMuted();
    bool reportIfMuted();
    bool followMove(quint32 bound);
    void watchFollowedMove(std::optional<quint32> from);
    void checkFollowedMove(std::optional<quint32> from, int tries);
    // pinDefault: the system default is switched to the target as well (a
    // take on a chosen microphone holds the default on it).
    void rebind(const QString& reason, std::optional<quint32> target, bool pinDefault = true);
    void declareCaptureLost(const QString& reason);
    bool awaitServer();
    void pollServer();
    void startDeviceWatch();
    void stopDeviceWatch();
    void handleDrift(const QString& reason);
    void evaluateDrift(const QString& reason);
    void micLog(const QString& message);
    static void cancel(std::shared_ptr<AudioClock::Work>& work);

    AudioClock* clock = nullptr;
    std::unique_ptr<AudioEngine> engine;
    std::shared_ptr<RecordingFile> file; // stateLock
    std::optional<QString> url;
    std::unique_ptr<StreamConverter> streamConverter;
    std::optional<quint32> savedDefaultInput;
    std::optional<std::pair<quint32, double>> savedSampleRate;
    std::optional<quint64> defaultInputListener;
    bool configObserver = false;
    bool capturing = false;
    double lastRebindAt = 0;
    qint64 rebindsThisRecording = 0;
    bool rebindBudgetLogged = false;
    bool captureLostFired = false;
    bool zerosRebound = false; // only zeros after a rebind bound once more
    bool streamMoved = false;  // the audio system moved the stream since the last drift check
    bool followedMove = false; // this take followed its stream to another device
    std::optional<quint32> recordingTarget;
    std::optional<quint32> lastBound; // the device capture was last known to be on
    std::shared_ptr<AudioClock::Work> pendingDriftCheck;
    QString pendingDriftReason;
    qint64 capturedFrames = 0; // stateLock
    float peakAmp = 0;         // stateLock
    float peakSinceBind = 0;   // stateLock: since the last rebind
    bool soundBeforeBind = false; // stateLock: the take had sound before the last rebind
    bool mutedReported = false;   // stateLock: the input was reported muted, no sound since
    qint64 zeroFrames = 0;        // stateLock: frames of exact zeros since the last sound
    qint64 framesAtMove = 0;      // stateLock: frames captured when the stream was last moved
    QString startDiag;
    bool armed = false;        // stateLock
    SilenceDetector silence;   // stateLock
    std::shared_ptr<AudioClock::Work> firstBufferWatchdog;
    std::optional<double> serverAwaySince; // the audio server stopped answering then; waited for
    bool serverWasAway = false;            // this take waited for the audio server
    std::shared_ptr<AudioClock::Work> serverPoll;
    std::shared_ptr<AudioClock::Work> followedMoveCheck;

    // Facts of the current start for its summary line.
    bool bindChosen = false;
    bool pinnedThisStart = false;
    QString prevDefaultName;
};
