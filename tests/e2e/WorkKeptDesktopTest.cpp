// What the user said or typed outlives the way they leave it, with the real
// application, audio server and X server: an assistant window closed while
// it records ends its recording (the microphone closes) and keeps the words;
// Home's Stop stops whatever records; a quit while a dictation listens keeps
// it in History with its audio; the Brainstorm text comes back after a quit;
// a message typed into Ask AI stays when the user dictates into it.
// A dictation on a full home disk lands, and is saved once there is room.
#include "e2e/AppUi.h"
#include "e2e/EndToEndRun.h"
#include "e2e/KeptAudio.h"
#include "e2e/SpokenContentFiles.h"
#include "e2e/SpokenDictation.h"
#include "fakes/SmallDisk.h"
#include "fakes/AtspiTree.h"
#include "platform/DesktopTarget.h"
#include "platform/WindowStack.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#undef signals
#include <atspi/atspi.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <functional>
#include <memory>

using KeptAudio::recordStreams;
using KeptAudio::voicedSeconds;

namespace {

const QString modelsDir = QStringLiteral(VOCELLE_TEST_MODELS_DIR);

// The text of the named field of the application, as a screen reader reads it.
QString fieldText(AppUi& ui, const QString& name)
{
    QString text;
    ui.with(ATSPI_ROLE_TEXT, name, [&](AtspiAccessible* acc) {
        if (AtspiText* iface = atspi_accessible_get_text_iface(acc)) {
            gchar* all = atspi_text_get_text(iface, 0, -1, nullptr);
            text = QString::fromUtf8(all);
            g_free(all);
            g_object_unref(iface);
        }
    });
    return text;
}

// Whether the named field of the application is in that state.
bool fieldIs(AppUi& ui, const QString& name, AtspiStateType state)
{
    bool is = false;
    ui.with(ATSPI_ROLE_TEXT, name, [&](AtspiAccessible* field) {
        AtspiStateSet* states = atspi_accessible_get_state_set(field);
        is = states && atspi_state_set_contains(states, state);
        if (states)
            g_object_unref(states);
    });
    return is;
}

// Types `text` (letters and spaces) on the keyboard.
void typeKeys(const QString& text)
{
    for (const QChar c : text)
        AppUi::tap(c == QLatin1Char(' ') ? XK_space : XStringToKeysym(QString(c).toLatin1().constData()));
}

class WorkKeptDesktop : public SpokenDictation {
protected:
    void SetUp() override
    {
        SpokenDictation::SetUp();
        if (ready() && atspi_init() > 1)
            GTEST_SKIP() << "no accessibility bus";
    }

