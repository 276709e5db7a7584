#include "ui/VocelleApp.h"

#include "app/AppDelegate.h"
#include "app/DictationModel.h"
#include "storage/DataFolder.h"
#include "storage/History.h"
#include "storage/ProgramFile.h"
#include "app/DictationServices.h"
#include "app/HotKeyCommand.h"
#include "app/SingleInstance.h"
#include "assistant/WindowedAssistant.h"
#include "llm/LanguageModel.h"
#include "platform/DesktopNotice.h"
#include "platform/UrlOpener.h"
#include "platform/WorkerThreads.h"
#include "platform/portal/PortalHotKeyService.h"
#include "platform/portal/RemoteDesktopKeyEvents.h"
#include "audio/AudioDevices.h"
#include "insertion/PermissionCheck.h"
#include "llm/CleanupStyles.h"
#include "shell/CrashCheck.h"
#include "shell/DesktopShell.h"
#include "shell/Tray.h"
#include "shell/UpdateCheck.h"
#include "shell/Updater.h"
#include "ui/theme/BundledFonts.h"
#include "ui/DictationModelSingleton.h"
#include "ui/QmlModule.h"
#include "ui/theme/ThemeManager.h"

#include <QApplication>
#include <QIcon>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QPointer>
#include <QWindow>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSocketNotifier>

#include <csignal>
#include <memory>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace VocelleApp {

namespace {

int signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char c = 1;
    [[maybe_unused]] auto n = ::write(signalPipe[1], &c, 1);
}

// SIGTERM and SIGINT end the application through its event loop, so it
// quits the same orderly way as from the menu.
void routeTerminationSignals(QApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char c;
        [[maybe_unused]] auto n = ::read(signalPipe[0], &c, 1);
        AppDelegate::quit();
    });
    struct sigaction sa {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

// A start that ends here says why on the terminal and, for a start from
// the application menu, in the desktop's notifications.
int cannotStart(const QString& why)
{
    std::fprintf(stderr, "[Vocelle] %s\n", qPrintable(why));
    DesktopNotice::show(QStringLiteral("Vocelle cannot start"), why);
    return 1;
}

} // namespace

