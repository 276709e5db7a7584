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
//   vocelle_reliability --full-disks          the program started on a full data
//                                             folder (after a quit, after a kill) and
//                                             on a full cache folder, a dictation in
//                                             each (as root: a mount namespace of
//                                             its own holds the small disks)
//   vocelle_reliability --returns 20          the audio server restarted while the key
//                       [--away-ms 300]       is held, the sentence said half a second
//                                             after it answers again
//   vocelle_reliability --away 5              the same with the sentence said before
//                       [--away-ms 6000]      too, the server away for six seconds
//   vocelle_reliability --muted 10            held takes with the microphone muted
//                                             before the press or a second into
//                                             the speech
//   vocelle_reliability --restarts 10         Restart to finish an update chosen
//                       [--upgrade CMD]       while the shortcut is held: the
//                       [--before CMD]        program upgraded first (by CMD, with
//                                             --before run while it is stopped, e.g.
//                                             dpkg -i of an older and a newer
//                                             package, VOCELLE_E2E_APP=/usr/bin/vocelle;
//                                             else an installed copy of the build
//                                             whose file is replaced)
//   vocelle_reliability --unplugs 5           held takes with the only microphone
//                                             unplugged a second into the speech
//   vocelle_reliability --full-home 5         takes with the data folder and the
//                                             cache folder on one full disk, then
//                                             room again (as root, as --full-disks)
//
// Each prints one line per trial and a summary: for kills, whether text that
// landed reached the history (and once), and whether every store still reads;
// for the others, how each take ended; for moves and the audio server's
// returns, what each take's kept recording holds of the sentence (training
// audio on): its voiced seconds and where in the sentence it starts; for
// restarts, what the held key typed, whether the text landed and the new
// program runs, when the microphone closed and whether other audio is back;
// for unplugs, also what the user was told and when.
#include "audio/UnpluggedMicrophone.h"
#include "e2e/AppUi.h"
#include "e2e/EndToEndRun.h"
#include "e2e/InstalledCopy.h"
#include "e2e/KeptAudio.h"
#include "e2e/SpokenContentFiles.h"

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

#include <sched.h>
#include <sys/mount.h>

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

