// A whole dictation on KWin, headless, as far as KWin lets a client go
// without the desktop portal: the shortcut tapped through a custom shortcut's
// command (`vocelle --hotkey toggle`), the pill on the overlay layer while
// the target keeps the focus, and the text handed over on the clipboard
// (data control), since KWin gives clients no keyboard to paste with.
#include "e2e/EndToEndRun.h"

#include "platform/DesktopTests.h"
#include "platform/KWinSession.h"
#include "platform/SwaySession.h"
#include "platform/wayland/WaylandClipboard.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandWindowSystem.h"

#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QString modelsDir = QStringLiteral(VOCELLE_TEST_MODELS_DIR);
const QString sentence = QStringLiteral(
    "Please send the quarterly report to the whole team by Friday morning, "
    "and remind everyone that the budget meeting moved to Tuesday afternoon.");

bool hotKeyCommand(const QString& action)
{
    QProcess p;
    p.start(QStringLiteral(VOCELLE_APP_PATH), {QStringLiteral("--hotkey"), action});
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The clipboard's text, read as another client would.
QString clipboardText(const QString& display)
{
    QString text;
    std::unique_ptr<QThread> reader(QThread::create([&text, display] {
        WaylandConnection connection(display);
        WaylandClipboard clipboard(&connection);
        text = clipboard.text();
    }));
    reader->start();
    spinUntil([&] { return reader->isFinished(); }, 5000);
    return text;
}

TEST(KWinDesktop, TapToToggleHandsTheTextOverOnTheClipboard)
{
    REQUIRE_DESKTOP();
    if (qEnvironmentVariableIsEmpty("VOCELLE_TEST_PULSE_DIR"))
        GTEST_SKIP() << "needs the audio server of scripts/with-desktop";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString speech = EndToEndRun::speak(sentence, folder.path());
    ASSERT_FALSE(speech.isEmpty()) << "espeak-ng could not speak";
    KWinSession kwin;
    QString why;
    ASSERT_TRUE(kwin.start(&why)) << why.toStdString();
    ScopedEnvironment environment(kwin.clientEnvironment());

    EndToEndRun::Setup setup;
    setup.speechFile = modelsDir + QStringLiteral("/whisper-tiny.bin");
    setup.languageModelFile = modelsDir + QStringLiteral("/llama-tiny.gguf");
    setup.style = QStringLiteral("raw");
    setup.environment = kwin.clientEnvironment();
    setup.environment.append({QStringLiteral("QT_LOGGING_RULES"),
                              QStringLiteral("vocelle.status.debug=true;vocelle.hud.info=true")});
    setup.targetLast = true;
    EndToEndRun run(setup);
    const auto transcript = [&] {
        return (run.statusTexts().join(QStringLiteral(" | ")) + QStringLiteral("\n") + run.appOutput()
                + QStringLiteral("\nkwin:\n") + kwin.log())
            .toStdString();
    };
    ASSERT_TRUE(run.start(&why)) << why.toStdString() << "\n" << transcript();
    const qint64 target = run.target().pid();
    ASSERT_TRUE(spinUntil([&] { return WaylandWindowSystem::activeFrameApp().pid == target; }, 10000))
        << "the target never became active\n" << transcript();

    const qsizetype from = run.statuses().size();
    ASSERT_TRUE(hotKeyCommand(QStringLiteral("toggle")));
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Listening\u2026"), 10000, from)) << transcript();
    ASSERT_TRUE(spinUntil([&] { return run.appOutput().contains(QStringLiteral("pill: on the overlay layer")); },
                          5000)) << "the pill never showed\n" << transcript();
    EndToEndRun::playAndWait(speech);
    EXPECT_EQ(WaylandWindowSystem::activeFrameApp().pid, target) << "the pill took the focus";
    ASSERT_TRUE(hotKeyCommand(QStringLiteral("toggle")));
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Ready"), 240000, from + 1)) << transcript();

    const QJsonArray history = run.historyWith(1);
    ASSERT_EQ(history.size(), 1) << transcript();
    const QString text = history.first().toObject().value(QStringLiteral("text")).toString();
    ASSERT_FALSE(text.isEmpty());
    EXPECT_EQ(run.target().text(), QString()); // nothing typed behind the user's back
    EXPECT_EQ(clipboardText(kwin.display()), text);
    EXPECT_TRUE(run.appOutput().contains(QStringLiteral("insertion: fallback"))) << transcript();
}

} // namespace
