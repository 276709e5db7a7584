#pragma once

#include "storage/Config.h"
#include "app/WindowTakes.h"
#include "app/DictationServices.h"
#include "app/GlobalHotKey.h"
#include "storage/History.h"
#include "storage/HistoryEntry.h"
#include "storage/JsonFile.h"
#include "app/LearnPrompt.h"
#include "app/ReleaseFeedAnswer.h"
#include "app/SpeechModelWords.h"
#include "platform/RunningApp.h"
#include "text/OutputFormat.h"
#include "app/Tab.h"
#include "app/TakeTranscription.h"
#include "speech/SpeechEngine.h"

#include <QCoroTask>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

class QTimer;
class SpeechModelChooser;

// The one session object: owns the recorder, the speech engine, the global
// shortcuts and every piece of live state, runs the dictation sessions and
// publishes what the screens show. Main thread only. Every assignment of a
// published member notifies, also when the value is unchanged.
class DictationModel : public QObject {
    Q_OBJECT

    Q_PROPERTY(SessionKind session READ session NOTIFY sessionChanged)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString lastRaw READ lastRaw NOTIFY lastRawChanged)
    Q_PROPERTY(QString lastFinal READ lastFinal NOTIFY lastFinalChanged)
    Q_PROPERTY(double lastTranscribeMs READ lastTranscribeMs NOTIFY lastTranscribeMsChanged)
    Q_PROPERTY(double lastCleanupMs READ lastCleanupMs NOTIFY lastCleanupMsChanged)
    Q_PROPERTY(double lastSpeakMs READ lastSpeakMs NOTIFY lastSpeakMsChanged)
    Q_PROPERTY(qint64 lastWords READ lastWords NOTIFY lastWordsChanged)
    Q_PROPERTY(QString partial READ partial NOTIFY partialChanged)
    Q_PROPERTY(float inputLevel READ inputLevel NOTIFY inputLevelChanged)
    Q_PROPERTY(bool inputMuted READ inputMuted NOTIFY inputMutedChanged)
    Q_PROPERTY(QVariant pasteFallbackText READ pasteFallbackTextValue NOTIFY pasteFallbackTextChanged)
    Q_PROPERTY(QVariantList history READ historyValue NOTIFY historyChanged)
    Q_PROPERTY(bool modelReady READ modelReady NOTIFY modelReadyChanged)
    Q_PROPERTY(bool modelLoadFailed READ modelLoadFailed NOTIFY modelLoadFailedChanged)
    Q_PROPERTY(QVariant modelDownloadProgress READ modelDownloadProgressValue NOTIFY modelDownloadProgressChanged)
    Q_PROPERTY(bool parakeetLoading READ parakeetLoading NOTIFY parakeetLoadingChanged)
    Q_PROPERTY(bool chosenModelFailed READ chosenModelFailed NOTIFY chosenModelFailedChanged)
    Q_PROPERTY(QString pendingModel READ pendingModel NOTIFY pendingModelChanged)
    Q_PROPERTY(QString activeModel READ activeModel NOTIFY activeModelChanged)
    // What every screen says about the model (SpeechModelWords).
    // No model serves and none is on its way: nothing can be transcribed.
    Q_PROPERTY(bool modelMissing READ modelMissing NOTIFY modelWordsChanged)
    Q_PROPERTY(QString modelWord READ modelWord NOTIFY modelWordsChanged)
    Q_PROPERTY(QString modelLine READ modelLine NOTIFY modelWordsChanged)
    Q_PROPERTY(QString modelProblem READ modelProblem NOTIFY modelWordsChanged)
    Q_PROPERTY(QString modelPendingNote READ modelPendingNote NOTIFY modelWordsChanged)
    Q_PROPERTY(QString downloadingModel READ downloadingModel NOTIFY modelDownloadProgressChanged)
    Q_PROPERTY(bool hotKeyConflict READ hotKeyConflict NOTIFY hotKeyConflictChanged)
    Q_PROPERTY(Config config READ config NOTIFY configChanged)
    Q_PROPERTY(bool showOnboarding READ showOnboarding NOTIFY showOnboardingChanged)
    Q_PROPERTY(QVariant updateVersion READ updateVersionValue NOTIFY updateVersionChanged)
    Q_PROPERTY(bool updateChecking READ updateChecking NOTIFY updateCheckingChanged)
    Q_PROPERTY(QStringList permissionProblems READ permissionProblemNames NOTIFY permissionProblemsChanged)
    Q_PROPERTY(QVariant secureInputHolder READ secureInputHolderValue NOTIFY secureInputHolderChanged)
    Q_PROPERTY(QUrl crashReport READ crashReport NOTIFY crashReportChanged)
    Q_PROPERTY(QVariant learnPrompt READ learnPromptValue NOTIFY learnPromptChanged)
    Q_PROPERTY(bool recleaning READ recleaning NOTIFY recleaningChanged)
    // Which of Vocelle's files could not be read and are left alone; empty
    // when every file read.
    Q_PROPERTY(QString readProblem READ readProblem NOTIFY readProblemChanged)
    // Dictations the data folder did not take (its disk is full): how many,
    // why, and that they are kept until it does; empty when none waits.
    Q_PROPERTY(QString saveProblem READ saveProblem NOTIFY saveProblemChanged)
    // Some of them are nowhere on disk, not even in the journal: only this
    // process holds them.
    Q_PROPERTY(bool heldOnlyInMemory READ heldOnlyInMemory NOTIFY saveProblemChanged)
    Q_PROPERTY(QVariant pendingTab READ pendingTabValue WRITE setPendingTabValue NOTIFY pendingTabChanged)

    // Written by screens (the pill and home buttons, the first-run flow).
    Q_PROPERTY(QString stopReason READ stopReason WRITE setStopReason)
    Q_PROPERTY(bool accessibilitySkipped READ accessibilitySkipped WRITE setAccessibilitySkipped)

    // Derived values.
    Q_PROPERTY(double lastTotalMs READ lastTotalMs NOTIFY derivedChanged)
    Q_PROPERTY(qint64 lastWPM READ lastWPM NOTIFY derivedChanged)
    Q_PROPERTY(QString lastSpeakLine READ lastSpeakLine NOTIFY derivedChanged)
    Q_PROPERTY(QString lastTiming READ lastTiming NOTIFY derivedChanged)
    Q_PROPERTY(double speedMultiplier READ speedMultiplier NOTIFY derivedChanged)
    Q_PROPERTY(QString pasteLastHotKeyDisplay READ pasteLastHotKeyDisplay NOTIFY configChanged)
    Q_PROPERTY(QString styleHotKeyDisplay READ styleHotKeyDisplay NOTIFY configChanged)
    Q_PROPERTY(QStringList secureInputFragileShortcuts READ secureInputFragileShortcuts NOTIFY configChanged)
    Q_PROPERTY(double thinkingEstimateSec READ thinkingEstimateSec NOTIFY lastCleanupMsChanged)