int run(int argc, char** argv)
{
    // `vocelle --hotkey ACTION`, run by the desktop's own key bindings, that
    // the launcher could not hand over itself: hand it to the running
    // program (or start it) and end.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (const QString action = HotKeyCommand::actionIn(arguments); !action.isEmpty()) {
        QCoreApplication core(argc, argv);
        QString why;
        const int status = HotKeyCommand::forward(action, &why, ProgramFile::path());
        if (!why.isEmpty())
            std::fprintf(stderr, "[Vocelle] %s\n", qPrintable(why));
        return status;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vocelle"));
    QApplication::setApplicationVersion(QStringLiteral(VOCELLE_VERSION));
    // The launcher entry's name: the window's Wayland app id, and the id the
    // desktop knows the program by.
    QApplication::setDesktopFileName(QStringLiteral(VOCELLE_APP_ID));
    // Every window, sheet and panel carries the mark for the window manager
    // and the task switcher.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/vocelle.svg")));
    QApplication::setQuitOnLastWindowClosed(false);
    // The tray's menu is read out while it is open (before anything asks the
    // accessibility layer for the application).
    Tray::exposeMenus();
    // Pages, mail drafts and folders open through the desktop portal first.
    UrlOpener::install();

    if (const QString problem = DataFolder::problem(); !problem.isEmpty()) {
        return cannotStart(QStringLiteral("The data folder cannot be used safely: %1. Vocelle keeps its files only "
                                          "in a private folder of your own (mode 0700).").arg(problem));
    }
    SingleInstance instance;
    switch (instance.acquire()) {
    case SingleInstance::Outcome::acquired:
        break;
    case SingleInstance::Outcome::taken: {
        // Started again: the running copy brings its window forward.
        QString why;
        if (SingleInstance::activateRunning(&why)) {
            std::fprintf(stderr, "[Vocelle] Vocelle is already running; its window is brought forward.\n");
            return 0;
        }
        return cannotStart(QStringLiteral("Another copy of Vocelle is already running (%1).").arg(why));
    }
    case SingleInstance::Outcome::failed:
        return cannotStart(QStringLiteral("Vocelle cannot start: %1.").arg(instance.problem()));
    }
    // Offered at once, so a copy started meanwhile finds this one; the
    // window, made below, is the one brought forward.
    auto shownWindow = std::make_shared<QPointer<QWindow>>();
    instance.offerActivation([shownWindow](const QString& token) {
        // The token lets a Wayland compositor give the window the focus.
        if (!token.isEmpty())
            qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
        Tray::bringForward(*shownWindow);
    });
    DataFolder::removeStaleTemporaries();
    CrashCheck::installHandler();
    routeTerminationSignals(app);

    // The engine outlives the session object: the pill's window is built on it.
    QQmlApplicationEngine engine;
    QmlModule::prepare(engine);

    // The one session object, shared by every screen.
    DictationServices services = DictationServices::standard();
    // The Ask AI and Brainstorm windows.
    services.assistant = std::make_shared<WindowedAssistant>();
    auto shell = std::make_shared<DesktopShell>();
    services.shell = shell;
    const std::shared_ptr<AssistantWindows> assistant = services.assistant;
    shell->hud().setTextScale([] { return ThemeManager::shared()->comfort().textScale; });
    // A pill drawn by a process of its own takes every change of the look.
    shell->hud().setLook([] { return ThemeManager::shared()->look(); });
    QObject::connect(ThemeManager::shared(), &ThemeManager::lookChanged, &shell->hud(), &HUDController::lookChanged);
    shell->hud().setPanelFactory([&engine] { return QmlModule::makeHudView(engine); });
    shell->hud().setOffscreenPanelFactory(
        [&engine](QQuickRenderControl* control) { return QmlModule::makeOffscreenHudView(engine, control); });
    DictationModel model(std::move(services));
    DictationModelSingleton::provide(&model);
    // The desktop reports other keys for a shortcut (changed in its own
    // settings): every place that shows them reads them again.
    if (PortalHotKeyService* desktopKeys = PortalHotKeyService::active()) {
        QObject::connect(desktopKeys, &PortalHotKeyService::triggersChanged, &model,
                         [&model] { Q_EMIT model.configChanged(); });
    }
    // The desktop's answer to our request for the keyboard: a refusal is a
    // problem to show, the question still open is none.
    if (RemoteDesktopKeyEvents* keys = RemoteDesktopKeyEvents::active()) {
        QObject::connect(keys, &RemoteDesktopKeyEvents::stateChanged, &model, [&model] { model.refreshPermissions(); });
    }

    // The bundled typefaces, then the look (it reads the settings file).
    BundledFonts::registerAll();
    ThemeManager::shared();

    engine.load(QmlModule::mainWindow());
    if (engine.rootObjects().isEmpty())
        return cannotStart(QStringLiteral("The main window could not be loaded."));
    // The assistant windows, made on first use; they go before the engine.
    QObject assistantWindows;
    QmlModule::provideAssistantWindows(engine, &assistantWindows);
    QPointer<QWindow> mainWindow = qobject_cast<QWindow*>(engine.rootObjects().first());
    *shownWindow = mainWindow;

    // The tray item and its menu.
    QElapsedTimer clock;
    clock.start();
    MenuBarView::Actions actions;
    actions.inputs = [] { return AudioDevices::inputs(); };
    actions.styles = [] { return CleanupStyles::pickable(); };
    actions.monotonicSeconds = [clock] { return double(clock.nsecsElapsed()) / 1e9; };
    actions.openAskAI = [assistant] { assistant->openEmptyChat(); };
    actions.openBrainstorm = [assistant] { assistant->openBrainstorm(); };
    actions.openMain = [mainWindow] { Tray::bringForward(mainWindow); };
    actions.fixPermission = [](PermissionProblem problem) { PermissionCheck::openSettings(problem); };
    actions.openUpdate = [&model] {
        if (Updater::shared()->hasController()) {
            Updater::shared()->checkNow();
            return;
        }
        const QUrl page = UpdateCheck::downloadPage(model.config().betaUpdates);
        if (page.isValid() && !page.isEmpty())
            QDesktopServices::openUrl(page);
    };
    actions.quit = [] { AppDelegate::quit(); };
    Tray tray(&model, std::move(actions));
    tray.keepReachable(mainWindow);

    AppDelegate::applicationDidFinishLaunching(*shell);
    // Losing the display ends the toolkit with exit(): stop the workers and
    // write what is pending first.
    History::flush();
    WorkerThreads::armExitGuard([] { History::flush(); });
    const int status = app.exec();
    WorkerThreads::leaving();
    History::flush();
    QmlModule::forgetAssistantWindows();
    // Let the language model's worker end while Qt is still running.
    LanguageModel::setSystemDefault(nullptr);
    // Compute threads whose owners a suspended coroutine keeps alive end
    // here, not under the static destructors of exit().
    WorkerThreads::stopAll();
    return status;
}

} // namespace VocelleApp