// Moves every recording stream of a client (the program's) to `source`,
// but for those that keep the silent source running.
void moveTheCapture(const QString& source)
{
    QString silentIndex;
    for (const QString& line : run(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"),
                                                             QStringLiteral("sources")})
                                   .split(u'\n', Qt::SkipEmptyParts)) {
        if (line.section(u'\t', 1, 1) == QLatin1String("probe_silent"))
            silentIndex = line.section(u'\t', 0, 0);
    }
    for (const QString& line : run(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"),
                                                             QStringLiteral("source-outputs")})
                                   .split(u'\n', Qt::SkipEmptyParts)) {
        if (line.section(u'\t', 3, 3).startsWith(QLatin1String("protocol-native"))
            && line.section(u'\t', 1, 1) != silentIndex)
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
        return taken();
    }
    // How the take has ended so far.
    Take taken() const
    {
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

// The recording the last take kept (training audio on); empty when none.
QString keptRecording(EndToEndRun& app, qsizetype recordsBefore)
{
    const QList<QJsonObject> log = app.trainingLog();
    if (log.size() <= recordsBefore || !log.last().contains(QLatin1String("audio")))
        return {};
    return app.home() + QStringLiteral("/.vocelle/") + log.last().value(QLatin1String("audio")).toString();
}

// What a kept recording holds of the sentence: its voiced seconds and where
// in the sentence it starts.
struct Content {
    double voiced = -1; // -1: nothing kept
    std::optional<SpokenContent::Placement> placed;
    QString text() const
    {
        if (voiced < 0)
            return QStringLiteral("no recording kept");
        return QStringLiteral("kept %1 voiced s, %2").arg(voiced, 0, 'f', 2)
            .arg(placed ? QStringLiteral("starting %1 s into the sentence (correlation %2)")
                              .arg(placed->startsAt, 0, 'f', 2).arg(placed->correlation, 0, 'f', 2)
                        : QStringLiteral("nothing of the sentence"));
    }
};

Content contentOf(const QString& kept, const QString& speech)
{
    Content c;
    if (kept.isEmpty())
        return c;
    c.voiced = SpokenContent::voicedSeconds(kept);
    c.placed = SpokenContent::keptStartsAt(kept, speech);
    return c;
}

double median(QList<double> all)
{
    if (all.isEmpty())
        return 0;
    std::sort(all.begin(), all.end());
    return all.at(all.size() / 2);
}

QString endingsText(const QMap<QString, int>& endings)
{
    QStringList parts;
    for (auto it = endings.cbegin(); it != endings.cend(); ++it)
        parts.append(QStringLiteral("%1 %2").arg(it.value()).arg(it.key()));
    return parts.join(QStringLiteral(", "));
}

// Takes one after another; in every second one, one second into the speech,
// the program's stream is moved to the other live microphone or to a silent
// source, or the default microphone is switched (each in turn). Each take is
// judged by the recording it kept: its voiced seconds against the median of
// the undisturbed takes, and where in the sentence it starts.
int moves(EndToEndRun& app, Trials& trials, int count)
{
    const QString twin = run(QStringLiteral("pactl"), {QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                                                       QStringLiteral("source_name=probe_twin"),
                                                       QStringLiteral("master=vocelle_mic_in.monitor")}).trimmed();
    const QString silent = run(QStringLiteral("pactl"), {QStringLiteral("load-module"), QStringLiteral("module-null-source"),
                                                         QStringLiteral("source_name=probe_silent")}).trimmed();
    // A source with nothing recording from it lets its clock stand, and
    // gives the time it stood as zeros all at once to the next stream; a
    // recorder kept on it makes it give its silence in time, as a
    // microphone that hears nothing does.
    QProcess keepSilentRunning;
    keepSilentRunning.setStandardOutputFile(QProcess::nullDevice());
    keepSilentRunning.start(QStringLiteral("parec"), {QStringLiteral("--device=probe_silent"), QStringLiteral("--latency-msec=20")});
    const QStringList kinds {QStringLiteral("moved to another microphone"), QStringLiteral("moved to a silent source"),
                             QStringLiteral("default switched")};
    bool defaultIsTwin = false; // takes start on the default microphone
    QMap<QString, int> endings;
    struct Disturbed {
        int take;
        QString kind;
        Content content;
    };
    QList<Disturbed> disturbedTakes;
    QList<double> calm; // voiced seconds of the undisturbed takes
    QList<double> calmStarts;
    for (int i = 1; i <= count; ++i) {
        const qint64 logOffset = QFileInfo(app.home() + QStringLiteral("/.vocelle/mic.log")).size();
        const qsizetype records = app.trainingLog().size();
        if (!trials.listen(i, endings))
            continue;
        std::unique_ptr<QProcess> player = EndToEndRun::play(trials.speech(), true);
        const bool disturbed = i % 2 == 0;
        const QString kind = disturbed ? kinds.at((i / 2 - 1) % kinds.size()) : QString();
        if (disturbed) {
            pause(1500); // the player's own start, then a second of speech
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
        const Take take = trials.finish(120000);
        ++endings[take.ending];
        const Content content = contentOf(keptRecording(app, records), trials.speech());
        const Summary summary = summaryIn(micLogFrom(app.home(), logOffset));
        if (disturbed) {
            disturbedTakes.append({i, kind, content});
        } else if (content.voiced >= 0) {
            calm.append(content.voiced);
            if (content.placed)
                calmStarts.append(content.placed->startsAt);
        }
        say(QStringLiteral("take %1%2: %3; %4 moves followed, %5 rebinds; %6")
                .arg(i).arg(disturbed ? QStringLiteral(" (") + kind + u')' : QString(), content.text())
                .arg(summary.moved).arg(summary.rebinds).arg(take.ending));
        if (!app.running()) {
            say(QStringLiteral("the program ended"));
            return 1;
        }
        app.waitUntilIdle(60000);
    }
    run(QStringLiteral("pactl"), {QStringLiteral("set-default-source"), QStringLiteral("vocelle_mic")});
    keepSilentRunning.kill();
    keepSilentRunning.waitForFinished(3000);
    run(QStringLiteral("pactl"), {QStringLiteral("unload-module"), silent});
    run(QStringLiteral("pactl"), {QStringLiteral("unload-module"), twin});

    const double calmMedian = median(calm);
    say(QStringLiteral("takes: %1; ended: %2\nundisturbed: %3 measured, median %4 voiced s kept, median start %5 s")
            .arg(count).arg(endingsText(endings)).arg(calm.size()).arg(calmMedian, 0, 'f', 2)
            .arg(median(calmStarts), 0, 'f', 2));
    for (const QString& kind : kinds) {
        int n = 0, lostMore = 0, lateStart = 0, none = 0;
        QList<double> shares;
        double worstStart = 0;
        for (const Disturbed& d : disturbedTakes) {
            if (d.kind != kind)
                continue;
            ++n;
            if (d.content.voiced < 0) {
                ++none;
                continue;
            }
            shares.append(calmMedian > 0 ? d.content.voiced / calmMedian : 0);
            lostMore += calmMedian - d.content.voiced > 0.3 ? 1 : 0;
            const double at = d.content.placed ? d.content.placed->startsAt : 99;
            lateStart += at > 0.3 ? 1 : 0;
            worstStart = std::max(worstStart, at);
        }
        std::sort(shares.begin(), shares.end());
        say(QStringLiteral("%1: %2 takes, %3 without a recording; lost more than 0.3 voiced s against the median: "
                           "%4; kept audio starting later than 0.3 s into the sentence: %5 (latest %6 s); kept of "
                           "the median: least %7%, median %8%")
                .arg(kind).arg(n).arg(none).arg(lostMore).arg(lateStart).arg(worstStart, 0, 'f', 2)
                .arg(shares.isEmpty() ? 0 : qRound(100 * shares.first()))
                .arg(qRound(100 * median(shares))));
    }
    return endings.value(QStringLiteral("still listening")) == 0 ? 0 : 1;
}

// Takes with the audio server killed while the key is held and let up
// again after `awayMs`; the sentence is said half a second after the server
// answers again (and, with `speakBefore`, once before it goes). Each take
// is judged by the recording it kept and by how it ended.
int serverAway(EndToEndRun& app, Trials& trials, int count, int awayMs, bool speakBefore)
{
    QMap<QString, int> endings;
    const double spoken = SpokenContent::voicedSeconds(trials.speech()) * (speakBefore ? 2 : 1);
    QList<double> shares;
    int lateStart = 0, waitingSaid = 0;
    for (int i = 1; i <= count; ++i) {
        const qsizetype records = app.trainingLog().size();
        if (!trials.listen(i, endings))
            continue;
        if (speakBefore)
            EndToEndRun::playAndWait(trials.speech(), true);
        else
            pause(500);
        if (!EndToEndRun::stopAudioServer()) {
            say(QStringLiteral("take %1: the audio server did not stop").arg(i));
            return 1;
        }
        pause(awayMs);
        if (!EndToEndRun::restoreAudioServer()) {
            say(QStringLiteral("take %1: the audio server did not come back").arg(i));
            return 1;
        }
        pause(500);
        EndToEndRun::playAndWait(trials.speech(), true);
        pause(300);
        const bool waited = trials.seen().contains(QStringLiteral("Waiting for the audio system\u2026"));
        waitingSaid += waited ? 1 : 0;
        const Take take = trials.finish(120000);
        ++endings[take.ending];
        const Content content = contentOf(keptRecording(app, records), trials.speech());
        if (content.voiced >= 0)
            shares.append(content.voiced / spoken);
        // The speech after the return, from its start (it is all there is
        // to place when nothing was said before).
        if (!speakBefore && (!content.placed || content.placed->startsAt > 0.3))
            ++lateStart;
        say(QStringLiteral("take %1: %2 of %3 voiced s said%4; %5").arg(i).arg(content.text())
                .arg(spoken, 0, 'f', 2).arg(waited ? QStringLiteral("; waiting was said") : QString(), take.ending));
        if (!app.running()) {
            say(QStringLiteral("the program ended"));
            return 1;
        }
        app.waitUntilIdle(60000);
    }
    std::sort(shares.begin(), shares.end());
    say(QStringLiteral("takes: %1, server away %2 ms each; ended: %3; waiting said in %4; kept of the voiced "
                       "seconds said: least %5%, median %6%%7")
            .arg(count).arg(awayMs).arg(endingsText(endings)).arg(waitingSaid)
            .arg(shares.isEmpty() ? 0 : qRound(100 * shares.first())).arg(qRound(100 * median(shares)))
            .arg(speakBefore ? QString()
                             : QStringLiteral("; kept audio starting later than 0.3 s into the sentence: %1")
                                   .arg(lateStart)));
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
            player = EndToEndRun::play(trials.speech(), true);
            spinUntil([&] { return KeptAudio::playing(player->processId()); }, 20000);
            // A second of speech the microphone really heard.
            KeptAudio::heard(QStringLiteral("vocelle_mic"), 5000);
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

// How the program is upgraded for a restart: a command (`before` run while
// it is stopped), or else the installed copy's file replaced.
struct Upgrade {
    QString before;
    QString command;
    const InstalledCopy* copy = nullptr;
};

// Restart to finish an update, chosen in the sidebar while the shortcut is
// held, `count` times: the program is upgraded, a take held while the
// sentence plays, Restart pressed with the key down two seconds more (it
// repeats), and the key let go. Each: what the key typed into the target
// beyond the dictation, whether the text landed, whether the new program
// runs, when after the release the microphone closed and whether it is
// closed under the new program, whether the output's volume is back.
int restarts(EndToEndRun& app, Trials& trials, int count, const Upgrade& upgrade)
{
    const auto sh = [](const QString& command) {
        return QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command}) == 0;
    };
    const QString runningFile = QStringLiteral("/proc/%1/exe").arg(app.pid());
    const QString offer = QStringLiteral("Restart to finish updating");
    QMap<QString, int> endings;
    int good = 0;
    for (int i = 1; i <= count; ++i) {
        if (!upgrade.before.isEmpty()) {
            QString how;
            app.terminate(60000, &how);
            QString why;
            if (!sh(upgrade.before) || !app.launch(&why)) {
                say(QStringLiteral("trial %1: the program to upgrade did not start: %2").arg(i).arg(why.right(600)));
                return 1;
            }
            app.waitUntilIdle(120000);
        }
        const qint64 pid = app.pid();
        const ino_t running = InstalledCopy::inodeOf(runningFile);
        const bool upgraded = upgrade.copy ? upgrade.copy->upgrade() != 0 : sh(upgrade.command);
        AppUi ui(pid);
        if (!upgraded || !spinUntil([&] { return ui.names(ATSPI_ROLE_PUSH_BUTTON).contains(offer); }, 60000)) {
            say(QStringLiteral("trial %1: no restart offered after the upgrade").arg(i));
            return 1;
        }
        const int volume = KeptAudio::outputVolume();
        const QString before = app.target().text();
        const qsizetype entries = app.history().size();
        if (!trials.listen(i, endings))
            continue;
        EndToEndRun::playAndWait(trials.speech());
        ui.press(ATSPI_ROLE_PUSH_BUTTON, offer);
        pause(2000);
        const bool heldBack = InstalledCopy::inodeOf(runningFile) == running;
        app.releaseShortcut();
        const qint64 released = app.nowMs();
        spinUntil([&] { return KeptAudio::recordStreams(pid) == 0; }, 60000);
        const qint64 closedMs = app.nowMs() - released;
        spinUntil([&] { return app.target().text() != before || InstalledCopy::inodeOf(runningFile) != running; },
                  120000);
        const QString ending = trials.taken().ending;
        const bool restarted = spinUntil([&] {
            const ino_t now = InstalledCopy::inodeOf(runningFile);
            return now != 0 && now != running;
        }, 120000);
        AppUi again(pid);
        spinUntil([&] { return again.names(ATSPI_ROLE_LIST_ITEM).contains(QStringLiteral("About")); }, 60000);
        pause(3000);
        const int streams = KeptAudio::recordStreams(pid);
        const int volumeAfter = KeptAudio::outputVolume();
        const QJsonArray history = app.historyWith(entries + 1);
        const QString text = history.size() > entries ? history.first().toObject().value("text").toString() : QString();
        // What came into the target besides the dictation and the space the
        // insertion keeps between it and a word before it.
        QString typed = app.target().text().mid(before.size());
        const bool landed = !text.isEmpty() && typed.endsWith(text);
        if (landed) {
            typed.chop(text.size());
            if (!before.isEmpty() && !before.back().isSpace() && text.front().isLetterOrNumber() && typed.endsWith(u' '))
                typed.chop(1);
        }
        const bool ok = heldBack && landed && typed.isEmpty() && restarted && streams == 0 && volumeAfter == volume;
        good += ok;
        say(QStringLiteral("trial %1: restart %2 the release; typed into the target: %3 characters (\"%4\"); text %5 "
                           "(%11); new program %6; microphone closed %7 s after the release, %8 record streams after "
                           "the restart; output volume %9% before, %10% after")
                .arg(i)
                .arg(heldBack ? QStringLiteral("waited for") : QStringLiteral("came BEFORE"))
                .arg(typed.size())
                .arg(typed)
                .arg(landed ? QStringLiteral("landed") : QStringLiteral("NOT landed"),
                     restarted ? QStringLiteral("runs") : QStringLiteral("NOT running"))
                .arg(double(closedMs) / 1000.0, 0, 'f', 1)
                .arg(streams)
                .arg(volume)
                .arg(volumeAfter)
                .arg(ending));
        if (!app.running()) {
            say(QStringLiteral("the program ended"));
            return 1;
        }
        app.waitUntilIdle(120000);
    }
    say(QStringLiteral("restarts: %1; all well: %2").arg(count).arg(good));
    return good == count ? 0 : 1;
}

// Held takes one after another with the only microphone unplugged a second
// into the speech (played in time, as a microphone gives it), plugged in
// again after each release. For each: how much of the sentence was said
// before the unplug, what the take kept of it (voiced seconds of its
// recording), what the user was told and when (from the unplug), whether the
// microphone closed while the key was still held, and what was inserted.
int unplugs(EndToEndRun& app, Trials& trials, int count)
{
    const QString lost = QString::fromUtf8("Mic stopped responding \u2014 try another in Settings \u2192 General");
    const QString cutShort = QString::fromUtf8("Mic stopped responding \u2014 inserted what came before");
    const double spoken = SpokenContent::voicedSeconds(trials.speech());
    int toldAtOnce = 0, closed = 0, toldCutShort = 0, inserted = 0;
    QMap<QString, int> endings;
    for (int i = 1; i <= count; ++i) {
        const qsizetype records = app.trainingLog().size();
        if (!trials.listen(i, endings))
            continue;
        std::unique_ptr<QProcess> player = EndToEndRun::play(trials.speech(), true);
        spinUntil([&] { return KeptAudio::playing(player->processId()); }, 20000);
        KeptAudio::heard(QStringLiteral("vocelle_mic"), 5000);
        const qint64 heardAt = app.nowMs();
        pause(1000);
        const qsizetype from = app.statuses().size();
        Take take;
        bool streamsClosed = false;
        qint64 unpluggedAt = 0;
        {
            const UnpluggedMicrophone unplugged;
            unpluggedAt = app.nowMs(); // the server has taken it away
            spinUntil([&] { return app.statusTexts(from).contains(lost); }, 10000);
            streamsClosed = spinUntil([&] { return KeptAudio::recordStreams(app.pid()) == 0; }, 3000);
            spinUntil([&] { return player->state() == QProcess::NotRunning; }, 60000);
            take = trials.finish(120000);
        }
        QStringList told;
        bool atOnce = false;
        for (qsizetype k = from; k < app.statuses().size(); ++k) {
            const EndToEndRun::Status& status = app.statuses().at(k);
            told.append(QStringLiteral("\"%1\" +%2 ms").arg(status.text).arg(status.atMs - unpluggedAt));
            atOnce = atOnce || (status.text == lost && status.atMs - unpluggedAt < 2000);
        }
        toldAtOnce += atOnce;
        closed += streamsClosed;
        toldCutShort += app.statusTexts(from).contains(cutShort);
        inserted += take.landed;
        ++endings[take.ending];
        const Content content = contentOf(keptRecording(app, records), trials.speech());
        say(QStringLiteral("unplug %1: %2 s of the sentence said before it (of %3 voiced s); %4; microphone %5 "
                           "while held; told: %6; inserted: \"%7\"")
                .arg(i)
                .arg(double(unpluggedAt - heardAt) / 1000.0, 0, 'f', 1)
                .arg(spoken, 0, 'f', 2)
                .arg(content.text(), streamsClosed ? QStringLiteral("closed") : QStringLiteral("STILL OPEN"),
                     told.join(QStringLiteral(", ")), take.landed ? trials.landedText() : QString()));
        if (!app.running()) {
            say(QStringLiteral("the program ended"));
            return 1;
        }
        app.waitUntilIdle(60000);
    }
    say(QStringLiteral("unplugs: %1; lost capture said within 2 s: %2; microphone closed while held: %3; inserted: "
                       "%4; told it was cut short: %5; ended: %6")
            .arg(count).arg(toldAtOnce).arg(closed).arg(inserted).arg(toldCutShort).arg(endingsText(endings)));
    return toldAtOnce == count && closed == count && inserted == count && toldCutShort == count ? 0 : 1;
}

const QString fillScript = QStringLiteral("head -c 100000000 /dev/zero > \"%1/.filler\" 2>/dev/null; "
                                          "while printf x >> \"%1/.filler\" 2>/dev/null; do :; done; true");

bool sh(const QString& script)
{
    return QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), script}) == 0;
}

