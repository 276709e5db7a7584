// Whole dictations on KWin, headless, as far as KWin lets a client go
// without the desktop portal: the shortcut held and tapped through the
// commands a shortcut runs (`vocelle --hotkey press|release|toggle`), the
// pill on the overlay layer while a Qt or GTK 3 target keeps the focus, and
// the text handed over on the clipboard (data control), since KWin gives
// clients no keyboard to paste with.
#include "e2e/EndToEndRun.h"
#include "e2e/SpokenDictation.h"

#include "platform/ActiveFrame.h"
#include "platform/DesktopTests.h"
#include "platform/KWinSession.h"
#include "platform/SwaySession.h"
#include "platform/wayland/WaylandClipboard.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandWindowSystem.h"

#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <functional>

#include <gtest/gtest.h>

namespace {

const QString modelsDir = QStringLiteral(VOCELLE_TEST_MODELS_DIR);
class KWinDesktop : public SpokenDictation {
protected:
    void SetUp() override
    {
        SpokenDictation::SetUp();
        if (!ready())
            return;
        QString why;
        ASSERT_TRUE(kwin.start(&why)) << why.toStdString();
        environment = std::make_unique<ScopedEnvironment>(kwin.clientEnvironment());
    }

    EndToEndRun::Setup setup(std::function<bool(DesktopTarget&)> startTarget)
    {
        EndToEndRun::Setup s;
        s.speechFile = modelsDir + QStringLiteral("/whisper-tiny.bin");
        s.languageModelFile = modelsDir + QStringLiteral("/llama-tiny.gguf");
        s.style = QStringLiteral("raw");
        s.environment = kwin.clientEnvironment();
        s.environment.append({QStringLiteral("QT_LOGGING_RULES"),
                              QStringLiteral("vocelle.status.debug=true;vocelle.hud.info=true")});
        s.startTarget = std::move(startTarget);
        s.targetLast = true; // KWin gives the newest window the focus
        return s;
    }

    std::string transcript(const EndToEndRun& run) const
    {
        return (run.statusTexts().join(QStringLiteral(" | ")) + QStringLiteral("\n") + run.appOutput()
                + QStringLiteral("\nkwin:\n") + kwin.log())
            .toStdString();
    }

    // One dictation, held (press, then release) or tapped (toggle twice):
    // the pill shows while the target stays active, and the text is handed
    // over on the clipboard, logged as such, with nothing typed.
    void dictate(EndToEndRun& run, const DesktopTarget& into, bool hold)
    {
        const qsizetype from = run.statuses().size();
        const qsizetype dictations = run.history().size();
        const qsizetype pills = run.appOutput().count(QStringLiteral("pill: on the overlay layer"));
        const qint64 target = into.pid();
        ASSERT_TRUE(spinUntil([&] { return WaylandWindowSystem::activeFrameApp().pid == target; }, desktopPatienceMs))
            << "the target is not active\n" << transcript(run);
        ASSERT_TRUE(EndToEndRun::hotKeyCommand(hold ? QStringLiteral("press") : QStringLiteral("toggle")));
        ASSERT_TRUE(run.waitForStatus(QStringLiteral("Listening\u2026"), desktopPatienceMs, from)) << transcript(run);
        ASSERT_TRUE(spinUntil([&] {
            return run.appOutput().count(QStringLiteral("pill: on the overlay layer")) > pills;
        }, desktopPatienceMs)) << "the pill never showed\n" << transcript(run);
        EndToEndRun::playAndWait(speech);
        EXPECT_EQ(activeFramePid(), target) << "the pill took the focus";
        ASSERT_TRUE(EndToEndRun::hotKeyCommand(hold ? QStringLiteral("release") : QStringLiteral("toggle")));
        ASSERT_TRUE(run.waitForStatus(QStringLiteral("Ready"), 240000, from + 1)) << transcript(run);

        const QJsonArray history = run.historyWith(dictations + 1);
        ASSERT_EQ(history.size(), dictations + 1) << transcript(run);
        const QString text = history.first().toObject().value(QStringLiteral("text")).toString();
        ASSERT_FALSE(text.isEmpty());
        EXPECT_EQ(into.text(), QString()); // nothing typed behind the user's back
        EXPECT_EQ(waylandClipboardText(kwin.display()), text);
        EXPECT_EQ(run.appOutput().count(QStringLiteral("insertion: fallback")), dictations + 1) << transcript(run);
        EXPECT_FALSE(run.appOutput().contains(QStringLiteral("insertion: pasted"))) << transcript(run);
    }


    KWinSession kwin;
    std::unique_ptr<ScopedEnvironment> environment;
};

// One Vocelle, held and tapped into a Qt window, then into a GTK 3 window
// opened after it (KWin gives the newest window the focus).
TEST_F(KWinDesktop, HoldAndTapIntoQtAndGtk3WindowsHandTheTextOverOnTheClipboard)
{
    EndToEndRun run(setup({}));
    QString why;
    ASSERT_TRUE(run.start(&why)) << why.toStdString() << "\n" << transcript(run);
    for (const bool gtk : {false, true}) {
        SCOPED_TRACE(gtk ? "GTK 3" : "Qt");
        DesktopTarget gtkWindow;
        if (gtk) {
            ASSERT_TRUE(gtkWindow.startGtk({QStringLiteral("--gtk"), QStringLiteral("3")}));
        }
        const DesktopTarget& into = gtk ? gtkWindow : run.target();
        for (const bool hold : {true, false}) {
            dictate(run, into, hold);
            if (HasFatalFailure())
                return;
        }
    }
}

} // namespace
