// Whole dictations on the private desktop: a real X server, accessibility
// bus, audio server and target program, Vocelle itself with the generated
// models. Nothing here is a fake.
#include "e2e/AppUi.h"
#include "e2e/EndToEndRun.h"
#include "e2e/PillButtons.h"
#include "e2e/SpokenDictation.h"

#include "platform/Accessibility.h"
#include "platform/Desktop.h"
#include "platform/DesktopTests.h"
#include "platform/X11WindowSystem.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <iostream>

#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

const QString modelsDir = QStringLiteral(VOCELLE_TEST_MODELS_DIR);
// About seven seconds of speech: long enough that the cleanup is not skipped
// as a short dictation.
EndToEndRun::Setup tinySetup(const QString& style = QStringLiteral("polished-bullets"))
{
    EndToEndRun::Setup setup;
    setup.speechModel = QStringLiteral("small.en");
    setup.speechFile = modelsDir + QStringLiteral("/whisper-tiny.bin");
    setup.languageModelFile = modelsDir + QStringLiteral("/llama-tiny.gguf");
    setup.style = style;
    return setup;
}

// Everything Vocelle said, for failure messages.
std::string transcript(const EndToEndRun& run)
{
    return (QStringLiteral("statuses: ") + run.statusTexts().join(QStringLiteral(" | ")) + QStringLiteral("\noutput:\n")
            + run.appOutput())
        .toStdString();
}

// The text of the focused field of `pid`, read over the accessibility bus.
QString fieldText(qint64 pid)
{
    Accessibility& a11y = Desktop::accessibility();
    const AccessibleRef field = a11y.focusedElement(pid);
    return field ? a11y.value(field).value_or(QString()) : QString();
}

struct Dictated {
    qint64 releasedAtMs = 0;
    qint64 textAtMs = 0;
};

// Holds the shortcut while the speech plays into the microphone, then lets
// go; false when Vocelle never started listening.
bool holdWhileSpeaking(EndToEndRun& run, const QString& speech)
{
    const qsizetype from = run.statuses().size();
    run.pressShortcut();
    if (!run.waitForStatus(QStringLiteral("Listening\u2026"), desktopPatienceMs, from))
        return false;
    EndToEndRun::playAndWait(speech);
    run.releaseShortcut();
    return true;
}

// One dictation into the target field: spoken with the shortcut held, then
// waited for in the field.
Dictated dictate(EndToEndRun& run, const QString& speech, const QString& before = {})
{
    Dictated d;
    run.focusTarget();
    if (!holdWhileSpeaking(run, speech))
        return d;
    d.releasedAtMs = run.nowMs();
    if (spinUntil([&] { return run.target().text() != before; }, 240000))
        d.textAtMs = run.nowMs();
    return d;
}

class EndToEnd : public SpokenDictation { };

// What one finished dictation left behind: the text in the field, the same
// text read over the accessibility bus, one more history entry and one more
// training-log record that agree with it. Returns that record.
QJsonObject expectOneMoreDictation(EndToEndRun& run, qsizetype before)
{
    const QString landed = run.target().text();
    EXPECT_FALSE(landed.trimmed().isEmpty());
    EXPECT_EQ(fieldText(run.target().app().pid), landed);

    const QJsonArray history = run.historyWith(before + 1);
    EXPECT_EQ(history.size(), before + 1) << transcript(run);
    const QJsonObject entry = history.first().toObject(); // newest first
    EXPECT_TRUE(landed.endsWith(entry.value("text").toString())) << landed.toStdString();
    EXPECT_FALSE(entry.value("raw").toString().isEmpty());
    EXPECT_GT(entry.value("speakMs").toDouble(), 500);
    EXPECT_GT(entry.value("procMs").toDouble(), 0);
    EXPECT_EQ(entry.value("app").toString(), "vocelle-text-target");

    const QList<QJsonObject> log = run.trainingLog();
    EXPECT_EQ(log.size(), before + 1) << transcript(run);
    const QJsonObject record = log.value(log.size() - 1);
    EXPECT_EQ(record.value("id").toString(), entry.value("id").toString());
    EXPECT_EQ(record.value("raw").toString(), entry.value("raw").toString());
    EXPECT_EQ(record.value("final").toString(), entry.value("text").toString());
    EXPECT_GT(record.value("transcribeMs").toDouble(), 0);
    return record;
}

