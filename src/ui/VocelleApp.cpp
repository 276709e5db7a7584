#include "ui/VocelleApp.h"

#include "app/A11yAnnounce.h"
#include "app/AppDelegate.h"
#include "app/DictationModel.h"
#include "storage/DataFolder.h"
#include "storage/History.h"
#include "storage/ProgramFile.h"
#include "app/DictationServices.h"
#include "app/HotKeyCommand.h"
#include "app/SingleInstance.h"
#include "assistant/BrainstormDraft.h"
#include "assistant/WindowedAssistant.h"
#include "llm/LanguageModel.h"
#include "platform/CommandHotKeyService.h"
#include "platform/DesktopNotice.h"
#include "platform/PlatformWording.h"
#include "platform/ShaderDiskCache.h"
#include "platform/UrlOpener.h"
#include "platform/WorkerThreads.h"
#include "platform/X11Connection.h"
#include "platform/X11StartupNotice.h"
#include "platform/portal/PortalHotKeyService.h"
#include "platform/portal/RemoteDesktopKeyEvents.h"
#include "platform/wayland/WaylandModalDialogs.h"
#include "audio/AudioDevices.h"
#include "insertion/PermissionCheck.h"
#include "llm/CleanupStyles.h"
#include "shell/CrashCheck.h"
#include "shell/DesktopShell.h"
#include "shell/InstalledUpdate.h"
#include "shell/NotificationOffers.h"
#include "shell/Tray.h"
#include "shell/UpdateCheck.h"
#include "shell/Updater.h"
#include "ui/theme/BundledFonts.h"
#include "ui/DictationModelSingleton.h"
#include "ui/OpenFailuresSingleton.h"
#include "ui/QmlModule.h"
#include "ui/kit/QuickAccessibility.h"
#include "ui/theme/ThemeManager.h"

#include <QApplication>
#include <QDBusConnection>
#include <QIcon>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QWindow>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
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
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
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

// What a start says when another copy runs and was asked to come forward.
// A Wayland desktop lets a window come forward only with the activation
// token it gives the program it starts: a start without one (from a
// terminal) cannot promise it. On sway the running copy has sway itself
// focus its window, token or not.
QString startedAgainText(DesktopSession::Kind kind, bool withToken)
{
    if (kind != DesktopSession::Kind::Wayland || withToken || !qEnvironmentVariableIsEmpty("SWAYSOCK"))
        return QStringLiteral("Vocelle is already running; its window is brought forward.");
    return QStringLiteral("Vocelle is already running. The desktop gave this start no activation token, so it may "
                          "keep Vocelle's window behind others: start Vocelle from the app grid or the launcher to "
                          "bring it forward.");
}

// The process ends, the compute threads are stopped: what the session still
// holds of the user's dictations is kept, and what could not be is said.
void keepWhatIsLeft(DictationModel& model)
{
    const DictationModel::Leaving left = model.keepBeforeLeaving();
    History::flush();
    const QString said = DictationModel::leavingText(left);
    if (said.isEmpty())
        return;
    std::fprintf(stderr, "[Vocelle] %s\n", qPrintable(said));
    if (left.lost > 0)
        DesktopNotice::show(QStringLiteral("Vocelle lost dictations"), said);
}

// Starts the program again in this process, from its file as it is now
// (after an upgrade, the new one), with no arguments: a start as from the
// application menu. The caller has given up the lock and the bus name.
// Returns only when it could not; says why.
void relaunch(const QByteArray& program)
{
    ::unsetenv("XDG_ACTIVATION_TOKEN");
    ::unsetenv("DESKTOP_STARTUP_ID");
    char* const args[] = {const_cast<char*>(program.constData()), nullptr};
    ::execv(program.constData(), args);
    const QString why = QString::fromLocal8Bit(std::strerror(errno));
    std::fprintf(stderr, "[Vocelle] %s could not be started again: %s\n", program.constData(), qPrintable(why));
    // The notification needs an application object; the one that ran may be gone.
    int argc = 1;
    char name[] = "vocelle";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> core;
    if (!QCoreApplication::instance())
        core = std::make_unique<QCoreApplication>(argc, argv);
    DesktopNotice::show(QStringLiteral("Vocelle could not restart"),
                        QStringLiteral("%1 could not be started: %2. Start Vocelle again from the application menu.")
                            .arg(QFile::decodeName(program), why));
}

// The application itself; `restartWith` learns what a restart starts.
int runApplication(int argc, char** argv, QByteArray* restartWith);

// A newer program installed while this one runs (a package upgrade) is
// offered as a restart (`offers` says so), which ends this copy, lets go of
// its lock and bus name and starts the program the user started (the
// launcher) from its file as it is then.
InstalledUpdate* watchForUpgrade(QApplication& app, SingleInstance& instance, NotificationOffers& offers)
{
    InstalledUpdate* installed = InstalledUpdate::forThisProcess(ProgramFile::path(), &app);
    InstalledUpdate::setRunning(installed);
    AppDelegate::setRelaunch([&instance, program = QFile::encodeName(installed->restartFile())] {
        instance.release();
        relaunch(program);
    });
    offers.start();
    return installed;
}

