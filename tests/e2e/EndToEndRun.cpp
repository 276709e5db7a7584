#include "e2e/EndToEndRun.h"

#include "llm/LanguageModelCatalogue.h"
#include "platform/DesktopTarget.h"
#include "platform/wayland/WaylandWindowSystem.h"
#include "speech/ModelCatalog.h"
#include "speech/ModelDownloader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

const char* const statusPrefix = "vocelle.status: ";

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// Runs a short helper command to its end; false when it failed.
bool runTool(const QString& program, const QStringList& args, int ms = 20000, QByteArray* out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString pulseDir()
{
    return qEnvironmentVariable("VOCELLE_TEST_PULSE_DIR");
}

// The program under test: this build's, or another build's named by
// VOCELLE_E2E_APP (to compare two builds on the same trials).
QString appPath()
{
    const QString other = qEnvironmentVariable("VOCELLE_E2E_APP");
    return other.isEmpty() ? QStringLiteral(VOCELLE_APP_PATH) : other;
}

Display* keyboard()
{
    static Display* const display = XOpenDisplay(nullptr);
    return display;
}

} // namespace

EndToEndRun::EndToEndRun(Setup setup)
    : setup_(std::move(setup))
    , home_(QDir::tempPath() + QStringLiteral("/vocelle-e2e-home-XXXXXX"))
{
    clock_.start();
    if (qEnvironmentVariableIsSet("VOCELLE_E2E_KEEP"))
        home_.setAutoRemove(false);
    QObject::connect(&app_, &QProcess::readyReadStandardError, [this] { readAppOutput(); });
}

EndToEndRun::~EndToEndRun()
{
    // The X server outlives the test: keys left down would be held for the
    // next one.
    if (shortcutDown_)
        releaseShortcut();
    stopProcess(app_, 5000);
}

bool EndToEndRun::terminate(int ms, QString* how)
{
    app_.terminate();
    if (!app_.waitForFinished(ms)) {
        *how = QStringLiteral("still running %1 ms after SIGTERM").arg(ms);
        return false;
    }
    if (app_.exitStatus() != QProcess::NormalExit) {
        *how = QStringLiteral("ended by a signal (crashed)");
        return false;
    }
    *how = QStringLiteral("exit status %1").arg(app_.exitCode());
    return app_.exitCode() == 0;
}