public:
    enum class SessionKind { idle, dictation, training, ask, chat, brainstorm };
    Q_ENUM(SessionKind)

    using PermissionProblem = InsertionServices::PermissionProblem;

    // The start-up sequence.
    explicit DictationModel(DictationServices services, QObject* parent = nullptr);
    ~DictationModel() override;

    // Published state.
    SessionKind session() const { return session_; }
    bool isRecording() const { return isRecording_; }
    bool busy() const { return busy_; }
    QString status() const { return status_; }
    QString lastRaw() const { return lastRaw_; }
    QString lastFinal() const { return lastFinal_; }
    double lastTranscribeMs() const { return lastTranscribeMs_; }
    double lastCleanupMs() const { return lastCleanupMs_; }
    double lastSpeakMs() const { return lastSpeakMs_; }
    qint64 lastWords() const { return lastWords_; }
    QString partial() const { return partial_; }
    float inputLevel() const { return inputLevel_; }
    // The running recording's microphone is muted in the audio system.
    bool inputMuted() const { return inputMuted_; }
    // What the session says while it is.
    static QString mutedNotice();
    std::optional<QString> pasteFallbackText() const { return pasteFallbackText_; }
    const QList<HistoryEntry>& history() const { return history_; }
    // The speech model: what loads, what serves, what downloads.
    bool modelReady() const;
    bool modelLoadFailed() const;
    std::optional<double> modelDownloadProgress() const;
    bool parakeetLoading() const;
    // The chosen model could not be loaded; another one serves.
    bool chosenModelFailed() const;
    // The chosen model while it loads behind the one that serves.
    QString pendingModel() const;
    ModelProblem modelLoadProblem() const;
    // The model the problem is about.
    QString problemModel() const;
    bool modelMissing() const;
    // While the model is missing, the one sentence every screen says of it,
    // and that sentence with what to do about it (empty otherwise).
    QString modelHeadline() const;
    QString modelMissingText() const;
    QString modelWord() const;
    QString modelLine() const;
    QString modelProblem() const;
    QString modelPendingNote() const;
    // The model the current engine runs: "base.en" while the stand-by serves.
    QString activeModel() const;
    // The model whose download progress is published; empty when none.
    QString downloadingModel() const;
    SpeechModelChooser& speechModels() { return *models_; }
    bool hotKeyConflict() const { return hotKeyConflict_; }
    const Config& config() const { return config_; }
    bool showOnboarding() const { return showOnboarding_; }
    std::optional<QString> updateVersion() const { return updateVersion_; }
    bool updateChecking() const { return updateChecking_; }
    // How the last check asked for ended (checkForUpdatesNow): none before
    // the first one ends; `none` when the feed was read, else why it was not.
    std::optional<ReleaseFeedAnswer::Problem> updateCheckOutcome() const { return updateCheckOutcome_; }
    const QList<PermissionProblem>& permissionProblems() const { return permissionProblems_; }
    std::optional<QString> secureInputHolder() const { return secureInputHolder_; }
    QUrl crashReport() const { return crashReport_; }
    std::optional<LearnPrompt> learnPrompt() const { return learnPrompt_; }
    bool recleaning() const { return recleaning_; }
    QString readProblem() const { return readProblem_; }
    // The sentences for files that could not be read or were set aside;
    // empty for none.
    static QString readProblemText(const QList<JsonFile::ReadFailure>& failures,
                                   const QList<JsonFile::SetAside>& setAside = {});
    QString saveProblem() const { return saveProblem_; }
    // The same in a few words, for the status line and the tray menu.
    QString saveProblemShort() const;
    // The sentence for `count` dictations waiting for the history (or only
    // for the training log) because of `error`, `inMemory` of them held
    // nowhere but in memory; empty without an error.
    static QString saveProblemText(qsizetype count, bool forHistory, const QString& error, qsizetype inMemory = 0);
    bool heldOnlyInMemory() const;
    // Puts the words of the dictations held only in memory on the clipboard.
    Q_INVOKABLE void copyHeldDictations();

    // The process is ending: the event loop runs no more and the compute
    // threads are stopped. Keeps what this run still holds of the user's
    // dictations: a take still listening or being processed is transcribed
    // here (by a deadline) and kept with its words as heard, and so are the
    // words still to come into Brainstorm's text; what the data folder did
    // not take is written once more, and else left in the journal for the
    // next start. Recordings left in the recordings folder go. Main thread.
    struct Leaving {
        qsizetype keptForLater = 0; // in the journal, for the next start
        qsizetype lost = 0;         // nowhere to keep them
        QString error;              // why they are not saved
        QString journal;            // where they wait
    };
    Leaving keepBeforeLeaving();
    // What to say about it; empty when everything is saved.
    static QString leavingText(const Leaving& left);
    // Something the user started is under way: a recording of any kind, its
    // processing until the text has landed, a text offered to copy, words
    // still to come into an assistant window.
    bool takeUnderWay() const;
    // Runs `then` once no take is under way (a restart must not cut one
    // short); false, and `then` is not kept, when none is. A later call
    // replaces what waits.
    bool afterTakes(std::function<void()> then);
    // Whether a shortcut's key is held down now (see HotKeyService::keyDown).
    bool hotKeyDown() { return services_.hotKeys->keyDown(); }
    std::optional<Tab> pendingTab() const { return pendingTab_; }
    void setPendingTab(std::optional<Tab> tab);

    QString stopReason() const { return stopReason_; }
    void setStopReason(const QString& reason) { stopReason_ = reason; }
    // The user's "skip for now" of the first-run accessibility step, kept
    // in the settings until accessibility is asked for again.
    bool accessibilitySkipped() const { return config_.accessibilitySkipped; }
    void setAccessibilitySkipped(bool skipped);

    // Derived values.
    double lastTotalMs() const;
    qint64 lastWPM() const;
    QString lastSpeakLine() const;
    QString lastTiming() const;
    double speedMultiplier() const;
    static QString msStr(double ms);
    static qint64 wordCount(const QString& text);

    // Settings.
    Q_INVOKABLE void update(const QString& key, const QVariant& value);
    void update(const QString& key, const QJsonValue& value);

    Q_INVOKABLE void prewarmCleanup(const QString& bundleID = QString());
    void prewarmCleanup(const std::optional<QString>& bundleID);
    Q_INVOKABLE void applyActivationPolicy(bool hide);
    Q_INVOKABLE void finishOnboarding();

    // Background watchers.
    Q_INVOKABLE void refreshSecureInput();
    Q_INVOKABLE void refreshPermissions();
    // The two grants as the desktop reports them right now, for the first-run
    // flow: Vocelle can type into other apps; there is a microphone to record.
    bool accessibilityTrusted();
    bool microphoneGranted();
    // Asks for accessibility the desktop's way (switches it on where it can).
    void requestAccessibilityTrust();
    // Whether the session bus answers (see SessionDesktop::sessionBus()).
    bool sessionBusConnected() const { return services_.desktop->sessionBus(); }

    // Shortcuts.
    void registerHotKey();
    void registerAskHotKey();
    void registerTranslateHotKey();
    void registerPasteLastHotKey();
    void registerStyleHotKey();
    // Registers a shortcut anew when it is not registered: its command was
    // heard, so the desktop's own binding of its keys reaches us.
    void registerAgainIfUnheard(quint32 id);
    Q_INVOKABLE void setHotKey(quint32 keyCode, quint32 modifiers);
    Q_INVOKABLE void setAskHotKey(quint32 keyCode, quint32 modifiers);
    Q_INVOKABLE void setTranslateHotKey(quint32 keyCode, quint32 modifiers);
    Q_INVOKABLE void setPasteLastHotKey(quint32 keyCode, quint32 modifiers);
    Q_INVOKABLE void setStyleHotKey(quint32 keyCode, quint32 modifiers);
    Q_INVOKABLE void clearPasteLastHotKey();
    Q_INVOKABLE void clearStyleHotKey();
    QString pasteLastHotKeyDisplay() const;
    QString styleHotKeyDisplay() const;
    QList<qint64> dictationHotKeyModifiers() const;
    QStringList secureInputFragileShortcuts() const;
    // Start or stop an ordinary dictation (the dictation and translate keys).
    Q_INVOKABLE void toggle();
    // The record button of Home and the tray's Dictate / Stop dictating:
    // stops whatever records (a dictation, an Ask, a dictation into an
    // assistant window); otherwise toggle().
    Q_INVOKABLE void pressRecord();

    // The dictation session.
    Q_INVOKABLE void beginRecording();
    Q_INVOKABLE void endAndProcess();
    // Ends an Ask recording and answers it (the pill's Done button).
    Q_INVOKABLE void endAndProcessAsk();
    Q_INVOKABLE void cancel();
    void finish(const QString& message);
    // Ends a session whose text went in; `note` is flashed in place of
    // "Ready" when given, on the pill too where `onPill`.
    void hideAfterInsert(const QString& note = QString(), bool onPill = false);
    // What is said of a text that went in and stays on the clipboard.
    static QString keptOnClipboardNote();
    Q_INVOKABLE void dismissPasteFallback();
    Q_INVOKABLE void dismissLearnPrompt();
    Q_INVOKABLE void setInputDevice(const QString& uid);
    Q_INVOKABLE void micAccessMissing();
    // What the pill says when the recorder did not start.
    QString recorderStartProblem() const;

    // Voice-training recordings and history edits.
    // `owner`: the screen the recording belongs to; it is thrown away when
    // that screen goes.
    Q_INVOKABLE bool trainStart(QObject* owner = nullptr);
    QCoro::Task<QString> trainStop();
    // Ends a training recording and throws the take away unheard.
    Q_INVOKABLE void trainDiscard();
    // Whether a spoken Ask instruction asks to change the selected text.
    static bool isEditCommand(const QString& instruction);
    // The correction learned into the vocabulary (term, variant), if any.
    std::optional<std::pair<QString, QString>> applyEdit(const QString& id, const QString& newText);
    // The same edit, saying whether the text was saved.
    struct EditOutcome {
        enum class Kind { saved, unchanged, missing, notSaved };
        Kind kind = Kind::unchanged;
        std::optional<std::pair<QString, QString>> learned;
    };
    EditOutcome editEntry(const QString& id, const QString& newText);
    // True once the clipboard holds the text (the row then says so).
    Q_INVOKABLE bool copyPasteFallback();

    // Quick commands.
    QString lastDictation() const;
    Q_INVOKABLE void copyLastDictation();
    Q_INVOKABLE void pasteLastDictation();
    Q_INVOKABLE void flipStyle();
    static QString flipTarget(const QString& current, const QString& previous, const QStringList& available);
    void recleanHistory(const HistoryEntry& entry, const QString& mode);
    // For the screens: republishes the history from its file, and tells
    // whether the on-device model can re-clean now.
    Q_INVOKABLE void reloadHistory();
    // Deletes the entries with that id, or all of them: the published list
    // changes at once, the file on the history writer thread.
    void removeFromHistory(const QString& id);
    void clearHistory();
    Q_INVOKABLE bool cleanupModelAvailable();
    Q_INVOKABLE void recleanLatest(const QString& mode);
    Q_INVOKABLE void checkForUpdatesNow();
    // The assistant windows (tray menu, home screen).
    Q_INVOKABLE void openAskAI();
    Q_INVOKABLE void openBrainstorm();
    // Whether the on-device language model can answer now (re-cleaning).
    bool languageModelAvailable();
    // The user has seen the crash notice.
    Q_INVOKABLE void dismissCrashReport();
    Q_INVOKABLE void confirmLearn();
    void learnFromInlineEdit(const QString& inserted, const QString& edited);
    // Expected processing time in seconds, for the pill's progress bar.
    double thinkingEstimateSec() const;
    // The finishing options, read afresh each time.
    OutputFormat::Options outputFormatOptions() const;

    // Registered shortcuts, for inspection.
    const GlobalHotKey* hotKeyObject(quint32 id) const;
    // The set shortcuts besides Dictate that the desktop refused (another
    // program, or another of ours, has the keys): they never fire. Ids 3 to
    // 6, in that order.
    QList<quint32> unheardHotKeys() const;

    // For the settings pages.
    // Stores the speech model and loads it; ignored while a session runs.
    Q_INVOKABLE void setWhisperModel(const QString& name);
    // Lets the registered shortcuts through to the focused window while a
    // new shortcut is recorded.
    Q_INVOKABLE void suspendHotKeys(bool suspended);
    // The installed version ("0" when unknown).
    Q_INVOKABLE QString currentVersion() const;
    // Shows the first-run flow again.
    Q_INVOKABLE void runSetupAgain();

