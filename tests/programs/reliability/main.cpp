// Reliability trials on the private desktop of scripts/with-desktop, with
// the real program, audio server, X server and the engines on generated
// models, as a hostile environment treats it:
//
//   vocelle_reliability --kills 50            the program killed (SIGKILL) at a
//                                             random moment of a dictation, then
//                                             started again
//   vocelle_reliability --soak 50             dictations one after another, the
//                       [--rebind-every 2]    capture cut now and then so that
//                                             the recorder binds again
//   vocelle_reliability --pulse-restarts 10   the audio server killed and started
//                                             again while listening
//   vocelle_reliability --moves 100           dictations one after another, every
//                                             second one's stream moved to another
//                                             microphone, to a silent source, or the
//                                             default microphone switched
//   vocelle_reliability --muted 10            held takes with the microphone muted
//                                             before the press or a second into
//                                             the speech
//
// Each prints one line per trial and a summary: for kills, whether text that
// landed reached the history (and once), and whether every store still reads;
// for the others, how each take ended (and, for moves, how much of each
// disturbed hold the take kept).
#include "e2e/EndToEndRun.h"
#include "e2e/KeptAudio.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include <sndfile.h>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Moves every recording stream of a client (the program's) to `source`.
void moveTheCapture(const QString& source)
{
    for (const QString& line : run(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"),
                                                             QStringLiteral("source-outputs")})
                                   .split(u'\n', Qt::SkipEmptyParts)) {
        if (line.section(u'\t', 3, 3).startsWith(QLatin1String("protocol-native")))
            run(QStringLiteral("pactl"), {QStringLiteral("move-source-output"), line.section(u'\t', 0, 0), source});
    }
}

// Cuts the program's recording: moved to a monitor, the recorder ends it
// and has to bind again.
void cutTheCapture()
{
    moveTheCapture(QStringLiteral("vocelle_null.monitor"));
}

// Waits with the events going (the program's statuses, the field's text).
void pause(int ms)
{
    spinUntil([] { return false; }, ms);
}

bool parses(const QByteArray& json)
{
    QJsonParseError error {};
    QJsonDocument::fromJson(json, &error);
    return error.error == QJsonParseError::NoError;
}

// The stores in the data folder that no longer read: a JSON file that does
// not parse, a JSON-lines file with a line that does not.
QStringList unreadableStores(const QString& home)
{
    QStringList bad;
    const QDir data(home + QStringLiteral("/.vocelle"));
    for (const QString& name : data.entryList({QStringLiteral("*.json"), QStringLiteral("*.jsonl")}, QDir::Files)) {
        QFile f(data.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) {
            bad.append(name);
            continue;
        }
        const QByteArray bytes = f.readAll();
        QList<QByteArray> pieces = name.endsWith(QLatin1String("l")) ? bytes.split('\n') : QList<QByteArray> {bytes};
        if (std::any_of(pieces.begin(), pieces.end(),
                        [](const QByteArray& p) { return !p.trimmed().isEmpty() && !parses(p); }))
            bad.append(name);
    }
    return bad;
}

// How a take ended: its last status after the release, or what the field got.
struct Take {
    QString ending;
    bool landed = false;
};

class Trials {
public:
    Trials(EndToEndRun& app, QString speech)
        : app_(app)
        , speech_(std::move(speech))
    {
    }

    // Presses the shortcut and waits until the program listens.
    bool listen()
    {
        from_ = app_.statuses().size();
        before_ = app_.target().text();
        app_.focusTarget();
        app_.pressShortcut();
        return app_.waitForStatus(QStringLiteral("Listening\u2026"), 20000, from_);
    }
    // The same for take `i` of a series; one that does not start is noted,
    // let go and given a moment.
    bool listen(int i, QMap<QString, int>& endings)
    {
        if (listen())
            return true;
        say(QStringLiteral("take %1: the recording did not start").arg(i));
        ++endings[QStringLiteral("did not start")];
        app_.releaseShortcut();
        pause(2000);
        return false;
    }
    // When the program said it listens, on the run's clock.
    qint64 listeningAt() const
    {
        for (qsizetype k = app_.statuses().size() - 1; k >= from_; --k) {
            if (app_.statuses().at(k).text == QStringLiteral("Listening\u2026"))
                return app_.statuses().at(k).atMs;
        }
        return app_.nowMs();
    }