// Starts Vocelle with `setup`, dictates once, expects the statuses and what
// the dictation left behind; returns its training-log record (empty when
// something failed already).
QJsonObject dictateOnce(const EndToEndRun::Setup& setup, const QString& speech, const QStringList& statuses)
{
    EndToEndRun run(setup);
    QString why;
    if (!run.start(&why)) {
        ADD_FAILURE() << why.toStdString();
        return {};
    }
    const qsizetype from = run.statuses().size();
    if (dictate(run, speech).textAtMs <= 0 || !run.waitForStatus(QStringLiteral("Ready"), 240000, from + 1)) {
        ADD_FAILURE() << "the dictation did not finish\n" << transcript(run);
        return {};
    }
    EXPECT_EQ(run.statusTexts(from), statuses) << transcript(run);
    return expectOneMoreDictation(run, 0);
}

TEST_F(EndToEnd, PolishedDictationFallsBackToTheSpeakersWords)
{
    const QJsonObject record = dictateOnce(tinySetup(), speech,
        {"Listening\u2026", "Transcribing\u2026", "Polishing\u2026", "Ready"});
    ASSERT_FALSE(record.isEmpty());
    EXPECT_EQ(record.value("cleanupMode").toString(), "polished-bullets");
    EXPECT_EQ(record.value("stop").toString(), "key-release");
    // Random weights cannot rewrite well: the cleanup ran, and either the
    // model failed or a guard put the speaker's words back.
    const QString verdict = record.value("cleanup").toString();
    EXPECT_TRUE(verdict.startsWith("model-failed") || record.value("guarded").toBool()) << verdict.toStdString();
    EXPECT_EQ(record.value("final").toString(), record.value("raw").toString());
    EXPECT_GT(record.value("cleanupMs").toDouble(), 0);
}

TEST_F(EndToEnd, RawDictation)
{
    const QJsonObject record = dictateOnce(tinySetup(QStringLiteral("raw")), speech,
        {"Listening\u2026", "Transcribing\u2026", "Polishing\u2026", "Ready"});
    ASSERT_FALSE(record.isEmpty());
    EXPECT_EQ(record.value("cleanupMode").toString(), "raw");
    EXPECT_EQ(record.value("cleanup").toString(), "raw-mode");
    EXPECT_EQ(record.value("final").toString(), record.value("raw").toString());
}

TEST_F(EndToEnd, TranslatedDictation)
{
    EndToEndRun::Setup setup = tinySetup(QStringLiteral("raw"));
    setup.translate = true;
    // The generated model's answer may not pass for a translation: then the
    // words go in as spoken, with a note.
    EndToEndRun run(setup);
    QString why;
    ASSERT_TRUE(run.start(&why)) << why.toStdString();
    const qsizetype from = run.statuses().size();
    ASSERT_TRUE(dictate(run, speech).textAtMs > 0 && run.waitForStatus(QStringLiteral("Ready"), 240000, from + 1))
        << "the dictation did not finish\n" << transcript(run);
    QStringList statuses = run.statusTexts(from);
    statuses.removeOne(QStringLiteral("Not translated \u2014 inserted your own words"));
    EXPECT_EQ(statuses, QStringList({"Listening\u2026", "Transcribing\u2026", "Polishing\u2026", "Translating\u2026", "Ready"}))
        << transcript(run);
    EXPECT_FALSE(expectOneMoreDictation(run, 0).isEmpty());
}