Q_SIGNALS:
    void sessionChanged();
    void isRecordingChanged();
    void busyChanged();
    void statusChanged();
    void lastRawChanged();
    void lastFinalChanged();
    void lastTranscribeMsChanged();
    void lastCleanupMsChanged();
    void lastSpeakMsChanged();
    void lastWordsChanged();
    void partialChanged();
    void inputLevelChanged();
    void inputMutedChanged();
    void pasteFallbackTextChanged();
    void historyChanged();
    void modelReadyChanged();
    void modelLoadFailedChanged();
    void modelDownloadProgressChanged();
    void parakeetLoadingChanged();
    void chosenModelFailedChanged();
    void pendingModelChanged();
    void activeModelChanged();
    // Any of the model's words may read otherwise.
    void modelWordsChanged();
    void hotKeyConflictChanged();
    // Any shortcut was registered again (see unheardHotKeys()).
    void hotKeysRegistered();
    void configChanged();
    void showOnboardingChanged();
    void updateVersionChanged();
    void updateCheckingChanged();
    void permissionProblemsChanged();
    void secureInputHolderChanged();
    void crashReportChanged();
    void learnPromptChanged();
    void recleaningChanged();
    void readProblemChanged();
    void saveProblemChanged();
    void pendingTabChanged();
    // The text was not typed and is offered on the home screen only: the
    // window brings the latest dictation into view.
    void latestOutputOffered();
    void derivedChanged();