// Puts `folder` on a small disk of its own with what it holds, then fills
// that disk up. Needs the mount namespace made at the start.
bool onAFullSmallDisk(const QString& folder)
{
    QTemporaryDir aside;
    const QString copy = QStringLiteral("cp -a \"%1/.\" \"%2/\"");
    QDir().mkpath(folder);
    return aside.isValid() && sh(copy.arg(folder, aside.path()))
        && ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=2m,mode=700") == 0
        && sh(copy.arg(aside.path(), folder)) && sh(fillScript.arg(folder));
}

// Puts the home's data folder and cache folder on one small disk, with what
// they hold, and fills it up: a full home disk. Needs the mount namespace
// made at the start.
bool homeOnAFullSmallDisk(const QString& home, const QString& disk)
{
    QDir().mkpath(disk);
    if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16m,mode=700") != 0)
        return false;
    for (const QString& name : {QStringLiteral(".vocelle"), QStringLiteral(".cache")}) {
        const QString folder = home + u'/' + name;
        const QString onDisk = disk + u'/' + name;
        QDir().mkpath(folder);
        if (!sh(QStringLiteral("mkdir -m 700 \"%2\" && cp -a \"%1/.\" \"%2/\"").arg(folder, onDisk))
            || ::mount(QFile::encodeName(onDisk).constData(), QFile::encodeName(folder).constData(), nullptr, MS_BIND,
                       nullptr) != 0)
            return false;
    }
    return sh(fillScript.arg(disk));
}