bool EndToEndRun::start(QString* why)
{
    auto fail = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    if (!home_.isValid())
        return fail(QStringLiteral("no temporary home folder"));
    const QDir data(home_.filePath(QStringLiteral(".vocelle")));
    if (!QDir().mkpath(data.filePath(QStringLiteral("models"))))
        return fail(QStringLiteral("cannot create %1").arg(data.path()));
    QFile::setPermissions(data.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // The generated models, installed under their catalogue file names and
    // noted as checked: they are not the upstream files the sums pin.
    for (const ModelCatalog::Entry& entry : ModelCatalog::standard()) {
        if (entry.name != setup_.speechModel)
            continue;
        const QString installed = data.filePath(QStringLiteral("models/") + entry.fileName);
        if (!QFile::link(QFileInfo(setup_.speechFile).absoluteFilePath(), installed))
            return fail(QStringLiteral("cannot install %1").arg(setup_.speechFile));
        ModelDownloader::noteChecked(entry, installed);
    }
    if (!setup_.languageModelFile.isEmpty()) {
        const QString name = LanguageModelCatalogue::defaultModel().fileName;
        if (!QFile::link(QFileInfo(setup_.languageModelFile).absoluteFilePath(), data.filePath(QStringLiteral("models/") + name)))
            return fail(QStringLiteral("cannot install %1").arg(setup_.languageModelFile));
    }

    QJsonObject config {
        {QStringLiteral("whisperlineModel"), setup_.speechModel},
        {QStringLiteral("cleanupMode"), setup_.style},
        {QStringLiteral("logTraining"), true},
        {QStringLiteral("saveHistory"), true},
        {QStringLiteral("hudLivePreview"), setup_.livePreview},
        {QStringLiteral("translateEnabled"), setup_.translate},
        {QStringLiteral("translateLang"), QStringLiteral("Spanish")},
        {QStringLiteral("checkForUpdates"), false},
        // The virtual microphone is fed by another client's playback, which
        // quieting other audio would mute.
        {QStringLiteral("muteWhileDictating"), false},
        {QStringLiteral("autoStopOnSilence"), false},
    };
    if (setup_.onboarded)
        config.insert(QStringLiteral("onboarded"), true);
    for (auto it = setup_.settings.constBegin(); it != setup_.settings.constEnd(); ++it)
        config.insert(it.key(), it.value());
    if (!writeFile(data.filePath(QStringLiteral("config.json")), QJsonDocument(config).toJson()))
        return fail(QStringLiteral("cannot write the settings"));

    const auto startTarget = [this] {
        return setup_.startTarget ? setup_.startTarget(target_) : target_.startTextField();
    };
    if (!setup_.targetLast && !startTarget())
        return fail(QStringLiteral("the target program did not come up"));

    if (!launch(why))
        return false;
    // The newest window takes the focus: ours is given a moment to come up
    // (on a busy machine it is drawn well after "Ready"), or it would take
    // the focus from the target.
    if (setup_.targetLast)
        spinUntil([this] { return WaylandWindowSystem::activeFrameApp().pid == pid(); }, 10000);
    if (setup_.targetLast && !startTarget())
        return fail(QStringLiteral("the target program did not come up"));
    // Start-up work (the language model's warm-up request) would compete
    // with the dictation for the processor.
    if (setup_.waitUntilIdle && !waitUntilIdle(240000))
        return fail(QStringLiteral("vocelle stayed busy after start-up"));
    return true;
}

bool EndToEndRun::launch(QString* why)
{
    auto fail = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home_.path());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral(".cache")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral(".config")));
    // The main window's animated mark redraws the window 30 times a second
    // (a software renderer under Xvfb); still, so the app can go idle and a
    // dictation is measured on its own.
    env.insert(QStringLiteral("VOCELLE_REDUCE_MOTION"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"),
               QStringLiteral("vocelle.status.debug=true;vocelle.compute.debug=true"));
    env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{category}: %{message}"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    for (const auto& [name, value] : setup_.environment)
        env.insert(name, value);
    app_.setProcessEnvironment(env);
    statuses_.clear();
    output_.clear();
    pending_.clear();
    app_.start(setup_.program.isEmpty() ? appPath() : setup_.program, {});
    if (!app_.waitForStarted(5000))
        return fail(QStringLiteral("vocelle did not start"));
    if (!waitForStatus(QStringLiteral("Ready"), 120000))
        return fail(QStringLiteral("vocelle never became ready; it said:\n") + output_);
    return true;
}

void EndToEndRun::kill()
{
    app_.kill();
    app_.waitForFinished(10000);
}

void EndToEndRun::readAppOutput()
{
    pending_ += app_.readAllStandardError();
    qsizetype nl;
    while ((nl = pending_.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(pending_.left(nl));
        pending_.remove(0, nl + 1);
        if (line.startsWith(QLatin1String(statusPrefix))) {
            statuses_.append({clock_.elapsed(), line.mid(qsizetype(qstrlen(statusPrefix)))});
            output_ += QString::number(clock_.elapsed()) + QStringLiteral(" ms: ");
        }
        output_ += line + u'\n';
    }
}

namespace {

// CPU time of a process so far, in clock ticks; -1 when unreadable.
qint64 cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return fields.at(11).toLongLong() + fields.at(12).toLongLong(); // utime + stime
}

} // namespace