// Killed the moment its text lands in the target (SIGKILL: nothing gets to
// finish), Vocelle still has the dictation after a restart, once in the
// history and once in the training log.
TEST_F(EndToEnd, KilledAsTheTextLandsKeepsTheDictation)
{
    EndToEndRun run(tinySetup(QStringLiteral("raw")));
    QString why;
    ASSERT_TRUE(run.start(&why)) << why.toStdString();
    ASSERT_GT(dictate(run, speech).textAtMs, 0) << transcript(run);
    run.kill();
    const QString landed = run.target().text();
    std::cout << "the history file had the dictation when Vocelle was killed: "
              << (run.history().isEmpty() ? "no" : "yes") << std::endl;

    ASSERT_TRUE(run.launch(&why)) << why.toStdString();
    const QJsonArray history = run.historyWith(1);
    ASSERT_EQ(history.size(), 1) << transcript(run);
    const QJsonObject entry = history.first().toObject();
    EXPECT_TRUE(landed.endsWith(entry.value("text").toString())) << landed.toStdString();
    EXPECT_EQ(entry.value("app").toString(), "vocelle-text-target");
    const QList<QJsonObject> log = run.trainingLog();
    ASSERT_EQ(log.size(), 1) << transcript(run);
    EXPECT_EQ(log.first().value("id").toString(), entry.value("id").toString());
    EXPECT_FALSE(QFile::exists(run.home() + QStringLiteral("/.vocelle/pending_dictations.jsonl")));
}

// Quitting at any stage of a dictation, or while the models still warm up,
// stops the recorder, ends in-flight work and exits cleanly.
TEST_F(EndToEnd, QuitsCleanlyAtEachStageOfADictation)
{
    for (const QString& stage : {QStringLiteral("Ready"), QStringLiteral("Listening\u2026"),
             QStringLiteral("Transcribing\u2026"), QStringLiteral("Polishing\u2026")}) {
        SCOPED_TRACE(stage.toStdString());
        EndToEndRun::Setup setup = tinySetup();
        setup.waitUntilIdle = false; // the warm-up still computing is one more stage to quit in
        EndToEndRun run(setup);
        QString why;
        ASSERT_TRUE(run.start(&why)) << why.toStdString();
        if (stage == QStringLiteral("Ready")) {
            EXPECT_TRUE(run.terminate(20000, &why)) << why.toStdString() << "\n" << transcript(run);
            continue;
        }
        const qsizetype from = run.statuses().size();
        run.focusTarget();
        run.pressShortcut();
        ASSERT_TRUE(run.waitForStatus(QStringLiteral("Listening\u2026"), desktopPatienceMs, from)) << transcript(run);
        std::unique_ptr<QProcess> player = EndToEndRun::play(speech);
        spinFor(1500);
        if (stage != QStringLiteral("Listening\u2026")) {
            player->waitForFinished(20000);
            run.releaseShortcut();
            ASSERT_TRUE(run.waitForStatus(stage, 60000, from)) << transcript(run);
        }
        EXPECT_TRUE(run.terminate(20000, &why)) << why.toStdString() << "\n" << transcript(run);
        run.releaseShortcut();
    }
}

// The pill's Done and Cancel, each by a click and by the accessibility
// action, under a window manager that gives the pill no focus. Dictations
// start by the keys Vocelle holds, and by the command a shortcut made in the
// desktop's own keyboard settings runs (`vocelle --hotkey toggle`).
TEST_F(EndToEnd, PillDoneAndCancelByClickAndByPress)
{
    QString missing;
    ASSERT_TRUE(havePrograms({"openbox"}, &missing)) << missing.toStdString() << " is missing: run scripts/setup";
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    EndToEndRun run(tinySetup(QStringLiteral("raw")));
    QString why;
    ASSERT_TRUE(run.start(&why)) << why.toStdString();
    AppUi ui(run.pid());
    PillDriver pill;
    int starts = 0;
    pill.start = [&] {
        const qsizetype from = run.statuses().size();
        run.focusTarget();
        if (starts++ % 2 == 0) {
            run.pressShortcut();
            run.releaseShortcut();
        } else if (QProcess::execute(QStringLiteral(VOCELLE_APP_PATH),
                                     {QStringLiteral("--hotkey"), QStringLiteral("toggle")}) != 0) {
            return false;
        }
        return run.waitForStatus(QStringLiteral("Listening\u2026"), 10000, from) && spinUntil([&] {
            return ui.shownNames(ATSPI_ROLE_PUSH_BUTTON).contains(QStringLiteral("Done, insert dictation"));
        }, 10000);
    };
    pill.click = &AppUi::click;
    pill.transcript = [&] { return transcript(run); };
    checkPillButtons(run, speech, pill);
}