// Takes on a full home disk (the data folder and the cache folder on one
// disk with no room), the program started on it: whether each landed, what
// the program said, and, once the disk has room again, whether each is in
// History.
int fullHome(EndToEndRun& app, Trials& trials, int count)
{
    QString how;
    if (!app.terminate(30000, &how)) {
        say(QStringLiteral("the first run did not quit: ") + how);
        return 1;
    }
    const qsizetype known = app.history().size();
    const QString disk = app.home() + QStringLiteral("/.disk");
    if (!homeOnAFullSmallDisk(app.home(), disk)) {
        say(QStringLiteral("the home folders could not be put on a small full disk (run as root)"));
        return 1;
    }
    QString why;
    if (!app.launch(&why)) {
        say(QStringLiteral("did not start on the full disk: ") + why.right(600));
        return 1;
    }
    QStringList texts;
    QMap<QString, int> endings;
    for (int i = 1; i <= count; ++i) {
        if (!trials.listen(i, endings))
            continue;
        EndToEndRun::playAndWait(trials.speech());
        const Take take = trials.finish(120000);
        ++endings[take.ending];
        const QStringList seen = trials.seen();
        if (take.landed)
            texts.append(trials.landedText());
        say(QStringLiteral("take %1: %2 (\"%3\"); said: %4")
                .arg(i)
                .arg(take.landed ? QStringLiteral("landed") : QStringLiteral("NOT landed"),
                     take.landed ? trials.landedText() : QString(), seen.join(QStringLiteral(" | "))));
        app.waitUntilIdle(60000);
    }
    const qsizetype beforeRoom = app.history().size() - known;
    QFile::remove(disk + QStringLiteral("/.filler"));
    const QJsonArray history = app.historyWith(known + texts.size(), 30000);
    int saved = 0;
    for (const QString& text : texts) {
        saved += std::any_of(history.begin(), history.end(), [&](const QJsonValue& e) {
            return e.toObject().value(QLatin1String("text")).toString().trimmed() == text;
        });
    }
    app.terminate(30000, &how);
    // Taken away again, so that the home folder can be removed.
    for (const QString& mounted : {app.home() + QStringLiteral("/.vocelle"), app.home() + QStringLiteral("/.cache"), disk})
        ::umount2(QFile::encodeName(mounted).constData(), MNT_DETACH);
    say(QStringLiteral("full home disk: %1 takes, %2 landed, %3 in History on the full disk, %4 in History once "
                       "there was room; ended: %5")
            .arg(count).arg(texts.size()).arg(beforeRoom).arg(saved).arg(endingsText(endings)));
    return texts.size() == count && saved == count ? 0 : 1;
}

