// The Ask AI and Brainstorm windows as the application builds them, on a real
// X server, driven through standard input by the desktop tests:
//   chat          open the Ask AI window (a new conversation only if none)
//   close-chat    close it, as its close button does
//   brainstorm    open the Brainstorm window
//   quit          quit the way the tray's Quit does
// Prints "ready" once the model is set up and "sheets <n>" when quitting.
// The on-device model is the one in ~/.vocelle/models, as in the application,
// with answers held to a few tokens: the tiny test model never stops by
// itself, and a test should not wait for two thousand random tokens.
#include "app/AppDelegate.h"
#include "assistant/WindowedAssistant.h"
#include "llm/LanguageModel.h"
#include "llm/OnDeviceLanguageModel.h"
#include "platform/WorkerThreads.h"
#include "ui/theme/BundledFonts.h"
#include "ui/QmlModule.h"
#include "ui/theme/ThemeManager.h"

#include <QApplication>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QSocketNotifier>
#include <QWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(VocellePlugin)

namespace {

class ShortSession final : public LanguageModelSession {
public:
    explicit ShortSession(std::shared_ptr<LanguageModelSession> inner) : inner_(std::move(inner)) {}
    QFuture<Response> respond(const QString& prompt, const Options& options) override
    {
        Options shorter = options;
        shorter.maximumResponseTokens = 16;
        return inner_->respond(prompt, shorter);
    }
    void prewarm() override { inner_->prewarm(); }

private:
    std::shared_ptr<LanguageModelSession> inner_;
};

class ShortAnswers final : public LanguageModel {
public:
    explicit ShortAnswers(std::shared_ptr<LanguageModel> inner) : inner_(std::move(inner)) {}
    Availability availability() override { return inner_->availability(); }
    Availability currentAvailability() override { return inner_->currentAvailability(); }
    std::shared_ptr<LanguageModelSession> makeSession(const ModelTranscript& transcript) override
    {
        auto session = inner_->makeSession(transcript);
        return session ? std::make_shared<ShortSession>(std::move(session)) : nullptr;
    }

private:
    std::shared_ptr<LanguageModel> inner_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vocelle"));
    QApplication::setQuitOnLastWindowClosed(false);

    OnDeviceLanguageModel::Settings settings;
    settings.downloadOnFirstNeed = false;
    LanguageModel::setSystemDefault(std::make_shared<ShortAnswers>(std::make_shared<OnDeviceLanguageModel>(settings)));

    BundledFonts::registerAll();
    ThemeManager::shared();
    QQmlEngine engine;
    QmlModule::prepare(engine);
    WindowedAssistant assistant;
    {
        QObject windows;
        QmlModule::provideAssistantWindows(engine, &windows);

        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QByteArray pending;
        QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
            char buffer[256];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                input.setEnabled(false);
                return;
            }
            pending.append(buffer, n);
            for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0;) {
                const QByteArray command = pending.left(nl).trimmed();
                pending.remove(0, nl + 1);
                if (command == "chat")
                    assistant.openEmptyChat();
                else if (command == "close-chat" && assistant.chatWindow().window())
                    assistant.chatWindow().window()->close();
                else if (command == "brainstorm")
                    assistant.openBrainstorm();
                else if (command == "quit") {
                    std::printf("sheets %d\n", AppDelegate::hasSheets() ? 1 : 0);
                    std::fflush(stdout);
                    AppDelegate::quit();
                }
            }
        });
        std::printf("ready\n");
        std::fflush(stdout);
        app.exec();
        QmlModule::forgetAssistantWindows();
    }
    LanguageModel::setSystemDefault(nullptr);
    WorkerThreads::stopAll();
    return 0;
}
