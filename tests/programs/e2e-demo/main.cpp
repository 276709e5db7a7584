// Shows one dictation after another on the private desktop of
// scripts/with-desktop and times each from the shortcut's release to the
// text in the target field. Everything is real: Vocelle, the audio server,
// the X server, the accessibility bus, the engines on generated models.
//
//   vocelle_e2e_demo [--speech whisper-tiny|parakeet-tiny|whisper-base|parakeet-full|parakeet-full-q8]
//                    [--cleanup raw|polished-bullets|...] [--translate] [--no-preview]
//                    [--seconds 10] [--runs 3] [--text "what is spoken"]
//                    [--language-model tiny|full] [--busy 0,1,2]
//
// --busy runs the dictations once for each count of cores kept busy by other
// processes (started and stopped here) and compares each count's median with
// the first one's.
#include "BusyCores.h"
#include "e2e/EndToEndRun.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct SpeechChoice {
    const char* option;
    const char* catalogueName;
    QString file;
};

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Dictates into a target program and times each dictation."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("speech"), QStringLiteral("Speech model."), QStringLiteral("name"),
                      QStringLiteral("whisper-tiny")});
    parser.addOption({QStringLiteral("cleanup"), QStringLiteral("Cleanup style."), QStringLiteral("style"),
                      QStringLiteral("polished-bullets")});
    parser.addOption({QStringLiteral("translate"), QStringLiteral("Translate every dictation.")});
    parser.addOption({QStringLiteral("no-preview"), QStringLiteral("Turn the live preview off.")});
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("Length of each dictation."), QStringLiteral("s"),
                      QStringLiteral("10")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Dictations to time."), QStringLiteral("n"),
                      QStringLiteral("3")});
    parser.addOption({QStringLiteral("text"), QStringLiteral("What is spoken."), QStringLiteral("text"),
                      QStringLiteral("Please send the quarterly report to the whole team by Friday morning, and "
                                     "remind everyone that the budget meeting moved to Tuesday afternoon.")});
    parser.addOption({QStringLiteral("language-model"), QStringLiteral("Language model: tiny or full (1.5B)."),
                      QStringLiteral("size"), QStringLiteral("tiny")});
    parser.addOption({QStringLiteral("busy"), QStringLiteral("Cores kept busy by other processes, one round each."),
                      QStringLiteral("counts"), QStringLiteral("0")});
    parser.process(app);

    const QString tiny = QStringLiteral(VOCELLE_TEST_MODELS_DIR);
    const QString full = QStringLiteral(VOCELLE_BENCH_MODELS_DIR);
    const SpeechChoice choices[] = {
        {"whisper-tiny", "small.en", tiny + QStringLiteral("/whisper-tiny.bin")},
        {"parakeet-tiny", "parakeet-v2", tiny + QStringLiteral("/parakeet-tiny.bin")},
        {"whisper-base", "small.en", full + QStringLiteral("/whisper-base.en-random.bin")},
        {"parakeet-full", "parakeet-v2", full + QStringLiteral("/parakeet-0.6b-random.bin")},
        {"parakeet-full-q8", "parakeet-v2", full + QStringLiteral("/parakeet-0.6b-q8_0-random.bin")},
    };
    const QString speechName = parser.value(QStringLiteral("speech"));
    const auto choice = std::find_if(std::begin(choices), std::end(choices),
                                     [&](const SpeechChoice& c) { return speechName == QLatin1String(c.option); });
    if (choice == std::end(choices)) {
        say(QStringLiteral("unknown speech model %1").arg(speechName));
        return 2;
    }
    if (!QFileInfo(choice->file).isFile()) {
        say(QStringLiteral("%1 is missing (scripts/build bench-models writes the full-size models)").arg(choice->file));
        return 2;
    }

    EndToEndRun::Setup setup;
    setup.speechModel = QLatin1String(choice->catalogueName);
    setup.speechFile = choice->file;
    const bool fullLanguageModel = parser.value(QStringLiteral("language-model")) == QLatin1String("full");
    setup.languageModelFile = fullLanguageModel ? full + QStringLiteral("/llama-1.5b-random.gguf")
                                                : tiny + QStringLiteral("/llama-tiny.gguf");
    if (!QFileInfo(setup.languageModelFile).isFile()) {
        say(QStringLiteral("%1 is missing (scripts/build bench-models writes the full-size models)")
                .arg(setup.languageModelFile));
        return 2;
    }
    QList<int> busyCounts;
    for (const QString& count : parser.value(QStringLiteral("busy")).split(QLatin1Char(','), Qt::SkipEmptyParts))
        busyCounts.append(std::max(0, count.toInt()));
    if (busyCounts.isEmpty())
        busyCounts.append(0);
    setup.style = parser.value(QStringLiteral("cleanup"));
    setup.translate = parser.isSet(QStringLiteral("translate"));
    setup.livePreview = !parser.isSet(QStringLiteral("no-preview"));

    QTemporaryDir folder;
    const double seconds = parser.value(QStringLiteral("seconds")).toDouble();
    const QString speech = EndToEndRun::speak(parser.value(QStringLiteral("text")), folder.path(), seconds);
    if (speech.isEmpty()) {
        say(QStringLiteral("espeak-ng or sox failed"));
        return 1;
    }
    say(QStringLiteral("speech model %1 (%2), style %3, translation %4, live preview %5, %6 s of speech")
            .arg(speechName, choice->file, setup.style, setup.translate ? "on" : "off",
                 setup.livePreview ? "on" : "off")
            .arg(EndToEndRun::soundSeconds(speech), 0, 'f', 1));

    EndToEndRun run(setup);
    QString why;
    const qint64 started = run.nowMs();
    if (!run.start(&why)) {
        say(why);
        return 1;
    }
    for (const EndToEndRun::Status& status : run.statuses())
        if (status.text == QLatin1String("Ready")) {
            say(QStringLiteral("Vocelle said \"Ready\" %1 ms after it was started").arg(status.atMs - started));
            break;
        }
    say(QStringLiteral("Vocelle ready and idle after %1 ms").arg(run.nowMs() - started));

    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    // One dictation; its release → text in ms, or -1 when it produced no text.
    // Ends the program when the dictation goes wrong.
    const auto dictate = [&](int i) -> qint64 {
        const QString before = run.target().text();
        const qsizetype from = run.statuses().size();
        const qsizetype outputFrom = run.appOutput().size();
        run.focusTarget();
        run.pressShortcut();
        if (!run.waitForStatus(QStringLiteral("Listening\u2026"), 10000, from)) {
            say(QStringLiteral("the recording did not start:\n") + run.appOutput());
            std::exit(1);
        }
        EndToEndRun::playAndWait(speech);
        run.releaseShortcut();
        const qint64 released = run.nowMs();
        // Text, or the session back to rest without any (nothing was heard).
        const auto ended = [&] {
            const QStringList seen = run.statusTexts(from + 1);
            return seen.contains(QStringLiteral("Ready")) || seen.contains(QStringLiteral("No speech detected"));
        };
        if (!spinUntil([&] { return run.target().text() != before || ended() || !run.running(); }, 300000)
            || !run.running()) {
            say(QStringLiteral("the dictation did not end:\n") + run.appOutput());
            std::exit(1);
        }
        const bool gotText = run.target().text() != before;
        const qint64 landed = run.nowMs();
        run.waitForStatus(QStringLiteral("Ready"), 60000, from + 1);
        if (gotText)
            say(QStringLiteral("dictation %1: release \u2192 text %2 ms").arg(i).arg(landed - released));
        else
            say(QStringLiteral("dictation %1: no text (the engine heard nothing)").arg(i));
        for (qsizetype k = from; k < run.statuses().size(); ++k) {
            const EndToEndRun::Status& s = run.statuses().at(k);
            say(QStringLiteral("  %1 ms  %2").arg(s.atMs - released, 7).arg(s.text));
        }
        for (const QString& line : run.appOutput().mid(outputFrom).split(QLatin1Char('\n')))
            if (line.contains(QLatin1String("vocelle.compute: final")))
                say(QStringLiteral("  ") + line.mid(line.indexOf(QLatin1String("final"))));
        say(QStringLiteral("  text: %1").arg(run.target().text().mid(before.size()).trimmed()));
        run.waitUntilIdle(120000);
        return gotText ? landed - released : -1;
    };

    QList<qint64> medians;
    for (const int busyCount : busyCounts) {
        QList<qint64> latencies;
        {
            const BusyCores busy(busyCount);
            say(QStringLiteral("-- %1 core(s) kept busy by other processes").arg(busyCount));
            for (int i = 1; i <= runs; ++i) {
                const qint64 ms = dictate(i);
                if (ms >= 0)
                    latencies.append(ms);
            }
        }
        if (latencies.isEmpty()) {
            say(QStringLiteral("no dictation produced text"));
            return 1;
        }
        std::sort(latencies.begin(), latencies.end());
        const qint64 median = latencies.at(latencies.size() / 2);
        medians.append(median);
        say(QStringLiteral("release \u2192 text over %1 dictations, %2 busy: min %3 ms, median %4 ms, max %5 ms")
                .arg(latencies.size())
                .arg(busyCount)
                .arg(latencies.first())
                .arg(median)
                .arg(latencies.last()));
    }
    if (busyCounts.size() > 1) {
        for (qsizetype k = 1; k < busyCounts.size(); ++k)
            say(QStringLiteral("median with %1 busy / with %2 busy: %3")
                    .arg(busyCounts.at(k))
                    .arg(busyCounts.first())
                    .arg(double(medians.at(k)) / double(std::max<qint64>(1, medians.first())), 0, 'f', 2));
    }
    return 0;
}