// One start on what is there now and one dictation: whether it started,
// whether the text landed, how the take ended, and whether the program
// still runs (not killed by a signal) after it.
bool startAndDictate(EndToEndRun& app, Trials& trials, const QString& name)
{
    QString why;
    if (!app.launch(&why)) {
        say(QStringLiteral("%1: did not start: %2").arg(name, why.right(600)));
        return false;
    }
    if (!trials.listen()) {
        say(QStringLiteral("%1: started, but the recording did not start").arg(name));
        return false;
    }
    EndToEndRun::playAndWait(trials.speech());
    const Take take = trials.finish(120000);
    pause(1000);
    const bool alive = app.running();
    say(QStringLiteral("%1: started; dictated: %2 (\"%3\"), ended \"%4\"; %5")
            .arg(name, take.landed ? QStringLiteral("landed") : QStringLiteral("NOT landed"), trials.landedText(),
                 take.ending, alive ? QStringLiteral("still running") : QStringLiteral("ENDED")));
    return take.landed && alive;
}

// The program on full disks: its data folder's (after a quit, then after a
// kill, which leaves its lock file), then its cache folder's.
int fullDisks(EndToEndRun& app, Trials& trials)
{
    QString how;
    if (!app.terminate(30000, &how)) {
        say(QStringLiteral("the first run did not quit: ") + how);
        return 1;
    }
    if (!onAFullSmallDisk(app.home() + QStringLiteral("/.vocelle"))) {
        say(QStringLiteral("the data folder could not be put on a small full disk (run as root)"));
        return 1;
    }
    int failed = 0;
    failed += startAndDictate(app, trials, QStringLiteral("data folder full, after a quit")) ? 0 : 1;
    app.kill();
    failed += startAndDictate(app, trials, QStringLiteral("data folder full, after a kill")) ? 0 : 1;
    app.terminate(30000, &how);
    ::umount2(QFile::encodeName(app.home() + QStringLiteral("/.vocelle")).constData(), MNT_DETACH);
    if (!onAFullSmallDisk(app.home() + QStringLiteral("/.cache"))) {
        say(QStringLiteral("the cache folder could not be put on a small full disk"));
        return 1;
    }
    failed += startAndDictate(app, trials, QStringLiteral("cache folder full")) ? 0 : 1;
    app.terminate(30000, &how);
    say(QStringLiteral("full disks: %1 of 3 failed").arg(failed));
    return failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // The full disks' mounts are this process's own (and its children's),
    // made while it has one thread.
    for (int i = 1; i < argc; ++i) {
        if ((QByteArray(argv[i]) == "--full-disks" || QByteArray(argv[i]) == "--full-home")
            && (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)) {
            std::perror("a mount namespace of its own");
            return 1;
        }
    }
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
    parser.addOption({QStringLiteral("full-disks"), QStringLiteral("Starts and dictations on a full data folder and a "
                                                                   "full cache folder.")});
    parser.addOption({QStringLiteral("returns"),
                      QStringLiteral("Takes with the audio server restarted, the sentence said after its return."),
                      QStringLiteral("n")});
    parser.addOption({QStringLiteral("away"),
                      QStringLiteral("Takes with the sentence said, the audio server away, the sentence said again."),
                      QStringLiteral("n")});
    parser.addOption({QStringLiteral("away-ms"), QStringLiteral("How long the audio server stays away."),
                      QStringLiteral("ms")});
    parser.addOption({QStringLiteral("muted"), QStringLiteral("Held takes with the microphone muted."),
                      QStringLiteral("n")});
    parser.addOption({QStringLiteral("restarts"), QStringLiteral("Restarts to finish an update during held takes."),
                      QStringLiteral("n")});
    parser.addOption({QStringLiteral("upgrade"), QStringLiteral("The command that upgrades the program."),
                      QStringLiteral("command")});
    parser.addOption({QStringLiteral("before"), QStringLiteral("The command run before each upgrade, the program "
                                                               "stopped."),
                      QStringLiteral("command")});
    parser.addOption({QStringLiteral("unplugs"),
                      QStringLiteral("Held takes with the only microphone unplugged mid-speech."), QStringLiteral("n")});
    parser.addOption({QStringLiteral("full-home"),
                      QStringLiteral("Takes with the data and cache folders on one full disk, then room again."),
                      QStringLiteral("n")});
    parser.process(application);

    const QString models = QStringLiteral(VOCELLE_TEST_MODELS_DIR);
    EndToEndRun::Setup setup;
    // Moves, the server's returns and unplugs are judged by what each take's
    // recording kept.
    const bool byContent = parser.isSet(QStringLiteral("moves")) || parser.isSet(QStringLiteral("returns"))
        || parser.isSet(QStringLiteral("away")) || parser.isSet(QStringLiteral("unplugs"));
    // Those figures, and the muted takes', read what each take kept from
    // its recording.
    if (byContent || parser.isSet(QStringLiteral("muted"))) {
        setup.settings.insert(QStringLiteral("logTraining"), true);
        setup.settings.insert(QStringLiteral("keepTrainingAudio"), true);
    }
    setup.speechModel = QStringLiteral("parakeet-v2");
    setup.speechFile = models + QStringLiteral("/parakeet-tiny.bin");
    // What an unplug leaves is short: the generated Whisper model hears any
    // stretch of speech as words, where the Parakeet one may hear nothing.
    if (parser.isSet(QStringLiteral("unplugs"))) {
        setup.speechModel = QStringLiteral("small.en");
        setup.speechFile = models + QStringLiteral("/whisper-tiny.bin");
    }
    setup.languageModelFile = models + QStringLiteral("/llama-tiny.gguf");
    setup.style = QStringLiteral("raw");
    // Restarts quiet other audio, to see it back; without an upgrade
    // command they run an installed copy of the build.
    Upgrade upgrade {parser.value(QStringLiteral("before")), parser.value(QStringLiteral("upgrade"))};
    std::unique_ptr<InstalledCopy> copy;
    std::unique_ptr<WindowManager> windowManager;
    if (parser.isSet(QStringLiteral("restarts"))) {
        setup.settings.insert(QStringLiteral("muteWhileDictating"), true);
        if (upgrade.command.isEmpty()) {
            copy = std::make_unique<InstalledCopy>();
            setup.program = copy->launcher();
            upgrade.copy = copy.get();
        }
        if (!WindowManager::present())
            windowManager = std::make_unique<WindowManager>();
    }
    QTemporaryDir folder;
    // Those holds are longer, as a sentence of a few seconds is.
    const QString speech = EndToEndRun::speak(
        byContent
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
    if (parser.isSet(QStringLiteral("full-disks")))
        return fullDisks(app, trials);
    if (parser.isSet(QStringLiteral("returns")))
        return serverAway(app, trials, parser.value(QStringLiteral("returns")).toInt(),
                          parser.isSet(QStringLiteral("away-ms")) ? parser.value(QStringLiteral("away-ms")).toInt() : 300,
                          false);
    if (parser.isSet(QStringLiteral("away")))
        return serverAway(app, trials, parser.value(QStringLiteral("away")).toInt(),
                          parser.isSet(QStringLiteral("away-ms")) ? parser.value(QStringLiteral("away-ms")).toInt() : 6000,
                          true);
    if (parser.isSet(QStringLiteral("muted")))
        return muted(app, trials, parser.value(QStringLiteral("muted")).toInt());
    if (parser.isSet(QStringLiteral("restarts")))
        return restarts(app, trials, parser.value(QStringLiteral("restarts")).toInt(), upgrade);
    if (parser.isSet(QStringLiteral("unplugs")))
        return unplugs(app, trials, parser.value(QStringLiteral("unplugs")).toInt());
    if (parser.isSet(QStringLiteral("full-home")))
        return fullHome(app, trials, parser.value(QStringLiteral("full-home")).toInt());
    say(parser.helpText());
    return 2;
}