// The insertion log lines Vocelle wrote so far.
QStringList insertionLines(const EndToEndRun& run)
{
    QStringList lines;
    for (const QString& line : run.appOutput().split(u'\n')) {
        const qsizetype at = line.indexOf(QLatin1String("vocelle.insertion: "));
        if (at >= 0)
            lines.append(line.mid(at + 19));
    }
    return lines;
}

// The text of Vocelle's own field of that name, read over the bus.
QString ownFieldText(AppUi& ui, const QString& name)
{
    QString text;
    for (const AtspiRole role : {ATSPI_ROLE_ENTRY, ATSPI_ROLE_TEXT}) {
        ui.with(role, name, [&](AtspiAccessible* acc) {
            if (AtspiText* t = atspi_accessible_get_text_iface(acc)) {
                gchar* chars = atspi_text_get_text(t, 0, -1, nullptr);
                text = QString::fromUtf8(chars);
                g_free(chars);
                g_object_unref(t);
            }
        });
    }
    return text;
}

// Dictations into the programs where a paste needs more than Ctrl+V, or
// arrives late: Emacs (Ctrl+Y), xterm (Shift+Insert), a Qt Quick TextArea
// (read back like other Qt fields) and a GTK window busy for three seconds
// from the paste's first key (taken late: the copy offer goes away). Each
// gets the text exactly once, and the log says how it landed. Then Vocelle's
// own field, with words in it already: the text is spaced from them and
// seen to land, as in any other program's field.
TEST_F(EndToEnd, DictatesIntoEmacsXtermQtQuickABusyWindowAndItsOwnField)
{
    QString missing;
    ASSERT_TRUE(havePrograms({"openbox", "emacs", "xterm", "/usr/bin/python3"}, &missing))
        << missing.toStdString() << " is missing: run scripts/setup";
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    EndToEndRun run(tinySetup(QStringLiteral("raw")));
    QString why;
    ASSERT_TRUE(run.start(&why)) << why.toStdString();

    struct Target {
        const char* name;
        std::function<bool(DesktopTarget&)> start;
        QStringList outcome; // the log lines of the insertion, by their start
    };
    const Target targets[] = {
        {"Emacs", [](DesktopTarget& t) { return t.startEmacs(); }, {"insertion: pasted, unconfirmed (how=system-events, app=emacs,"}},
        {"xterm", [](DesktopTarget& t) { return t.startXterm(); }, {"insertion: pasted, unconfirmed (how=system-events, app=xterm,"}},
        {"Qt Quick TextArea", [](DesktopTarget& t) { return t.startTextField({"--quick"}); },
         {"insertion: pasted, confirmed (how=system-events, app=vocelle-text-target,"}},
        {"GTK window busy for 3 s", [](DesktopTarget& t) { return t.startGtk({"--gtk", "3", "--busy-on-key", "3000"}); },
         {"insertion: failed (how=clipboard-only, app=gtk-target.py,", "insertion: landed late (how=system-events, app=gtk-target.py,"}},
    };
    qsizetype dictations = 0;
    QStringList table {QStringLiteral("target | lands once | outcome | release \u2192 text")};
    for (const Target& t : targets) {
        SCOPED_TRACE(t.name);
        DesktopTarget target;
        ASSERT_TRUE(t.start(target));
        target.focus();
        const qsizetype logFrom = insertionLines(run).size();
        const qsizetype from = run.statuses().size();
        ASSERT_TRUE(holdWhileSpeaking(run, speech)) << transcript(run);
        const qint64 released = run.nowMs();
        ASSERT_TRUE(spinUntil([&] { return !target.text().isEmpty(); }, 120000)) << transcript(run);
        const qint64 landed = run.nowMs();
        ASSERT_TRUE(run.waitForStatus(QStringLiteral("Ready"), desktopPatienceMs, from + 1)) << transcript(run);
        spinUntil([&] { return insertionLines(run).size() >= logFrom + t.outcome.size(); }, desktopPatienceMs);
        spinFor(500); // a second copy would show by now

        const QJsonArray history = run.historyWith(++dictations);
        ASSERT_EQ(history.size(), dictations) << transcript(run);
        const QString text = history.first().toObject().value("text").toString();
        const bool once = target.text() == text;
        EXPECT_TRUE(once) << target.text().toStdString() << " vs " << text.toStdString();
        const QStringList lines = insertionLines(run).mid(logFrom);
        EXPECT_EQ(lines.size(), t.outcome.size()) << lines.join('\n').toStdString();
        for (int i = 0; i < t.outcome.size(); ++i)
            EXPECT_TRUE(lines.value(i).startsWith(t.outcome.at(i))) << lines.value(i).toStdString();
        if (t.outcome.size() > 1) {
            // The copy offer was up, and went away when the text arrived,
            // well before its own four seconds.
            const QList<EndToEndRun::Status> seen = run.statuses().mid(from);
            const auto offer = std::find_if(seen.cbegin(), seen.cend(), [](const EndToEndRun::Status& st) {
                return st.text == QStringLiteral("Couldn't insert \u2014 copy it");
            });
            ASSERT_NE(offer, seen.cend()) << transcript(run);
            const auto ready = std::find_if(offer, seen.cend(), [](const EndToEndRun::Status& st) {
                return st.text == QStringLiteral("Ready");
            });
            ASSERT_NE(ready, seen.cend()) << transcript(run);
            EXPECT_LT(ready->atMs - offer->atMs, 3000) << transcript(run);
        }
        QString outcome = lines.join(QStringLiteral(" \u2192 "));
        outcome.replace(QRegularExpression(QStringLiteral(" \\(how=.*?\\)")), QString());
        table.append(QStringLiteral("%1 | %2 | %3 | %4 ms")
                         .arg(QLatin1String(t.name), once ? QStringLiteral("yes") : QStringLiteral("no"), outcome)
                         .arg(landed - released));
    }
    std::cout << table.join('\n').toStdString() << std::endl;

    // The Snippets screen's cue field, focused in Vocelle's window in front.
    AppUi ui(run.pid());
    ASSERT_TRUE(ui.show(QStringLiteral("Snippets"))) << transcript(run);
    X11WindowSystem windows;
    for (const RunningApp& app : windows.runningApps()) {
        if (app.pid == run.pid())
            windows.activate(app);
    }
    ASSERT_TRUE(spinUntil([&] {
        const std::optional<RunningApp> front = windows.frontmostApp();
        return front && front->pid == run.pid();
    }, desktopPatienceMs)) << "Vocelle's window did not come to the front";
    const QString written = QStringLiteral("half-written cue");
    ASSERT_TRUE(ui.typeInPlace(QStringLiteral("Cue"), written));
    ASSERT_TRUE(spinUntil([&] { return ownFieldText(ui, QStringLiteral("Cue")) == written; }, desktopPatienceMs))
        << ownFieldText(ui, QStringLiteral("Cue")).toStdString();
    const qsizetype logFrom = insertionLines(run).size();
    const qsizetype from = run.statuses().size();
    ASSERT_TRUE(holdWhileSpeaking(run, speech)) << transcript(run);
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Ready"), 120000, from + 1)) << transcript(run);
    const QJsonArray history = run.historyWith(++dictations);
    ASSERT_EQ(history.size(), dictations) << transcript(run);
    const QString text = history.first().toObject().value("text").toString();
    EXPECT_EQ(ownFieldText(ui, QStringLiteral("Cue")), written + QLatin1Char(' ') + text) << transcript(run);
    EXPECT_TRUE(insertionLines(run).value(logFrom).startsWith("insertion: pasted, confirmed (how=system-events,"))
        << insertionLines(run).value(logFrom).toStdString();
    EXPECT_FALSE(run.statusTexts(from).contains(QStringLiteral("Couldn't insert \u2014 copy it"))) << transcript(run);
}