bool EndToEndRun::waitUntilIdle(int ms)
{
    const qint64 pid = app_.processId();
    const long hz = sysconf(_SC_CLK_TCK);
    QElapsedTimer waited;
    waited.start();
    qint64 before = cpuTicks(pid);
    while (waited.elapsed() < ms && before >= 0) {
        spinFor(500);
        const qint64 after = cpuTicks(pid);
        if (after < 0)
            return false;
        if (double(after - before) / double(hz) < 0.05)
            return true;
        before = after;
    }
    return false;
}

QStringList EndToEndRun::statusTexts(qsizetype from) const
{
    QStringList texts;
    for (qsizetype i = from; i < statuses_.size(); ++i)
        texts.append(statuses_.at(i).text);
    return texts;
}

bool EndToEndRun::waitForStatus(const QString& text, int ms, qsizetype from)
{
    return spinUntil([&] { return statusTexts(from).contains(text) || !running(); }, ms)
        && statusTexts(from).contains(text);
}

void EndToEndRun::key(unsigned long keysym, bool down)
{
    Display* d = keyboard();
    if (!d)
        return;
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, KeySym(keysym)), down ? True : False, CurrentTime);
    XFlush(d);
}

void EndToEndRun::pressShortcut()
{
    shortcutDown_ = true;
    key(XK_Super_L, true);
    key(XK_Shift_L, true);
    key(XK_space, true);
    XSync(keyboard(), False);
}

void EndToEndRun::releaseShortcut()
{
    shortcutDown_ = false;
    key(XK_space, false);
    key(XK_Shift_L, false);
    key(XK_Super_L, false);
    XSync(keyboard(), False);
}

QJsonArray EndToEndRun::history() const
{
    QFile file(home_.filePath(QStringLiteral(".vocelle/history.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).array();
}

QJsonArray EndToEndRun::historyWith(qsizetype entries, int ms) const
{
    QJsonArray now;
    spinUntil([&] {
        now = history();
        return now.size() >= entries;
    }, ms);
    return now;
}

QList<QJsonObject> EndToEndRun::trainingLog() const
{
    QList<QJsonObject> records;
    QFile file(home_.filePath(QStringLiteral(".vocelle/training_log.jsonl")));
    if (!file.open(QIODevice::ReadOnly))
        return records;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            records.append(QJsonDocument::fromJson(line).object());
    }
    return records;
}

QString EndToEndRun::speak(const QString& text, const QString& folder, double minSeconds)
{
    const QString spoken = folder + QStringLiteral("/spoken-%1.wav").arg(qHash(text));
    if (!runTool(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), spoken, text}))
        return {};
    const double seconds = soundSeconds(spoken);
    if (seconds <= 0)
        return {};
    if (seconds >= minSeconds)
        return spoken;
    const QString padded = folder + QStringLiteral("/padded-%1-%2.wav").arg(qHash(text)).arg(int(minSeconds * 10));
    if (!runTool(QStringLiteral("sox"), {spoken, padded, QStringLiteral("pad"), QStringLiteral("0"),
                                         QString::number(minSeconds - seconds, 'f', 3)}))
        return {};
    return padded;
}

double EndToEndRun::soundSeconds(const QString& file)
{
    QByteArray out;
    if (!runTool(QStringLiteral("soxi"), {QStringLiteral("-D"), file}, 5000, &out))
        return 0;
    return out.trimmed().toDouble();
}

std::unique_ptr<QProcess> EndToEndRun::play(const QString& file, bool inTime)
{
    auto player = std::make_unique<QProcess>();
    player->setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList args {QStringLiteral("--device=vocelle_mic_in"), file};
    if (inTime)
        args.prepend(QStringLiteral("--latency-msec=150"));
    player->start(QStringLiteral("paplay"), args);
    player->waitForStarted(5000);
    return player;
}