    // Starts Vocelle, under openbox when asked, on the tiny speech model and
    // with `settings`, and waits for its Home on the accessibility bus;
    // `prepareHome` runs first, on the home folder.
    void start(const QJsonObject& settings, bool windowManager, bool languageModel = false,
               const std::function<void(const QString&)>& prepareHome = {})
    {
        if (windowManager) {
            wm = std::make_unique<WindowManager>();
            ASSERT_TRUE(WindowManager::present()) << "openbox did not come up";
        }
        EndToEndRun::Setup s;
        s.speechFile = modelsDir + QStringLiteral("/whisper-tiny.bin");
        if (languageModel)
            s.languageModelFile = modelsDir + QStringLiteral("/llama-tiny.gguf");
        s.style = QStringLiteral("raw");
        s.settings = settings;
        s.environment = {{QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1")}};
        run = std::make_unique<EndToEndRun>(s);
        if (prepareHome) {
            ASSERT_NO_FATAL_FAILURE(prepareHome(run->home()));
        }
        if (IsSkipped())
            return;
        QString why;
        ASSERT_TRUE(run->start(&why)) << why.toStdString();
        ui = std::make_unique<AppUi>(run->pid());
        ASSERT_TRUE(spinUntil([&] { return ui->names(ATSPI_ROLE_PUSH_BUTTON).contains("Start dictation"); },
                              desktopPatienceMs)) << said();
    }

    std::string said() const
    {
        return (QStringLiteral("statuses: ") + run->statusTexts().join(QStringLiteral(" | "))
                + QStringLiteral("\noutput:\n") + run->appOutput())
            .toStdString();
    }

    std::unique_ptr<WindowManager> wm;
    std::unique_ptr<EndToEndRun> run;
    std::unique_ptr<AppUi> ui;
};

} // namespace

// Brainstorm closed with Ctrl+W and Ask AI closed by the window manager
// while each records: the microphone closes at once, and the words come into
// the window, there when it is opened again. Home's Stop ends a dictation
// into Ask AI.
TEST_F(WorkKeptDesktop, ClosingAWindowOrHomesStopEndsWhatItRecords)
{
    ASSERT_NO_FATAL_FAILURE(start({}, true, true)); // the chat's dictation needs the language model
    EndToEndRun& run = *this->run;
    AppUi& ui = *this->ui;
    ASSERT_EQ(recordStreams(run.pid()), 0);
    const auto window = [&](const QString& title) { return WindowStack::titled(run.pid(), title); };
    const auto streamsBecome = [&](int n) { return spinUntil([&] { return recordStreams(run.pid()) == n; }, 20000); };

    struct Case {
        QString opener;  // Home's button
        QString title;   // of the window
        QString dictate; // its dictation button
        QString field;   // where the words go
        bool byKeyboard; // Ctrl+W, else the window manager's close
    };
    const Case cases[] = {
        {"Brainstorm \u2014 ramble then polish", "Brainstorm", "Dictate", "Brainstorm text", true},
        {"Ask AI \u2014 open chat", "Ask AI", "Dictate your message", "Message", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        ASSERT_TRUE(ui.press(ATSPI_ROLE_PUSH_BUTTON, c.opener));
        ASSERT_TRUE(spinUntil([&] { return window(c.title) && WindowStack::active() == window(c.title)->id; },
                              desktopPatienceMs));
        ASSERT_TRUE(spinUntil([&] { return ui.press(ATSPI_ROLE_PUSH_BUTTON, c.dictate); }, desktopPatienceMs));
        ASSERT_TRUE(streamsBecome(1)) << "no recording began\n" << said();
        ASSERT_TRUE(EndToEndRun::playAndWait(speech));
        if (c.byKeyboard)
            AppUi::chord(XK_Control_L, XK_w);
        else
            WindowStack::close(window(c.title)->id);
        ASSERT_TRUE(spinUntil([&] { return !window(c.title); }, desktopPatienceMs)) << "the window did not close";
        EXPECT_TRUE(streamsBecome(0)) << "the microphone stayed open after the window closed";
        EXPECT_TRUE(spinUntil([&] { return ui.names(ATSPI_ROLE_PUSH_BUTTON).contains("Start dictation"); },
                              desktopPatienceMs)) << "Home still shows a recording";
        // Open again, the window holds the words.
        ASSERT_TRUE(ui.press(ATSPI_ROLE_PUSH_BUTTON, c.opener));
        EXPECT_TRUE(spinUntil([&] { return fieldText(ui, c.field).trimmed().size() > 0; }, 120000))
            << "no words came into " << c.field.toStdString() << "\n" << said();
        EXPECT_TRUE(ui.names(ATSPI_ROLE_PUSH_BUTTON).contains(c.dictate));
    }

    // Home's Stop ends a dictation into the chat.
    ASSERT_TRUE(ui.press(ATSPI_ROLE_PUSH_BUTTON, "Dictate your message"));
    ASSERT_TRUE(streamsBecome(1)) << said();
    ASSERT_TRUE(spinUntil([&] { return ui.press(ATSPI_ROLE_PUSH_BUTTON, "Stop dictation"); }, desktopPatienceMs));
    EXPECT_TRUE(streamsBecome(0)) << "Home's Stop left the microphone open";
    EXPECT_TRUE(spinUntil([&] { return ui.names(ATSPI_ROLE_PUSH_BUTTON).contains("Dictate your message"); },
                          desktopPatienceMs));
    QString how;
    EXPECT_TRUE(run.terminate(30000, &how)) << how.toStdString();
}

// Quit while a dictation still listens: Vocelle ends cleanly, and the take
// is in History and the training log with its words, its recording kept
// with every voiced second of the sentence.
TEST_F(WorkKeptDesktop, QuitWhileListeningKeepsWhatWasSaid)
{
    ASSERT_NO_FATAL_FAILURE(start({{"logTraining", true}, {"keepTrainingAudio", true}}, false));
    EndToEndRun& run = *this->run;
    AppUi& ui = *this->ui;

    // Started on Home, the take listens until it is stopped.
    const qsizetype from = run.statuses().size();
    ASSERT_TRUE(ui.press(ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Start dictation")));
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Listening\u2026"), desktopPatienceMs, from)) << said();
    ASSERT_TRUE(EndToEndRun::playAndWait(speech));
    ASSERT_TRUE(run.statusTexts(from).endsWith(QStringLiteral("Listening\u2026"))) << said();

    // Quit at the foot of the sidebar, as a screen-reader user presses it.
    ASSERT_TRUE(ui.press(ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Quit Vocelle")));
    ASSERT_TRUE(spinUntil([&] { return !run.running(); }, 120000)) << "still running after Quit\n" << said();
    EXPECT_FALSE(run.endedBySignal()) << said();

    const QJsonArray history = run.history();
    ASSERT_EQ(history.size(), 1) << "the take was not kept\n" << said();
    EXPECT_FALSE(history.first().toObject().value("text").toString().trimmed().isEmpty());
    const QList<QJsonObject> log = run.trainingLog();
    ASSERT_EQ(log.size(), 1) << said();
    EXPECT_EQ(log.first().value("id"), history.first().toObject().value("id"));
    EXPECT_EQ(log.first().value("stop").toString(), "quit");
    const QString audio = log.first().value("audio").toString();
    ASSERT_FALSE(audio.isEmpty()) << "no recording kept";
    const double spoken = SpokenContent::voicedSeconds(speech);
    const double kept = SpokenContent::voicedSeconds(run.home() + QStringLiteral("/.vocelle/") + audio);
    ASSERT_GT(spoken, 1.0);
    EXPECT_GE(kept, 0.9 * spoken) << "kept " << kept << " of " << spoken << " voiced seconds";
}

// Words typed into Brainstorm are there after Ctrl+Q and a new start.
TEST_F(WorkKeptDesktop, BrainstormTextComesBackAfterAQuit)
{
    ASSERT_NO_FATAL_FAILURE(start({}, true));
    EndToEndRun& run = *this->run;
    AppUi& ui = *this->ui;
    const QString opener = QStringLiteral("Brainstorm \u2014 ramble then polish");
    ASSERT_TRUE(spinUntil([&] { return ui.press(ATSPI_ROLE_PUSH_BUTTON, opener); }, desktopPatienceMs)) << said();
    const auto board = [&] { return WindowStack::titled(run.pid(), QStringLiteral("Brainstorm")); };
    ASSERT_TRUE(spinUntil([&] { return board() && WindowStack::active() == board()->id; }, desktopPatienceMs));
    const QString typed = QStringLiteral("call the venue about parking then draft the budget for the spring "
                                         "offsite and ask about trains");
    // The editor takes the keys as the window opens.
    ASSERT_TRUE(spinUntil([&] { return fieldIs(ui, QStringLiteral("Brainstorm text"), ATSPI_STATE_FOCUSED); },
                          desktopPatienceMs));
    typeKeys(typed);
    ASSERT_TRUE(spinUntil([&] { return fieldText(ui, QStringLiteral("Brainstorm text")) == typed; }, desktopPatienceMs))
        << fieldText(ui, QStringLiteral("Brainstorm text")).toStdString();
    // At once, before the pause that writes it.
    AppUi::chord(XK_Control_L, XK_q);
    ASSERT_TRUE(spinUntil([&] { return !run.running(); }, 60000)) << said();

    QString why;
    ASSERT_TRUE(run.launch(&why)) << why.toStdString();
    AppUi again(run.pid());
    ASSERT_TRUE(spinUntil([&] { return again.press(ATSPI_ROLE_PUSH_BUTTON, opener); }, desktopPatienceMs)) << said();
    EXPECT_TRUE(spinUntil([&] { return fieldText(again, QStringLiteral("Brainstorm text")) == typed; },
                          desktopPatienceMs))
        << fieldText(again, QStringLiteral("Brainstorm text")).toStdString();
}

// A message typed into Ask AI stays when the user dictates into it: the
// words come after it, live and when the last of them are in.
TEST_F(WorkKeptDesktop, DictatingIntoAskAIKeepsTheTypedMessage)
{
    ASSERT_NO_FATAL_FAILURE(start({}, true, true)); // the chat's dictation needs the language model
    EndToEndRun& run = *this->run;
    AppUi& ui = *this->ui;
    const QString message = QStringLiteral("Message");
    ASSERT_TRUE(ui.press(ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Ask AI \u2014 open chat")));
    const auto window = [&] { return WindowStack::titled(run.pid(), QStringLiteral("Ask AI")); };
    ASSERT_TRUE(spinUntil([&] { return window() && WindowStack::active() == window()->id; }, desktopPatienceMs));
    ASSERT_TRUE(spinUntil([&] { return fieldIs(ui, message, ATSPI_STATE_FOCUSED); }, desktopPatienceMs));
    const QString typed = QStringLiteral("a note for sam about the offsite");
    typeKeys(typed);
    ASSERT_TRUE(spinUntil([&] { return fieldText(ui, message) == typed; }, desktopPatienceMs))
        << fieldText(ui, message).toStdString();

    ASSERT_TRUE(ui.press(ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Dictate your message")));
    ASSERT_TRUE(spinUntil([&] { return recordStreams(run.pid()) == 1; }, 20000)) << "no recording began\n" << said();
    EXPECT_EQ(fieldText(ui, message).toStdString(), typed.toStdString());
    // Whatever the live preview shows (it gives way to other work under
    // load) comes after the message, which never goes.
    QStringList seen;
    std::unique_ptr<QProcess> player = EndToEndRun::play(speech);
    spinUntil([&] {
        if (const QString now = fieldText(ui, message); !seen.contains(now))
            seen.append(now);
        return player->state() == QProcess::NotRunning;
    }, 60000);
    for (const QString& shown : std::as_const(seen)) {
        EXPECT_TRUE(shown == typed || shown.startsWith(typed + QLatin1Char(' '))) << shown.toStdString();
    }
    ASSERT_TRUE(ui.press(ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Stop dictating")));
    // The field takes typing again once the last words are in.
    ASSERT_TRUE(spinUntil([&] { return recordStreams(run.pid()) == 0 && fieldIs(ui, message, ATSPI_STATE_ENABLED); },
                          120000)) << said();
    const QString written = fieldText(ui, message);
    EXPECT_TRUE(written.startsWith(typed + QLatin1Char(' '))) << written.toStdString();
    EXPECT_GT(written.trimmed().size(), typed.size()) << "no words came after the message";
}

// The home disk full, the data folder and the cache folder on one file
// system with no room: a dictation still records (in the runtime folder,
// private), lands in the target and says it waits to be saved; once there
// is room again it is in History.
TEST_F(WorkKeptDesktop, AFullHomeDiskStillDictatesAndSavesOnceThereIsRoom)
{
    std::unique_ptr<SmallDisk> disk;
    ASSERT_NO_FATAL_FAILURE(start({}, false, false, [&](const QString& home) {
        disk = std::make_unique<SmallDisk>(home + QStringLiteral("/.disk"), 4096);
        if (!disk->mounted())
            GTEST_SKIP() << "cannot mount a small file system here";
        ASSERT_TRUE(disk->bind(QStringLiteral("vocelle"), home + QStringLiteral("/.vocelle")));
        ASSERT_TRUE(disk->bind(QStringLiteral("cache"), home + QStringLiteral("/.cache")));
    }));
    if (IsSkipped())
        return;
    EndToEndRun& run = *this->run;
    ASSERT_TRUE(run.history().isEmpty());
    disk->fill();

    const qsizetype from = run.statuses().size();
    const QString before = run.target().text();
    run.focusTarget();
    run.pressShortcut();
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Listening\u2026"), desktopPatienceMs, from)) << said();
    ASSERT_TRUE(EndToEndRun::playAndWait(speech));
    run.releaseShortcut();
    ASSERT_TRUE(spinUntil([&] { return run.target().text() != before; }, 120000)) << "nothing landed\n" << said();
    const QString landed = run.target().text().mid(before.size()).trimmed();
    EXPECT_TRUE(run.waitForStatus(QStringLiteral("Disk full \u2014 1 dictation waits to be saved"), desktopPatienceMs,
                                  from)) << said();
    EXPECT_TRUE(run.history().isEmpty());
    // Recorded in the runtime folder, in a private folder of this home's.
    const QString tag = QString::fromLatin1(QCryptographicHash::hash(QFile::encodeName(run.home() + "/.vocelle"),
                                                                     QCryptographicHash::Sha256).toHex().left(12));
    const QFileInfo recordings(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/vocelle/recordings-" + tag);
    ASSERT_TRUE(recordings.isDir()) << "the take was not recorded in the runtime folder";
    EXPECT_EQ(recordings.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    disk->free();
    const QJsonArray history = run.historyWith(1, 30000);
    ASSERT_EQ(history.size(), 1) << "not in History once there was room\n" << said();
    EXPECT_EQ(history.first().toObject().value("text").toString().trimmed(), landed);
}
