#pragma once

// One Vocelle process on the private desktop of scripts/with-desktop, driven
// the way a user drives it: the dictation shortcut pressed and released with
// XTest, speech played into the virtual microphone, the text read back from a
// real target application. Shared by the end-to-end tests and the demo.
#include "platform/DesktopTarget.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class EndToEndRun {
public:
    struct Setup {
        // A catalogue name and the generated model file installed under it.
        QString speechModel = QStringLiteral("small.en");
        QString speechFile;
        QString languageModelFile; // empty: no language model installed
        QString style = QStringLiteral("polished-bullets");
        bool translate = false;
        bool livePreview = true;
        // Whether start() also waits for the start-up work to settle.
        bool waitUntilIdle = true;
        // False: a newcomer, who has not been through the first-run setup.
        bool onboarded = true;
        // Settings written on top of the run's own.
        QJsonObject settings;
        // Variables set for Vocelle on top of the desktop's (a Wayland
        // display, the Qt platform).
        QList<QPair<QString, QString>> environment;
        // The program started; empty: this build's (or VOCELLE_E2E_APP).
        QString program;
        // Starts the target program; empty: the text field.
        std::function<bool(DesktopTarget&)> startTarget;
        // The target starts after Vocelle is ready, so its window is the
        // last one opened (a compositor gives the newest window the focus).
        bool targetLast = false;
    };

    struct Status {
        qint64 atMs = 0; // on this run's clock
        QString text;
    };

    // VOCELLE_E2E_APP names another build of the program to run instead.
    // With VOCELLE_E2E_KEEP set, the temporary home folder (settings,
    // history, logs) is left behind for a look afterwards.
    explicit EndToEndRun(Setup setup);
    ~EndToEndRun();

    // Installs the models, writes the settings, starts Vocelle and the target
    // program and waits until the model is loaded; false with `why` set when
    // any of it failed.
    bool start(QString* why);

    // Focuses the target's text field.
    void focusTarget() { target_.focus(); }
    DesktopTarget& target() { return target_; }

    // The dictation shortcut of the default settings (Super+Shift+Space).
    void pressShortcut();
    void releaseShortcut();
    // One key of the test X server's keyboard, pressed or let go at once.
    void key(unsigned long keysym, bool down);

    // Statuses Vocelle went through, oldest first.
    const QList<Status>& statuses() const { return statuses_; }
    QStringList statusTexts(qsizetype from = 0) const;
    // Waits until a status at or after index `from` equals `text`.
    bool waitForStatus(const QString& text, int ms, qsizetype from = 0);
    // The run's clock in milliseconds.
    qint64 nowMs() const { return clock_.elapsed(); }

    QString home() const { return home_.path(); }
    // One dictation in the home's history, written before start(): Stats
    // then shows its figures and the typing speed. False when not written.
    bool keepOneDictation() const;
    qint64 pid() const { return app_.processId(); }
    QJsonArray history() const;
    // The history once it holds `entries` entries: Vocelle writes the file a
    // moment after it reports Ready. Gives what the file holds after `ms`.
    QJsonArray historyWith(qsizetype entries, int ms = 10000) const;
    QList<QJsonObject> trainingLog() const;

    bool running() const { return app_.state() == QProcess::Running; }
    // Whether Vocelle has ended, and by a signal (a crash) rather than exit.
    bool endedBySignal() const { return !running() && app_.exitStatus() == QProcess::CrashExit; }
    // Ends Vocelle at once (SIGKILL), as a crash or an out-of-memory kill does.
    void kill();
    // Starts Vocelle again on the same home folder and waits until it is
    // ready; its statuses and output start anew.
    bool launch(QString* why);
    // Sends SIGTERM, as the end of a desktop session does; true when Vocelle
    // then exits by itself with status 0 within `ms`, else `how` says what
    // happened instead.
    bool terminate(int ms, QString* how);
    // Waits until Vocelle uses less than a tenth of a core (models loaded,
    // warm-up requests answered); false when it stays busy for `ms`.
    bool waitUntilIdle(int ms);
    QString appOutput() const { return output_; }

    // Speech by espeak-ng as a WAV file, padded with silence to at least
    // `minSeconds`; empty on failure.
    static QString speak(const QString& text, const QString& folder, double minSeconds = 0);
    // Length of a sound file in seconds (0 when unreadable).
    static double soundSeconds(const QString& file);
    // Starts playing a file into the virtual microphone.
    // inTime: played a little ahead only, as a microphone gives its sound;
    // left to the server, the test sink takes seconds of it at once.
    static std::unique_ptr<QProcess> play(const QString& file, bool inTime = false);
    // Plays a file into the virtual microphone and waits until it has played.
    static bool playAndWait(const QString& file, bool inTime = false);
    // Starts the program once more on the same home and desktop, as a user
    // starting it again from the menu does: its exit status, or -1 when it
    // did not end within `ms`; what it printed goes to `output`.
    int startAgain(int ms, QString* output);
    // The package's launcher entry, written into `folder` with its program
    // this build's on this run's home, as a desktop's app grid would start
    // it; its path, empty when it could not be written.
    QString launcherEntry(const QString& folder) const;
    // `vocelle --hotkey ACTION`, as a desktop's own key binding runs it; true
    // when the running app took it. What it said, and how it ended, go to
    // `said`.
    static bool hotKeyCommand(const QString& action, QString* said = nullptr);

    // The audio server of scripts/with-desktop: stopped and kept down, or let
    // up again (waits until it answers).
    static bool stopAudioServer();
    static bool restoreAudioServer();

private:
    void readAppOutput();

    Setup setup_;
    QTemporaryDir home_;
    QProcess app_;
    DesktopTarget target_;
    QElapsedTimer clock_;
    QList<Status> statuses_;
    QByteArray pending_;
    QString output_;
    bool shortcutDown_ = false;
};