private:
    // Setters: every call notifies.
    void setSession(SessionKind v);
    void setIsRecording(bool v);
    void setBusy(bool v);
    void setStatus(const QString& v);
    void setLastRaw(const QString& v);
    void setLastFinal(const QString& v);
    void setLastTranscribeMs(double v);
    void setLastCleanupMs(double v);
    void setLastSpeakMs(double v);
    void setLastWords(qint64 v);
    void setPartial(const QString& v);
    void setInputLevel(float v);
    void setInputMuted(bool v);
    void setPasteFallbackText(const std::optional<QString>& v);
    void setHistory(const QList<HistoryEntry>& v);
    // Publishes `next` and lets the history writer bring the file along;
    // `write` is the queued change that gives the file the same list.
    // Once the last queued change is written, what the file really holds
    // (another program's edit, a failed write) is published if it differs.
    // Without `showNow`, `next` is published only once the file has it.
    QFuture<History::Written> changeHistory(const QList<HistoryEntry>& next, QFuture<History::Written> write,
                                            bool showNow = true);
    // Dictations an earlier run pasted but did not get to keep (it ended
    // first, or the data folder did not take them) go into the history and
    // the training log.
    void foldJournal();
    // Finished dictations, kept in the history; the future finishes once
    // the file has them.
    QFuture<History::Written> addToHistory(const QList<HistoryEntry>& entries, bool showNow = true);
    // Sees a finished dictation into the history and the training log, as
    // far as each is kept: what the data folder does not take (a full disk)
    // waits, is said, and is written as soon as there is room again. The
    // journal, when it holds the dictation, lets go of it then.
    void keepDictation(const QString& id, const std::optional<HistoryEntry>& entry,
                       const std::optional<QJsonObject>& record, bool journaled);
    // What one write of waiting entries to the history did.
    void historyTook(const QList<HistoryEntry>& entries, const History::Written& written, bool journaled);
    // Writes the waiting training-log records; false at the first that
    // does not go in.
    bool writeWaitingRecords();
    QList<HistoryEntry> waitingEntries() const;
    qsizetype countOnlyInMemory() const;
    // Tries the journal again for what only memory holds.
    void journalWhatOnlyMemoryHolds();
    // Lets go of what is written, and says what still waits.
    void dropSaved();
    void refreshSaveProblem();
    // A dictation was not saved: the status line says so now.
    void sayNotSaved();
    // Writes everything that waits, at once, as soon as the disk that holds
    // the data folder has room again (or every little while, for other
    // failures).
    void retryUnsaved();
    // The takes being processed, and a dictation still listening, kept with
    // their words as heard (transcribed now where that was not done yet).
    void keepTakesInFlight(std::chrono::steady_clock::time_point deadline, Leaving& left);
    void endListeningAtExit();
    // The words of dictations into Brainstorm, the one recording included,
    // written into its text now.
    void keepBrainstormAtExit(std::chrono::steady_clock::time_point deadline);
    // Other audio comes back and the microphone closes as at a stop: the
    // process may end in the middle of a take.
    void endQuietingAtExit();
    void endRecordingAtExit();
    // The take's processing has written it down, or ended without words.
    void takeLanded(const QString& id);
    // The published list with the first entry of that id given a new text.
    QList<HistoryEntry> historyUpdated(const QString& id, const QString& text, qint64 words) const;
    void setHotKeyConflict(bool v);
    void setConfig(const Config& v);
    void setShowOnboarding(bool v);
    void setUpdateVersion(const std::optional<QString>& v);
    void setPermissionProblems(const QList<PermissionProblem>& v);
    void setSecureInputHolder(const std::optional<QString>& v);
    void setCrashReport(const QUrl& v);
    void setLearnPrompt(const std::optional<LearnPrompt>& v);

    // QML views of optional and list members.
    QVariant pasteFallbackTextValue() const;
    QVariantList historyValue() const;
    QVariant modelDownloadProgressValue() const;
    QVariant updateVersionValue() const;
    QStringList permissionProblemNames() const;
    QVariant secureInputHolderValue() const;
    QVariant learnPromptValue() const;
    QVariant pendingTabValue() const;
    void setPendingTabValue(const QVariant& value);

    void reloadConfig();
    // Publishes the files whose last read failed.
    void refreshReadProblem();
    // Runs `work` on the main thread a little later, unless this object is gone.
    void post(std::function<void()> work);
    // The one pending delayed interface reset.
    void scheduleReset(int ms, std::function<void()> work);
    void cancelReset();
    // The pending reset waits for the dictation key's release (at most
    // `ms`), then its usual time: what a press was answered with stays
    // while the key is held.
    void holdResetWhileKeyHeld(int ms);

    // Start-up helpers.
    void backfillInputDeviceName();
    void autoStopFired(const QString& reason);
    // The recorder found its microphone muted (or sound came after that).
    void micMuteReported(bool muted);
    // The recorder waits for the audio server (or it is back).
    void audioServerAwayReported(bool away);
    static QString serverAwayNotice();
    // What the session says when the recorder lost its microphone.
    static QString micLostNotice();
    void runReleaseFeedCheck(bool beta);
    // Publishes the version a read of the feed found, when it is newer.
    void takeFeedAnswer(const ReleaseFeedAnswer& answer);
    void makeSpeechModels();
    // The engine every transcription goes to.
    std::shared_ptr<SpeechEngine> engine() const;
    void watchModelFiles();
    // The status line between sessions: "Ready" only while a model serves.
    QString restingStatus() const;
    // Refuses to start a recording that no model could transcribe, saying why.
    bool refuseWithoutModel();
    // Why nothing can be transcribed while no model is ready.
    QString noModelMessage() const;
    SpeechModelWords::Facts modelFacts() const;
    void watchAppSwitches();

    // Key actions.
    void hotKeyPressed(bool translate);
    // A press of a key that starts something while the last dictation is
    // still processed. recordsBehind(): a new dictation can be recorded
    // meanwhile, the last one landing first (recordBehind()); otherwise the
    // press is answered with a cue and a status at once (refuseBusy()).
    bool recordsBehind() const;
    void recordBehind();
    void refuseBusy();
    void hotKeyReleased();
    void askKeyPressed();
    void askKeyReleased();
    // Whether a key release may stop the recording: held long enough, recorded
    // long enough and enough speech heard.
    bool releaseStops(double pressedAt) const;
    std::unique_ptr<GlobalHotKey> makeHotKey(quint32 id, qint64 code, qint64 modifiers,
        std::function<void()> press, std::function<void()> release);
    // Escape while a take runs, whatever modifiers are held with it.
    std::unique_ptr<GlobalHotKey> makeCancelKey(std::function<void()> cancel);
    // A key action, posted to the main thread.
    std::function<void()> posted(std::function<void()> action);
    void setShortcut(const char* codeKey, const char* modifiersKey, qint64 code, qint64 modifiers);

    // Actions of sessions built elsewhere in the pipeline.
    void beginAsk();
    void openAskChat(const QString& instruction, const QString& selection, const QString& answer);
    void flashStatus(const QString& message);
    // The same, shown on the pill for as long.
    void flashOnPill(const QString& message);
    void reclean(std::optional<QString> id, const QString& source, const QString& mode, bool updateLatest);
    // A re-clean asked for while a dictation was being processed, with the
    // settings of that moment; it runs once the processing is over.
    struct QueuedReclean {
        std::optional<QString> id;
        QString source;
        QString mode;
        bool updateLatest = false;
        QString lastFinal; // the newest dictation when it was asked for
        Config config;
        OutputFormat::Options output;
    };
    void runQueuedReclean();
    void startReclean(const QueuedReclean& request);
    void setRecleaning(bool v);
    void setUpdateChecking(bool v);
    void toggleChatDictation();
    void toggleBrainstormDictation();
    // The user closed that assistant window: a dictation into it ends, and
    // its words still come.
    void assistantWindowClosed(SessionKind kind);
    // Dictation into the chat composer or the brainstorm text.
    void beginWindowDictation(SessionKind kind);
    void endWindowDictation(SessionKind kind);
    void cancelWindowDictation(SessionKind kind);
    // The text a window dictation goes into (the chat's message or the
    // brainstorm text), and its takes.
    QString windowText(SessionKind kind) const;
    void setWindowText(SessionKind kind, const QString& text);
    WindowTakes& windowTakes(SessionKind kind);
    quint64& windowTake(SessionKind kind);
    void setWindowDictating(SessionKind kind, bool dictating);
    void setWindowTranscribing(SessionKind kind, bool pending);
    // What the final transcription of the take just recorded into `file` needs.
    TakeTranscription::Take finalTake(const QString& file) const;
    // A window take's words as they go into the window.
    QString windowWords(const QString& heard) const;
    void presentPasteFallback(const QString& newest, std::shared_ptr<LateLanding> late = {});
    // The same for a dictation that landed behind a newer take: the take
    // keeps the pill and the status, and the offer waits until the session
    // is free (offerHeldFallback()).
    void holdPasteFallback(const QString& text, std::shared_ptr<LateLanding> late);
    void offerHeldFallback();
    // What every end of a take does: no Escape, no processing of its own,
    // no key still counted as held.
    void endTake();
    // A dictation's stop found no recording: the session is idle again.
    void endWithoutRecording();
    // A paste reported as failed that the target may still take: when it
    // does, the offer to copy the text goes away.
    void watchLateLanding(std::shared_ptr<LateLanding> late);
    void startEditWatch(const std::optional<InsertionServices::LearnContext>& learn);
    void presentLearnPrompt(const QString& term, const QString& variant, bool confirmed);

    // Recording helpers.
    void playCue(const QString& name);
    void startDuck();
    void applyDuck(quint64 generation);
    void endQuieting();
    void startStreamLoop();
    // The clock, cue, quieting, HUD, live preview and Escape of a dictation
    // or Ask recording that has just started.
    void startListening();
    void stopStreamLoop();
    void publishPreview(const QString& joined);
    void prefillCleanup(const QString& preview);
    // The cleanup style for a dictation into `bundleID`: its per-app rule
    // when rules are on and one matches, else the chosen style.
    QString cleanupStyleFor(const std::optional<QString>& bundleID) const;

    DictationServices services_;

    // Published members.
    SessionKind session_ = SessionKind::idle;
    bool isRecording_ = false;
    bool busy_ = false;
    QString status_ = QStringLiteral("Loading model\u2026");
    QString lastRaw_;
    QString lastFinal_;
    double lastTranscribeMs_ = 0;
    double lastCleanupMs_ = 0;
    double lastSpeakMs_ = 0;
    qint64 lastWords_ = 0;
    QString partial_;
    float inputLevel_ = 0;
    bool inputMuted_ = false;
    QString statusBeforeMute_;
    QString statusBeforeServerAway_;
    std::optional<QString> pasteFallbackText_;
    QList<HistoryEntry> history_;
    int historyWrites_ = 0; // changes queued whose answer has not come back
    // A finished dictation a store of the data folder did not take yet.
    struct Unsaved {
        QString id;
        std::optional<HistoryEntry> entry;
        std::optional<QJsonObject> record;
        bool journaled = false; // the journal holds it meanwhile
    };
    QList<Unsaved> unsaved_;
    QString saveError_; // why the last write of a waiting dictation failed
    QString saveProblem_;
    QString savedFlash_; // the status line's last word about it
    bool retryingSaves_ = false;
    bool leaving_ = false; // keepBeforeLeaving() has run
    std::function<void()> afterTakes_; // waits for the take under way
    struct TakeInFlight;
    std::map<QString, std::shared_ptr<TakeInFlight>> inFlight_; // by dictation id
    bool hotKeyConflict_ = false;
    Config config_;
    bool showOnboarding_ = false;
    std::optional<QString> updateVersion_;
    bool updateChecking_ = false;
    std::optional<ReleaseFeedAnswer::Problem> updateCheckOutcome_;
    QList<PermissionProblem> permissionProblems_;
    std::optional<QString> secureInputHolder_;
    QUrl crashReport_;
    std::optional<LearnPrompt> learnPrompt_;
    bool recleaning_ = false;
    std::optional<QueuedReclean> queuedReclean_;
    QString readProblem_;
    std::optional<Tab> pendingTab_;

    // Plain members.
    QTimer* secureInputTimer_ = nullptr;
    QTimer* updateTimer_ = nullptr;
    quint64 resetGeneration_ = 0; // the one pending delayed reset
    std::function<void()> resetWork_; // what it does
    int resetMs_ = 0;                 // after how long
    bool resetHeld_ = false;          // it waits for the key's release
    SpeechModelChooser* models_ = nullptr;
    std::unique_ptr<GlobalHotKey> hotKey_;
    std::unique_ptr<GlobalHotKey> askHotKey_;
    std::unique_ptr<GlobalHotKey> cancelHotKey_;
    std::unique_ptr<GlobalHotKey> translateHotKey_;
    std::unique_ptr<GlobalHotKey> pasteLastHotKey_;
    std::unique_ptr<GlobalHotKey> styleHotKey_;
    std::shared_ptr<bool> processingCancelled_; // the running processing task
    // Finished once the newest dictation's processing is over (its text
    // landed, or it ended without): the next one lands after it.
    QFuture<void> lastLanding_ = QtFuture::makeReadyFuture();
    std::shared_ptr<bool> streamCancelled_;     // the running live preview
    quint64 duckGeneration_ = 0;
    std::optional<MediaControl::DuckedVolume> duckedVolume_;
    std::optional<MediaControl::QuietState> quieted_;
    double cueEndsAt_ = 0;
    bool pasting_ = false; // an insertion is under way; it cannot be cancelled
    std::unique_ptr<InsertionServices::EditWatcher> editWatcher_;
    std::shared_ptr<LateLanding> lateLanding_;
    struct HeldFallback {
        QString text;
        std::shared_ptr<LateLanding> late;
    };
    QList<HeldFallback> heldFallbacks_; // oldest first
    QMetaObject::Connection trainingOwner_; // ends a practice recording with its screen
    WindowTakes brainstormTakes_;
    quint64 brainstormTake_ = 0; // the brainstorm take recording, or the last one
    WindowTakes chatTakes_;
    quint64 chatTake_ = 0; // the same for the chat's message
    // Final transcriptions still to write, per window.
    int brainstormFinals_ = 0;
    int chatFinals_ = 0;
    // The Brainstorm takes whose final words are still to come, by take.
    struct AwaitedWords;
    std::map<quint64, std::shared_ptr<AwaitedWords>> brainstormAwaited_;
    std::optional<double> recStart_;
    QString frozenText_;
    qint64 frozenSamples_ = 0;
    std::optional<RunningApp> lastExternalApp_;
    std::optional<double> hotKeyDownAt_;
    std::optional<double> askDownAt_;
    bool forceTranslate_ = false;
    QString stopReason_;
    QString askSelection_;
    std::optional<RunningApp> askTarget_;

    static constexpr double holdThreshold = 0.4;
    static constexpr double minHoldRecording = 0.7;
};
