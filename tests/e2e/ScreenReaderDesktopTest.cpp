// What a screen-reader user hears: the real Orca (with speech-dispatcher) on
// the private desktop, its debug log read back. Every utterance there is
// paired with the event Orca was handling when it spoke, so the test tells an
// announcement from a focus change, a name change or a window title.
#include "e2e/EndToEndRun.h"
#include "e2e/SpokenDictation.h"

#include "e2e/AppUi.h"
#include "platform/DesktopTarget.h"
#include "platform/ProcessInfo.h"
#include "ui/settings/TypingTestModel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

// Last: Xlib's macros clash with names above.
#include <X11/keysym.h>

namespace {

struct Utterance {
    QString text;
    QString event;       // the event Orca was handling, e.g. "object:state-changed:showing"
    bool fromNotice = false; // the event came from a notification element
};

// One Orca for the test's length, its debug log in a folder of its own.
// Orca refuses to start beside another of the same user, whatever its
// display: one at a time on this machine (the desktop tests run in two
// sessions side by side).
class Orca {
public:
    Orca()
        : lock_(::open(QStringLiteral("/tmp/vocelle-tests-orca-%1.lock").arg(::getuid()).toLocal8Bit().constData(),
                       O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (lock_ >= 0)
            ::flock(lock_, LOCK_EX);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral(".local/share")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral(".cache")));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setStandardOutputFile(home_.filePath(QStringLiteral("orca.out")));
        // Orca's customizations file, read once its debug log is open and
        // before its scripts start:
        // - the log is written through a buffer of some kilobytes, so the
        //   last things Orca said would reach the file only when it ends:
        //   each line is written as it goes;
        // - Orca reads every new clipboard content (to say "copied"). Vocelle
        //   takes any read of its paste text as the target taking it, so a
        //   busy target's paste would look taken whenever Orca read it before
        //   the target stalled (2 runs in 10): Orca leaves the clipboard alone.
        QDir().mkpath(prefs());
        QFile custom(prefs() + QStringLiteral("/orca-customizations.py"));
        if (custom.open(QIODevice::WriteOnly)) {
            custom.write("from orca import debug\n"
                         "if debug.debugFile:\n"
                         "    debug.debugFile.reconfigure(line_buffering=True)\n"
                         "try:\n"
                         "    from orca import script_utilities\n"
                         "    script_utilities.Utilities.connectToClipboard = lambda self: None\n"
                         "except (ImportError, AttributeError):\n"
                         "    pass\n");
        }
        custom.close();
        start();
    }
    ~Orca()
    {
        stopProcess(process_, 5000);
        if (lock_ >= 0)
            ::close(lock_);
    }

    // Once Orca listens for events (it says so in its log). Orca gives up
    // at its start when it sees another process of its name; under load that
    // can be a fork of its own not yet turned into what it runs (the one
    // before it is gone, see the lock): it is then started again.
    bool waitUntilListening(int ms)
    {
        for (int tries = 1;; ++tries) {
            spinUntil([this] { return listening() || process_.state() == QProcess::NotRunning; }, ms);
            if (process_.state() == QProcess::Running)
                return listening();
            if (tries == 3 || !output().contains(QLatin1String("already running")))
                return false;
            start();
        }
    }