    // Releases the shortcut and waits until the take ends (text, or the
    // session back at rest), at most `ms`.
    Take finish(int ms)
    {
        app_.releaseShortcut();
        const auto rest = [this] {
            const QStringList seen = app_.statusTexts(from_ + 1);
            return !seen.isEmpty() && (seen.last() == QLatin1String("Ready") || !app_.running());
        };
        spinUntil([&] { return rest() || app_.target().text() != before_; }, ms);
        spinUntil(rest, 20000);
        Take take;
        take.landed = app_.target().text() != before_;
        const QStringList seen = app_.statusTexts(from_ + 1);
        for (const QString& s : seen) {
            if (s != QLatin1String("Ready") && !s.endsWith(u'\u2026'))
                take.ending = s; // the last message that was not a step
        }
        if (take.landed && take.ending.isEmpty())
            take.ending = QStringLiteral("inserted");
        if (take.ending.isEmpty())
            take.ending = seen.isEmpty() ? QStringLiteral("still listening") : seen.last();
        return take;
    }

    QString landedText() const { return app_.target().text().mid(before_.size()).trimmed(); }
    // The statuses of the take so far.
    QStringList seen() const { return app_.statusTexts(from_ + 1); }
    const QString& speech() const { return speech_; }

private:
    EndToEndRun& app_;
    QString speech_;
    qsizetype from_ = 0;
    QString before_;
};

int kills(EndToEndRun& app, Trials& trials, int count)
{
    // One whole dictation first: the kills fall anywhere from the release
    // to three times as long as it took (a first dictation after a start
    // takes longer).
    if (!trials.listen())
        return 1;
    EndToEndRun::playAndWait(trials.speech());
    QElapsedTimer took;
    took.start();
    if (!trials.finish(120000).landed) {
        say(QStringLiteral("a dictation without a kill produced no text"));
        return 1;
    }
    const int window = int(std::max<qint64>(1500, took.elapsed() * 3));
    say(QStringLiteral("a dictation takes %1 ms from the release; kills within %2 ms").arg(took.elapsed()).arg(window));
    app.waitUntilIdle(60000);
    int landed = 0, lost = 0, twice = 0, corrupted = 0;
    qsizetype known = app.historyWith(1).size(); // entries before this trial
    for (int i = 1; i <= count; ++i) {
        if (!trials.listen()) {
            say(QStringLiteral("kill %1: the recording did not start").arg(i));
            return 1;
        }
        EndToEndRun::playAndWait(trials.speech());
        app.releaseShortcut();
        pause(QRandomGenerator::global()->bounded(window));
        const QStringList seen = trials.seen();
        app.kill();
        pause(1000); // what the field shows comes in over its output
        const QString text = trials.landedText();
        QString why;
        if (!app.launch(&why)) {
            QFile log(app.home() + QStringLiteral("/.vocelle/whisper.log"));
            const QString models = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll().right(2000)) : QString();
            say(QStringLiteral("kill %1: no start afterwards: %2\nwhisper.log:\n%3").arg(i).arg(why, models));
            return 1;
        }
        const QStringList bad = unreadableStores(app.home());
        corrupted += bad.isEmpty() ? 0 : 1;
        // A dictation written down before its paste reaches the history at
        // the start even when the kill came before the text landed.
        const QJsonArray after = app.historyWith(known + (text.isEmpty() ? 0 : 1), 15000);
        bool repeated = after.size() > known + 1;
        QSet<QString> ids;
        for (const QJsonValue& e : after) {
            const QString id = e.toObject().value(QLatin1String("id")).toString();
            repeated = repeated || ids.contains(id);
            ids.insert(id);
        }
        QString verdict = QStringLiteral("nothing landed");
        if (!text.isEmpty()) {
            ++landed;
            const bool kept = after.size() > known
                && after.first().toObject().value(QLatin1String("text")).toString().trimmed() == text;
            lost += kept ? 0 : 1;
            verdict = kept ? QStringLiteral("kept") : QStringLiteral("LOST");
        }
        twice += repeated ? 1 : 0;
        if (repeated)
            verdict += QStringLiteral(", history entry TWICE");
        QSet<QString> records;
        for (const QJsonObject& r : app.trainingLog()) {
            const QString id = r.value(QLatin1String("id")).toString();
            if (!r.contains(QLatin1String("event")) && records.contains(id))
                verdict += QStringLiteral(", training record TWICE");
            records.insert(id);
        }
        known = after.size();
        say(QStringLiteral("kill %1 after %2: %3%4").arg(i).arg(seen.isEmpty() ? QStringLiteral("the release") : seen.last()).arg(verdict, bad.isEmpty() ? QString()
                                                                             : QStringLiteral(", UNREADABLE: ") + bad.join(u' ')));
    }
    say(QStringLiteral("kills: %1, text landed before the kill: %2, lost: %3, kept twice: %4, stores unreadable "
                       "after: %5")
            .arg(count).arg(landed).arg(lost).arg(twice).arg(corrupted));
    return lost + twice + corrupted == 0 ? 0 : 1;
}