bool EndToEndRun::playAndWait(const QString& file, bool inTime)
{
    std::unique_ptr<QProcess> player = play(file, inTime);
    const int ms = int(soundSeconds(file) * 1000) + 10000;
    spinUntil([&] { return player->state() == QProcess::NotRunning; }, ms);
    return player->state() == QProcess::NotRunning && player->exitCode() == 0;
}

bool EndToEndRun::stopAudioServer()
{
    const QString dir = pulseDir();
    if (dir.isEmpty() || !writeFile(dir + QStringLiteral("/down"), {}))
        return false;
    // As if the server died: its process ends without warning.
    QFile pidFile(dir + QStringLiteral("/../pulse-supervised.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return false;
    const QString pid = QString::fromLatin1(pidFile.readAll().trimmed());
    runTool(QStringLiteral("kill"), {QStringLiteral("-KILL"), pid}, 5000);
    return spinUntil([] { return !runTool(QStringLiteral("pactl"), {QStringLiteral("info")}, 2000); }, 5000);
}

bool EndToEndRun::restoreAudioServer()
{
    const QString dir = pulseDir();
    if (dir.isEmpty())
        return false;
    QFile::remove(dir + QStringLiteral("/down"));
    return spinUntil([] { return runTool(QStringLiteral("pactl"), {QStringLiteral("info")}, 2000); }, 10000);
}

int EndToEndRun::startAgain(int ms, QString* output)
{
    QProcess again;
    again.setProcessEnvironment(app_.processEnvironment());
    again.setProcessChannelMode(QProcess::MergedChannels);
    again.start(appPath(), {});
    const bool ended = again.waitForFinished(ms);
    *output = QString::fromUtf8(again.readAll());
    if (!ended) {
        stopProcess(again, 3000);
        return -1;
    }
    return again.exitStatus() == QProcess::NormalExit ? again.exitCode() : -1;
}

QString EndToEndRun::launcherEntry(const QString& folder) const
{
    QFile shipped(QStringLiteral(VOCELLE_SOURCE_DIR "/resources/linux/vocelle.desktop"));
    if (!shipped.open(QIODevice::ReadOnly))
        return {};
    QString entry = QString::fromUtf8(shipped.readAll());
    entry.replace(QRegularExpression(QStringLiteral("^Exec=.*$"), QRegularExpression::MultilineOption),
                  QStringLiteral("Exec=env HOME=%1 %2").arg(home(), appPath()));
    entry.replace(QRegularExpression(QStringLiteral("^TryExec=.*$"), QRegularExpression::MultilineOption),
                  QStringLiteral("TryExec=") + appPath());
    QFile written(QDir(folder).filePath(QStringLiteral(VOCELLE_APP_ID ".desktop")));
    if (!written.open(QIODevice::WriteOnly) || written.write(entry.toUtf8()) <= 0)
        return {};
    return written.fileName();
}

bool EndToEndRun::hotKeyCommand(const QString& action, QString* said)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(appPath(), {QStringLiteral("--hotkey"), action});
    const bool ended = p.waitForFinished(10000);
    if (said) {
        *said = QString::fromUtf8(p.readAll())
            + (ended ? QStringLiteral("(exit status %1)").arg(p.exitCode()) : QStringLiteral("(still running after 10 s)"));
    }
    return ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool EndToEndRun::keepOneDictation() const
{
    const QDir data(home() + QStringLiteral("/.vocelle"));
    QFile history(data.filePath(QStringLiteral("history.json")));
    const QByteArray json = QJsonDocument(QJsonArray {QJsonObject {{"id", "h1"},
        {"at", double(QDateTime::currentMSecsSinceEpoch())}, {"raw", "book the train"}, {"text", "Book the train."},
        {"words", 3}, {"speakMs", 1200.0}, {"procMs", 300.0}, {"activeMs", 1000.0}, {"app", "editor"}}}).toJson();
    return QDir().mkpath(data.path()) && history.open(QIODevice::WriteOnly) && history.write(json) == json.size();
}