    // What Orca printed, the processes of its name now, and the end of its
    // log, for a failure's message.
    std::string said() const
    {
        QString others;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            const qint64 pid = entry.toLongLong();
            if (pid > 0 && ProcessInfo::name(pid) == QLatin1String("orca"))
                others += QStringLiteral(" %1 (parent %2)").arg(pid).arg(ProcessInfo::parentPid(pid));
        }
        return (output() + QStringLiteral("\nprocesses named orca:") + others + QLatin1Char('\n')
                + logText().right(3000))
            .toStdString();
    }

    QString log() const { return home_.filePath(QStringLiteral("orca-debug.log")); }
    QString prefs() const { return home_.filePath(QStringLiteral("prefs")); }
    QString logText() const
    {
        QFile file(log());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QString output() const
    {
        QFile file(home_.filePath(QStringLiteral("orca.out")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Everything Orca said, each with the event it was handling. Orca 43
    // brackets an event's work with "vvvvv PROCESS OBJECT EVENT type vvvvv"
    // and "^^^^^ …", later versions with "vvvvv START PRIORITY-n OBJECT
    // EVENT TYPE … vvvvv"; both name the event's source as [role | name] on
    // the line that dequeues it.
    QList<Utterance> spoken() const
    {
        static const QRegularExpression start(QStringLiteral("^vvvvv (.*) vvvvv$"));
        static const QRegularExpression objectEvent(QStringLiteral("OBJECT EVENT (\\S+)"));
        QList<Utterance> out;
        QString event;
        QString dequeued;
        bool notice = false;
        const QStringList lines = logText().split(u'\n');
        for (const QString& line : lines) {
            if (line.contains(QLatin1String("EVENT MANAGER: Dequeued"))) {
                dequeued = line;
                continue;
            }
            const QRegularExpressionMatch opened = start.match(line);
            if (opened.hasMatch()) {
                const QRegularExpressionMatch type = objectEvent.match(opened.captured(1));
                event = type.hasMatch() ? type.captured(1).toLower() : opened.captured(1);
                notice = dequeued.contains(QLatin1String("[notification |"));
                continue;
            }
            if (line.startsWith(QLatin1String("^^^^^"))) {
                event.clear();
                notice = false;
                continue;
            }
            const qsizetype at = line.indexOf(QLatin1String("SPEECH OUTPUT: '"));
            if (at >= 0)
                out.append({line.mid(at + 16), event.isEmpty() ? QStringLiteral("(no event)") : event, notice});
        }
        return out;
    }

    static bool announced(const Utterance& u)
    {
        return u.event == QLatin1String("object:announcement")
            || (u.event == QLatin1String("object:state-changed:showing") && u.fromNotice);
    }

    // Waits until every text was spoken as an announcement.
    bool waitForAnnouncements(const QStringList& texts, int ms) const
    {
        return spinUntil([&] { return missing(texts).isEmpty(); }, ms);
    }
    QStringList missing(const QStringList& texts) const
    {
        const QList<Utterance> all = spoken();
        QStringList out;
        for (const QString& text : texts) {
            if (std::none_of(all.cbegin(), all.cend(), [&](const Utterance& u) { return announced(u) && u.text.contains(text); }))
                out.append(text);
        }
        return out;
    }

    std::string transcript() const
    {
        QString out;
        for (const Utterance& u : spoken())
            out += QStringLiteral("  [%1%2] %3\n").arg(u.event, u.fromNotice ? QStringLiteral(", notification") : QString(), u.text);
        return out.toStdString();
    }

private:
    void start()
    {
        process_.start(QStringLiteral("orca"), {QStringLiteral("--debug-file=") + log(), QStringLiteral("-u"), prefs()});
    }
    bool listening() const
    {
        const QString text = logText();
        return text.contains(QLatin1String("ORCA: Starting registry"))
            || text.contains(QLatin1String("ORCA: Starting Atspi main event loop"));
    }

    int lock_ = -1;
    QTemporaryDir home_;
    QProcess process_;
};

class ScreenReaderDesktop : public SpokenDictation {
protected:
    void SetUp() override
    {
        SpokenDictation::SetUp();
        if (!ready())
            return;
        if (QStandardPaths::findExecutable(QStringLiteral("orca")).isEmpty())
            GTEST_SKIP() << "Orca is not installed (scripts/setup installs orca and speech-dispatcher)";
    }
};

// A dictation into a text field, then one into a window too busy to take the
// paste (the text is left on the clipboard and lands late): Orca speaks
// every announcement as one, and none of them as anything else.
TEST_F(ScreenReaderDesktop, OrcaSpeaksTheAnnouncementsOfADictation)
{
    QString missingProgram;
    ASSERT_TRUE(havePrograms({"openbox", "/usr/bin/python3"}, &missingProgram))
        << missingProgram.toStdString() << " is missing: run scripts/setup";
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    Orca orca; // before Vocelle, which then knows at once that someone listens
    ASSERT_TRUE(orca.waitUntilListening(60000)) << orca.said();

    EndToEndRun::Setup setup;
    setup.speechFile = QStringLiteral(VOCELLE_TEST_MODELS_DIR) + QStringLiteral("/whisper-tiny.bin");
    setup.style = QStringLiteral("raw");
    EndToEndRun run(setup);
    QString why;
    ASSERT_TRUE(run.start(&why)) << why.toStdString();

    const auto dictateInto = [&](DesktopTarget& target) {
        target.focus();
        const qsizetype from = run.statuses().size();
        run.pressShortcut();
        ASSERT_TRUE(run.waitForStatus(QStringLiteral("Listening\u2026"), 10000, from)) << run.appOutput().toStdString();
        EndToEndRun::playAndWait(speech);
        run.releaseShortcut();
        ASSERT_TRUE(spinUntil([&] { return !target.text().isEmpty(); }, 120000)) << run.appOutput().toStdString();
        ASSERT_TRUE(run.waitForStatus(QStringLiteral("Ready"), 30000, from + 1)) << run.appOutput().toStdString();
    };

    dictateInto(run.target());
    const QStringList field {"Recording", "Transcribing", "Inserted"};
    EXPECT_TRUE(orca.waitForAnnouncements(field, 30000))
        << "not announced: " << orca.missing(field).join(", ").toStdString() << "\nOrca said:\n" << orca.transcript();

    DesktopTarget busy;
    ASSERT_TRUE(busy.startGtk({"--gtk", "3", "--busy-on-key", "3000"}));
    const qsizetype beforeBusy = run.statuses().size();
    dictateInto(busy);
    ASSERT_TRUE(run.statusTexts(beforeBusy).contains(QStringLiteral("Couldn't insert \u2014 copy it")))
        << run.statusTexts(beforeBusy).join(" | ").toStdString() << "\n" << run.appOutput().toStdString();
    const QStringList fallback {"Couldn't insert. Press the Copy button to keep your text."};
    EXPECT_TRUE(orca.waitForAnnouncements(fallback, 30000))
        << "not announced: " << orca.missing(fallback).join(", ").toStdString() << "\nOrca said:\n" << orca.transcript();

    // Nothing Vocelle announces reached the user another way (a focus
    // change, a name change, a window title).
    for (const Utterance& u : orca.spoken()) {
        if (Orca::announced(u))
            continue;
        for (const QString& text : field + fallback)
            EXPECT_FALSE(u.text.contains(text)) << "spoken while handling " << u.event.toStdString() << ": "
                                                << u.text.toStdString();
    }
}

// The typing test read as it opens, with the line to type, and the typing
// speed said as the arrow keys change it.
TEST_F(ScreenReaderDesktop, OrcaReadsTheLineToTypeAndTheTypingSpeedAsItChanges)
{
    QString missingProgram;
    ASSERT_TRUE(havePrograms({"openbox", "/usr/bin/python3"}, &missingProgram))
        << missingProgram.toStdString() << " is missing: run scripts/setup";
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    Orca orca;
    ASSERT_TRUE(orca.waitUntilListening(60000)) << orca.said();

    EndToEndRun::Setup setup;
    setup.speechFile = QStringLiteral(VOCELLE_TEST_MODELS_DIR) + QStringLiteral("/whisper-tiny.bin");
    setup.style = QStringLiteral("raw");
    setup.waitUntilIdle = false;
    setup.settings = QJsonObject {{"typingWpm", 40}};
    EndToEndRun run(setup);
    ASSERT_TRUE(run.keepOneDictation());
    QString why;
    ASSERT_TRUE(run.start(&why)) << why.toStdString();

    AppUi ui(run.pid());
    ASSERT_TRUE(spinUntil([&] { return ui.names(ATSPI_ROLE_LIST_ITEM).contains("Stats"); }, 30000));
    ASSERT_TRUE(ui.show(QStringLiteral("Stats")));
    ASSERT_TRUE(spinUntil([&] { return ui.press(ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Take a typing test")); },
                          desktopPatienceMs));
    const QStringList lines = TypingTestModel::passages();
    const auto saidALine = [&] {
        const QList<Utterance> all = orca.spoken();
        return std::any_of(all.cbegin(), all.cend(), [&](const Utterance& u) {
            return std::any_of(lines.cbegin(), lines.cend(), [&](const QString& line) { return u.text.contains(line); });
        });
    };
    EXPECT_TRUE(spinUntil(saidALine, 30000)) << "the line to type was not read\nOrca said:\n" << orca.transcript();

    AppUi::tap(XK_Escape);
    ASSERT_TRUE(spinUntil([&] {
        for (AtspiRole role : {ATSPI_ROLE_DIALOG, ATSPI_ROLE_FRAME, ATSPI_ROLE_WINDOW}) {
            if (ui.shownNames(role).contains(QStringLiteral("Typing test")))
                return false;
        }
        return true;
    }, desktopPatienceMs)) << "Escape left the typing test open";
    const QString speed = QStringLiteral("Your typing speed in words per minute");
    bool focused = false;
    ASSERT_TRUE(spinUntil([&] {
        ui.with(ATSPI_ROLE_SPIN_BUTTON, speed, [&](AtspiAccessible* acc) {
            if (AtspiComponent* c = atspi_accessible_get_component_iface(acc)) {
                focused = atspi_component_grab_focus(c, nullptr);
                g_object_unref(c);
            }
        });
        return focused;
    }, desktopPatienceMs)) << "the typing speed takes no keyboard";
    // Orca has said where the keyboard went before the key goes in.
    ASSERT_TRUE(spinUntil([&] {
        const QList<Utterance> all = orca.spoken();
        return std::any_of(all.cbegin(), all.cend(), [&](const Utterance& u) { return u.text.contains(speed); });
    }, 30000)) << "Orca said:\n" << orca.transcript();
    const qsizetype before = orca.spoken().size();
    AppUi::tap(XK_Up);
    EXPECT_TRUE(spinUntil([&] {
        const QList<Utterance> after = orca.spoken().mid(before);
        return std::any_of(after.cbegin(), after.cend(), [](const Utterance& u) { return u.text.contains("41"); });
    }, 30000)) << "the new typing speed was not said\nOrca said:\n" << orca.transcript();
}

} // namespace