// The recorder's summary of a take in mic.log (written for takes that were
// moved, bound again or silent): seconds captured, rebinds and moves.
struct Summary {
    double seconds = -1; // -1: none written
    int rebinds = 0;
    int moved = 0;
};

Summary summaryIn(const QByteArray& log)
{
    Summary s;
    for (const QByteArray& line : log.split('\n')) {
        if (line.contains("] REBIND "))
            ++s.rebinds;
        if (line.contains("] moved: "))
            ++s.moved;
        const qsizetype at = line.indexOf(" dur=");
        if (line.contains("] stop frames=") && at > 0)
            s.seconds = line.mid(at + 5, line.indexOf('s', at + 5) - at - 5).toDouble();
    }
    return s;
}

QByteArray micLogFrom(const QString& home, qint64 offset)
{
    QFile f(home + QStringLiteral("/.vocelle/mic.log"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    f.seek(offset);
    return f.readAll();
}

// Takes one after another; each `rebindEvery`-th has its capture cut while
// the speech plays, or the audio server killed and started again.
int takes(EndToEndRun& app, Trials& trials, int count, int rebindEvery, bool restartServer)
{
    QMap<QString, int> endings;
    int rebound = 0;
    for (int i = 1; i <= count; ++i) {
        const qint64 logOffset = QFileInfo(app.home() + QStringLiteral("/.vocelle/mic.log")).size();
        if (!trials.listen(i, endings))
            continue;
        const qint64 listeningAt = trials.listeningAt();
        std::unique_ptr<QProcess> player = EndToEndRun::play(trials.speech());
        const bool disturbed = restartServer || (rebindEvery > 0 && i % rebindEvery == 0);
        if (disturbed) {
            // The server gets killed once the program heard part of the
            // speech (the test server passes sound on in blocks of up to
            // two seconds).
            pause(restartServer ? 2500 : 600);
            if (restartServer) {
                EndToEndRun::stopAudioServer();
                pause(500);
                EndToEndRun::restoreAudioServer();
            } else {
                cutTheCapture();
            }
            ++rebound;
        }
        spinUntil([&] { return player->state() == QProcess::NotRunning; }, 60000);
        // What was said while the capture was down is not heard: the user
        // says it again once the microphone is back (held, the key is no
        // tap then, and the take ends at its release).
        if (disturbed) {
            pause(3000);
            EndToEndRun::playAndWait(trials.speech());
        }
        const qint64 releasedAt = app.nowMs();
        const Take take = trials.finish(120000);
        ++endings[take.ending];
        // What the take kept, where the recorder summarised it.
        const Summary summary = summaryIn(micLogFrom(app.home(), logOffset));
        const QString kept = summary.seconds < 0
            ? QString()
            : QStringLiteral(" kept %1 s of a %2 s hold, %3 rebinds;")
                  .arg(summary.seconds, 0, 'f', 1)
                  .arg(double(releasedAt - listeningAt) / 1000.0, 0, 'f', 1)
                  .arg(summary.rebinds);
        say(QStringLiteral("take %1%2:%3 %4")
                .arg(i)
                .arg(disturbed ? QStringLiteral(" (disturbed)") : QString(), kept, take.ending));
        if (!app.running()) {
            say(QStringLiteral("the program ended"));
            return 1;
        }
        app.waitUntilIdle(60000);
    }
    if (qEnvironmentVariableIsSet("VOCELLE_E2E_KEEP")) {
        QFile output(app.home() + QStringLiteral("/vocelle-output.log"));
        if (output.open(QIODevice::WriteOnly))
            output.write(app.appOutput().toUtf8());
    }
    QFile micLog(app.home() + QStringLiteral("/.vocelle/mic.log"));
    const QByteArray log = micLog.open(QIODevice::ReadOnly) ? micLog.readAll() : QByteArray();
    QStringList summary;
    for (auto it = endings.cbegin(); it != endings.cend(); ++it)
        summary.append(QStringLiteral("%1 %2").arg(it.value()).arg(it.key()));
    say(QStringLiteral("takes: %1, disturbed: %2; ended: %3; mic.log: %4 rebinds, %5 for only zeros, %6 recovered "
                       "takes, %7 SILENT captures, %8 captures lost")
            .arg(count).arg(rebound).arg(summary.join(QStringLiteral(", ")))
            .arg(log.count("REBIND ")).arg(log.count("(only zeros within")).arg(log.count("(recovered)"))
            .arg(log.count("SILENT capture")).arg(log.count("CAPTURE LOST")));
    return endings.value(QStringLiteral("still listening")) == 0 ? 0 : 1;
}

// Seconds of sound in a file (0 when unreadable).
double fileSeconds(const QString& path)
{
    SF_INFO info {};
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!f)
        return 0;
    sf_close(f);
    return info.samplerate > 0 ? double(info.frames) / info.samplerate : 0;
}

// Takes one after another; in every second one, 0.6 s into the speech, the
// program's stream is moved to the other live microphone or to a silent
// source, or the default microphone is switched (each in turn). What each
// take kept comes from the recorder's summary in mic.log where it wrote one,
// else from the take's recording (kept with the training log), which then
// holds all of it.
int moves(EndToEndRun& app, Trials& trials, int count)
{
    const QString twin = run(QStringLiteral("pactl"), {QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                                                       QStringLiteral("source_name=probe_twin"),
                                                       QStringLiteral("master=vocelle_mic_in.monitor")}).trimmed();
    const QString silent = run(QStringLiteral("pactl"), {QStringLiteral("load-module"), QStringLiteral("module-null-source"),
                                                         QStringLiteral("source_name=probe_silent")}).trimmed();
    const QStringList kinds {QStringLiteral("moved to another microphone"), QStringLiteral("moved to a silent source"),
                             QStringLiteral("default switched")};
    bool defaultIsTwin = false; // takes start on the default microphone
    QMap<QString, int> endings;
    QMap<QString, int> disturbedEndings;
    QList<double> shares;     // kept of the hold, disturbed takes
    QList<double> calmShares; // and the others
    for (int i = 1; i <= count; ++i) {
        const qint64 logOffset = QFileInfo(app.home() + QStringLiteral("/.vocelle/mic.log")).size();
        if (!trials.listen(i, endings))
            continue;
        const qint64 listeningAt = trials.listeningAt();
        std::unique_ptr<QProcess> player = EndToEndRun::play(trials.speech());
        const bool disturbed = i % 2 == 0;
        const QString kind = disturbed ? kinds.at((i / 2 - 1) % kinds.size()) : QString();
        if (disturbed) {
            pause(600);
            if (kind == kinds.at(2)) {
                defaultIsTwin = !defaultIsTwin;
                run(QStringLiteral("pactl"), {QStringLiteral("set-default-source"),
                                              defaultIsTwin ? QStringLiteral("probe_twin") : QStringLiteral("vocelle_mic")});
            } else {
                const QString other = defaultIsTwin ? QStringLiteral("vocelle_mic") : QStringLiteral("probe_twin");
                moveTheCapture(kind == kinds.at(0) ? other : QStringLiteral("probe_silent"));
            }
        }
        spinUntil([&] { return player->state() == QProcess::NotRunning; }, 60000);
        pause(300);
        const qint64 releasedAt = app.nowMs();
        const Take take = trials.finish(120000);
        ++endings[take.ending];
        const double held = double(releasedAt - listeningAt) / 1000.0;
        const Summary summary = summaryIn(micLogFrom(app.home(), logOffset));
        double seconds = summary.seconds;
        const QList<QJsonObject> log = app.trainingLog();
        if (seconds < 0 && take.landed && !log.isEmpty() && log.last().contains(QLatin1String("audio")))
            seconds = fileSeconds(app.home() + QStringLiteral("/.vocelle/") + log.last().value(QLatin1String("audio")).toString());
        QString kept = QStringLiteral("not measured");
        if (seconds > 0) {
            kept = QStringLiteral("kept %1 s of a %2 s hold (%3%), %4 moves followed, %5 rebinds")
                       .arg(seconds, 0, 'f', 1).arg(held, 0, 'f', 1)
                       .arg(qRound(100 * seconds / held)).arg(summary.moved).arg(summary.rebinds);
            (disturbed ? shares : calmShares).append(seconds / held);
        }
        if (disturbed)
            ++disturbedEndings[kind + QStringLiteral(": ") + take.ending];
        say(QStringLiteral("take %1%2: %3; %4").arg(i).arg(disturbed ? QStringLiteral(" (") + kind + u')' : QString(),
                                                          kept, take.ending));
        if (!app.running()) {
            say(QStringLiteral("the program ended"));
            return 1;
        }
        app.waitUntilIdle(60000);
    }
    run(QStringLiteral("pactl"), {QStringLiteral("set-default-source"), QStringLiteral("vocelle_mic")});
    run(QStringLiteral("pactl"), {QStringLiteral("unload-module"), silent});
    run(QStringLiteral("pactl"), {QStringLiteral("unload-module"), twin});
    std::sort(shares.begin(), shares.end());
    std::sort(calmShares.begin(), calmShares.end());
    QStringList summary;
    for (auto it = endings.cbegin(); it != endings.cend(); ++it)
        summary.append(QStringLiteral("%1 %2").arg(it.value()).arg(it.key()));
    QStringList disturbedSummary;
    for (auto it = disturbedEndings.cbegin(); it != disturbedEndings.cend(); ++it)
        disturbedSummary.append(QStringLiteral("%1 %2").arg(it.value()).arg(it.key()));
    const auto spread = [](const QList<double>& all) {
        const auto at = [&](double q) {
            return QStringLiteral("%1%").arg(qRound(100 * all.at(qsizetype(q * double(all.size() - 1)))));
        };
        return all.isEmpty() ? QStringLiteral("none measured")
                             : QStringLiteral("least %1, median %2, most %3 (%4 measured)")
                                   .arg(at(0), at(0.5), at(1)).arg(all.size());
    };
    say(QStringLiteral("takes: %1; ended: %2\ndisturbed: %3\nkept of the hold: disturbed takes %4; others %5")
            .arg(count).arg(summary.join(QStringLiteral(", ")), disturbedSummary.join(QStringLiteral(", ")),
                            spread(shares), spread(calmShares)));
    return endings.value(QStringLiteral("still listening")) == 0 ? 0 : 1;
}

// Held takes with the microphone muted in the audio server: before the
// press in odd takes, a second into the speech in even ones. For each:
// whether the microphone closed within 3 s of the release (else a second
// press ends it), whether the muted notice was shown, the ending, and what
// the take kept of the speech (voiced seconds of its recording).
int muted(EndToEndRun& app, Trials& trials, int count)
{
    const auto mute = [](bool on) {
        run(QStringLiteral("pactl"), {QStringLiteral("set-source-mute"), QStringLiteral("vocelle_mic"),
                                      on ? QStringLiteral("1") : QStringLiteral("0")});
    };
    const QString notice = QString::fromUtf8("Mic is muted \u2014 unmute it to be heard");
    int closed = 0, noticed = 0;
    QMap<QString, int> endings;
    for (int i = 1; i <= count; ++i) {
        const bool beforePress = i % 2 == 1;
        if (beforePress)
            mute(true);
        const qsizetype from = app.statuses().size();
        const qsizetype records = app.trainingLog().size();
        if (!trials.listen(i, endings)) {
            mute(false);
            continue;
        }
        std::unique_ptr<QProcess> player;
        if (!beforePress) {
            player = EndToEndRun::play(trials.speech());
            spinUntil([&] { return KeptAudio::playing(player->processId()); }, 20000);
            pause(1000);
            mute(true);
        }
        pause(1500);
        app.releaseShortcut();
        const bool ended = spinUntil([&] { return KeptAudio::recordStreams(app.pid()) == 0; }, 3000);
        if (!ended) {
            app.pressShortcut();
            app.releaseShortcut();
        }
        spinUntil([&] { return app.statusTexts(from + 1).endsWith(QStringLiteral("Ready")) || !app.running(); },
                  120000);
        mute(false);
        if (player)
            player->kill();
        const QList<QJsonObject> log = app.trainingLog();
        QString ending = log.size() > records ? QStringLiteral("inserted") : QStringLiteral("still listening");
        for (const QString& status : app.statusTexts(from + 1)) {
            if (status != QLatin1String("Ready") && !status.endsWith(u'\u2026') && status != notice)
                ending = status;
        }
        const bool shown = app.statusTexts(from).contains(notice);
        closed += ended;
        noticed += shown;
        ++endings[ending];
        const double kept = log.size() > records
            ? KeptAudio::voicedSeconds(app.home() + QStringLiteral("/.vocelle/")
                                       + log.last().value(QLatin1String("audio")).toString())
            : 0;
        say(QStringLiteral("take %1 (muted %2): %3 at the release, notice %4; kept %5 voiced s; %6")
                .arg(i)
                .arg(beforePress ? QStringLiteral("before the press") : QStringLiteral("1 s into the speech"),
                     ended ? QStringLiteral("ended") : QStringLiteral("NOT ended"),
                     shown ? QStringLiteral("shown") : QStringLiteral("MISSING"))
                .arg(kept, 0, 'f', 2)
                .arg(ending));
        if (!app.running()) {
            say(QStringLiteral("the program ended"));
            return 1;
        }
        app.waitUntilIdle(60000);
    }
    QStringList summary;
    for (auto it = endings.cbegin(); it != endings.cend(); ++it)
        summary.append(QStringLiteral("%1 %2").arg(it.value()).arg(it.key()));
    say(QStringLiteral("takes: %1; ended at the release: %2; notice shown: %3; ended: %4")
            .arg(count).arg(closed).arg(noticed).arg(summary.join(QStringLiteral(", "))));
    return closed == count && noticed == count ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Kills, soaks and audio-server restarts against Vocelle."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("kills"), QStringLiteral("Dictations killed at a random moment."), QStringLiteral("n")});
    parser.addOption({QStringLiteral("soak"), QStringLiteral("Takes one after another."), QStringLiteral("n")});
    parser.addOption({QStringLiteral("rebind-every"), QStringLiteral("Cut the capture in every n-th take of the soak."),
                      QStringLiteral("n"), QStringLiteral("2")});
    parser.addOption({QStringLiteral("pulse-restarts"), QStringLiteral("Takes with the audio server restarted."),
                      QStringLiteral("n")});
    parser.addOption({QStringLiteral("moves"), QStringLiteral("Takes with the stream moved in every second one."),
                      QStringLiteral("n")});
    parser.addOption({QStringLiteral("muted"), QStringLiteral("Held takes with the microphone muted."),
                      QStringLiteral("n")});
    parser.process(application);

    const QString models = QStringLiteral(VOCELLE_TEST_MODELS_DIR);
    EndToEndRun::Setup setup;
    // The moves' figures read what each take kept from its recording.
    if (parser.isSet(QStringLiteral("moves")) || parser.isSet(QStringLiteral("muted")))
        setup.settings.insert(QStringLiteral("keepTrainingAudio"), true);
    setup.speechModel = QStringLiteral("parakeet-v2");
    setup.speechFile = models + QStringLiteral("/parakeet-tiny.bin");
    setup.languageModelFile = models + QStringLiteral("/llama-tiny.gguf");
    setup.style = QStringLiteral("raw");
    QTemporaryDir folder;
    // The moves' holds are longer, as a sentence of a few seconds is.
    const QString speech = EndToEndRun::speak(
        parser.isSet(QStringLiteral("moves"))
            ? QStringLiteral("Send the report to the team by Friday, and remind everyone about the budget meeting.")
            : QStringLiteral("Send the report to the team by Friday."),
        folder.path());
    if (speech.isEmpty()) {
        say(QStringLiteral("espeak-ng or sox failed"));
        return 1;
    }
    EndToEndRun app(setup);
    QString why;
    if (!app.start(&why)) {
        say(why);
        return 1;
    }
    Trials trials(app, speech);
    if (parser.isSet(QStringLiteral("kills")))
        return kills(app, trials, parser.value(QStringLiteral("kills")).toInt());
    if (parser.isSet(QStringLiteral("soak")))
        return takes(app, trials, parser.value(QStringLiteral("soak")).toInt(),
                     parser.value(QStringLiteral("rebind-every")).toInt(), false);
    if (parser.isSet(QStringLiteral("pulse-restarts")))
        return takes(app, trials, parser.value(QStringLiteral("pulse-restarts")).toInt(), 0, true);
    if (parser.isSet(QStringLiteral("moves")))
        return moves(app, trials, parser.value(QStringLiteral("moves")).toInt());
    if (parser.isSet(QStringLiteral("muted")))
        return muted(app, trials, parser.value(QStringLiteral("muted")).toInt());
    say(parser.helpText());
    return 2;
}