TEST_F(EndToEnd, AudioServerLostMidDictationAndBack)
{
    EndToEndRun run(tinySetup(QStringLiteral("raw")));
    QString why;
    ASSERT_TRUE(run.start(&why)) << why.toStdString();

    // The server dies while the user is speaking: the take says it waits
    // for the audio system while the key is held, and the release ends it
    // with what was heard so far.
    qsizetype from = run.statuses().size();
    run.focusTarget();
    run.pressShortcut();
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Listening\u2026"), desktopPatienceMs, from)) << transcript(run);
    std::unique_ptr<QProcess> player = EndToEndRun::play(speech);
    spinFor(2500);
    ASSERT_TRUE(EndToEndRun::stopAudioServer());
    EXPECT_TRUE(run.waitForStatus(QStringLiteral("Waiting for the audio system\u2026"), desktopPatienceMs, from))
        << transcript(run);
    const qsizetype waiting = run.statuses().size();
    run.releaseShortcut();
    EXPECT_TRUE(run.waitForStatus(QStringLiteral("Transcribing\u2026"), desktopPatienceMs, waiting)) << transcript(run);
    EXPECT_TRUE(run.waitForStatus(QStringLiteral("Ready"), desktopPatienceMs, waiting)) << transcript(run);
    player->waitForFinished(5000);
    const QList<QJsonObject> log = run.trainingLog();
    ASSERT_EQ(log.size(), 1) << transcript(run);
    EXPECT_EQ(log.at(0).value("stop").toString(), "key-release");

    // No server: a new dictation cannot start and says so.
    from = run.statuses().size();
    run.pressShortcut();
    spinFor(100);
    run.releaseShortcut();
    EXPECT_TRUE(run.waitForStatus(QStringLiteral("Mic error \u2014 check your input device"), desktopPatienceMs, from))
        << transcript(run);
    EXPECT_TRUE(run.waitForStatus(QStringLiteral("Ready"), desktopPatienceMs, from + 1)) << transcript(run);

    // The server is back: dictation works again without restarting Vocelle.
    ASSERT_TRUE(EndToEndRun::restoreAudioServer());
    from = run.statuses().size();
    const QString before = run.target().text();
    ASSERT_GT(dictate(run, speech, before).textAtMs, 0) << transcript(run);
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Ready"), desktopPatienceMs, from + 1)) << transcript(run);
    const QJsonObject record = expectOneMoreDictation(run, 1);
    EXPECT_EQ(record.value("stop").toString(), "key-release");

    // The server dies a moment into a held dictation and is back at once:
    // what was said before may be lost with it, and nothing is heard since.
    // The release ends the take all the same (a hold over a cut capture is
    // no tap), which lands what was heard or names the microphone.
    from = run.statuses().size();
    const QString landed = run.target().text();
    run.focusTarget();
    run.pressShortcut();
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Listening\u2026"), desktopPatienceMs, from)) << transcript(run);
    player = EndToEndRun::play(speech);
    spinFor(600);
    ASSERT_TRUE(EndToEndRun::stopAudioServer());
    ASSERT_TRUE(EndToEndRun::restoreAudioServer());
    player->waitForFinished(5000);
    spinFor(1500);
    const qsizetype released = run.statuses().size();
    run.releaseShortcut();
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Transcribing\u2026"), desktopPatienceMs, released)) << transcript(run);
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Ready"), desktopPatienceMs, released)) << transcript(run);
    if (run.target().text() != landed) {
        EXPECT_EQ(run.trainingLog().last().value("stop").toString(), "key-release") << transcript(run);
    } else {
        const QStringList said = run.statusTexts(released);
        EXPECT_TRUE(std::any_of(said.begin(), said.end(), [](const QString& s) { return s.startsWith("Mic "); }))
            << transcript(run);
    }
}

} // namespace