// Where the tray menu's rows go beyond the session object.
MenuBarView::Actions trayActions(DictationModel& model, const std::shared_ptr<AssistantWindows>& assistant,
                                 const QPointer<QWindow>& mainWindow, InstalledUpdate* installed)
{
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
    actions.updateInstalled = [installed] { return installed->ready(); };
    actions.restart = [] { AppDelegate::restart(); };
    actions.quit = [] { AppDelegate::quit(); };
    return actions;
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
    QByteArray restartWith;
    const int status = runApplication(argc, argv, &restartWith);
    // Everything has ended and let go of the lock and the bus name: the new
    // program takes them.
    if (AppDelegate::restarting() && !restartWith.isEmpty()) {
        relaunch(restartWith);
        return 1;
    }
    return status;
}

namespace {

int runApplication(int argc, char** argv, QByteArray* restartWith)
{
    ShaderDiskCache::keepOffAFullDisk();
    // The toolkit takes the X11 startup id out of the environment.
    const QByteArray startupId = qgetenv("DESKTOP_STARTUP_ID");
    QApplication app(argc, argv);
    // On Wayland the startup id is the activation token (GLib before 2.76
    // hands it over under that name alone); nothing started from here
    // inherits it.
    if (QGuiApplication::platformName() == QLatin1String("wayland") && !startupId.isEmpty()) {
        if (!qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"))
            qputenv("XDG_ACTIVATION_TOKEN", startupId);
        qunsetenv("DESKTOP_STARTUP_ID");
    }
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
            const DesktopSession::Kind kind = DesktopSession::kindFromEnvironment();
            std::fprintf(stderr, "[Vocelle] %s\n", qPrintable(startedAgainText(
                kind, !SingleInstance::tokenIn(SingleInstance::startPlatformData()).isEmpty())));
            // No window of this start shows: the launcher's busy pointer
            // ends here. (On Wayland the running copy spends the token.)
            if (kind == DesktopSession::Kind::X11)
                X11StartupNotice::remove(X11Connection::display(), startupId);
            return 0;
        }
        // The bus's own words for the terminal; the user's sentence is plain.
        std::fprintf(stderr, "[Vocelle] The running copy did not answer on the session bus: %s\n", qPrintable(why));
        return cannotStart(QString::fromUtf8(PlatformWording::alreadyRunningUnreachable));
    }
    case SingleInstance::Outcome::failed:
        return cannotStart(QStringLiteral("Vocelle cannot start: %1.").arg(instance.problem()));
    }
    // Said once here; the home screen and the support report say it too.
    if (!QDBusConnection::sessionBus().isConnected())
        std::fprintf(stderr, "[Vocelle] %s\n", PlatformWording::noSessionBus);
    NotificationOffers restartOffer(nullptr);
    InstalledUpdate* installed = watchForUpgrade(app, instance, restartOffer);
    *restartWith = QFile::encodeName(installed->restartFile());
    const auto offerRestart = [&restartOffer, installed] {
        if (installed->ready())
            restartOffer.offerRestart([] { AppDelegate::restart(); });
    };
    QObject::connect(installed, &InstalledUpdate::readyChanged, &restartOffer, offerRestart);
    installed->check();

    // Offered at once, so a copy started meanwhile finds this one; the
    // window, made below, is the one brought forward, and a copy started
    // after an upgrade finds the restart offered again.
    auto shownWindow = std::make_shared<QPointer<QWindow>>();
    instance.offerActivation([shownWindow, offerRestart](const QString& token) {
        // The token lets a Wayland compositor give the window the focus.
        if (!token.isEmpty())
            qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
        Q_EMIT AppDelegate::instance()->askedForAgain();
        Tray::bringForward(*shownWindow);
        offerRestart();
    });
    DataFolder::removeStaleTemporaries();
    CrashCheck::installHandler();
    routeTerminationSignals(app);

    // The engine outlives the session object: the pill's window is built on it.
    QQmlApplicationEngine engine;
    QmlModule::prepare(engine);

    // The one session object, shared by every screen.
    DictationServices services = DictationServices::standard();
    // The Ask AI and Brainstorm windows; Brainstorm's text outlives the process.
    auto windowed = std::make_shared<WindowedAssistant>();
    services.assistant = windowed;
    BrainstormDraft brainstormDraft(windowed->brainstormWindow().session());
    auto shell = std::make_shared<DesktopShell>();
    services.shell = shell;
    const std::shared_ptr<AssistantWindows> assistant = services.assistant;
    shell->hud().setTextScale([] { return ThemeManager::shared()->comfort().textScale; });
    // A pill drawn by a process of its own takes every change of the look.
    shell->hud().setLook([] { return ThemeManager::shared()->look(); });
    QObject::connect(ThemeManager::shared(), &ThemeManager::lookChanged, &shell->hud(), &HUDController::lookChanged);
    shell->hud().setPanelFactory([&engine] { return QmlModule::makeHudView(engine); });
    shell->hud().setOffscreenPanelFactory(
        [&engine](QQuickRenderControl* control) { return QmlModule::makeOffscreenHudView(engine, control); },
        QuickAccessibility::setOnShow);
    DictationModel model(std::move(services));
    DictationModelSingleton::provide(&model);
    // A restart lets the dictation under way land first, and says so; no way
    // out lets go of the shortcut's key while it is held.
    AppDelegate::setRestartGate([&model](std::function<void()> proceed) { return model.afterTakes(std::move(proceed)); });
    AppDelegate::setKeyDown([&model] { return model.hotKeyDown(); });
    QObject::connect(AppDelegate::instance(), &AppDelegate::restartWaitingChanged, &restartOffer, [&restartOffer] {
        if (!AppDelegate::instance()->restartWaiting())
            return;
        A11yAnnounce::say(QStringLiteral("Vocelle restarts once this dictation is done"), false);
        restartOffer.sayRestartWaits();
    });
    // The desktop reports other keys for a shortcut (changed in its own
    // settings): every place that shows them reads them again.
    if (PortalHotKeyService* desktopKeys = PortalHotKeyService::active()) {
        QObject::connect(desktopKeys, &PortalHotKeyService::triggersChanged, &model,
                         [&model] { Q_EMIT model.configChanged(); });
    }
    // A shortcut whose keys the desktop's own binding holds (so our grab of
    // them failed) reaches us by its command: it is heard after all.
    if (CommandHotKeyService* commands = CommandHotKeyService::published()) {
        QObject::connect(commands, &CommandHotKeyService::commandHeard, &model,
                         [&model](quint32 id) { model.registerAgainIfUnheard(id); });
        commands->setWithoutKeys(CommandHotKeyService::pasteLastId, [&model] { model.pasteLastDictation(); });
        commands->setWithoutKeys(CommandHotKeyService::styleId, [&model] { model.flipStyle(); });
    }
    // The desktop's answer to our request for the keyboard: a refusal is a
    // problem to show, the question still open is none.
    if (RemoteDesktopKeyEvents* keys = RemoteDesktopKeyEvents::active()) {
        QObject::connect(keys, &RemoteDesktopKeyEvents::stateChanged, &model, [&model] { model.refreshPermissions(); });
    }

    // The bundled typefaces, then the look (it reads the settings file).
    BundledFonts::registerAll();
    ThemeManager::shared();

    // Sheets hold the keyboard whenever the window under them would.
    WaylandModalDialogs modalDialogs;
    engine.load(QmlModule::mainWindow());
    if (engine.rootObjects().isEmpty())
        return cannotStart(QStringLiteral("The main window could not be loaded."));
    // The assistant windows, made on first use; they go before the engine.
    QObject assistantWindows;
    QmlModule::provideAssistantWindows(engine, &assistantWindows);
    QPointer<QWindow> mainWindow = qobject_cast<QWindow*>(engine.rootObjects().first());
    *shownWindow = mainWindow;
    // Started from the app grid, the program holds the activation token the
    // desktop made for the start: spent on the first window, which tells
    // the desktop the start is done (no busy pointer left behind).
    if (QGuiApplication::platformName() == QLatin1String("wayland") && qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"))
        Tray::activateWhenShown(mainWindow);
    // What nothing could open is said over the main window, brought forward.
    UrlOpener::setOnFailure([mainWindow](const QUrl& url) {
        Tray::bringForward(mainWindow);
        OpenFailuresSingleton::instance()->report(url);
    });

    // The tray item and its menu.
    Tray tray(&model, trayActions(model, assistant, mainWindow, installed));
    tray.keepReachable(mainWindow);

    AppDelegate::applicationDidFinishLaunching(*shell);
    // Losing the display ends the toolkit with exit(): stop the workers and
    // keep what is pending first.
    History::flush();
    WorkerThreads::armExitGuard([&model, &brainstormDraft] {
        History::flush();
        keepWhatIsLeft(model);
        brainstormDraft.flush();
    });
    const int status = app.exec();
    WorkerThreads::leaving();
    AppDelegate::setRestartGate({});
    AppDelegate::setKeyDown({});
    History::flush();
    QmlModule::forgetAssistantWindows();
    // Let the language model's worker end while Qt is still running.
    LanguageModel::setSystemDefault(nullptr);
    // Compute threads whose owners a suspended coroutine keeps alive end
    // here, not under the static destructors of exit().
    WorkerThreads::stopAll();
    keepWhatIsLeft(model);
    brainstormDraft.flush();
    UrlOpener::setOnFailure({});
    AppDelegate::setRelaunch({});
    InstalledUpdate::setRunning(nullptr);
    return status;
}

} // namespace

} // namespace VocelleApp
