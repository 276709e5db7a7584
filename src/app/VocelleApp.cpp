#include "app/VocelleApp.h"

#include "app/AppDelegate.h"
#include "app/DictationModel.h"
#include "app/DataFolder.h"
#include "app/DictationServices.h"
#include "app/SingleInstance.h"
#include "platform/LanguageModel.h"
#include "platform/SymbolIcons.h"
#include "platform/WorkerThreads.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

// The screens are compiled into the core library; referencing them keeps
// the linker from dropping them.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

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

} // namespace

int run(int argc, char** argv)
{
    initResources();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vocelle"));
    QApplication::setApplicationVersion(QStringLiteral(VOCELLE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("vocelle"));
    QApplication::setQuitOnLastWindowClosed(false);

    if (const QString problem = DataFolder::problem(); !problem.isEmpty()) {
        std::fprintf(stderr, "[Vocelle] The data folder cannot be used safely: %s. Vocelle keeps its files only in a "
                             "private folder of your own (mode 0700).\n", qPrintable(problem));
        return 1;
    }
    SingleInstance instance;
    if (!instance.acquire()) {
        std::fprintf(stderr, "[Vocelle] Another copy of Vocelle is already running.\n");
        return 1;
    }
    DataFolder::removeStaleTemporaries();
    routeTerminationSignals(app);

    // The one session object, shared by every screen.
    DictationServices services = DictationServices::standard();
    const std::shared_ptr<ShellServices> shell = services.shell;
    DictationModel model(std::move(services));
    qmlRegisterUncreatableType<DictationModel>("Vocelle", 1, 0, "DictationModel",
        QStringLiteral("The application creates the one session object."));

    QQmlApplicationEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("dictationModel"), &model);
    engine.rootContext()->setContextProperty(QStringLiteral("appDelegate"), AppDelegate::instance());
    engine.load(QUrl(QStringLiteral("qrc:/qml/Main.qml")));
    if (engine.rootObjects().isEmpty()) {
        std::fprintf(stderr, "[Vocelle] The main window could not be loaded.\n");
        return 1;
    }

    // The tray item. Without a tray host (a bare X server) it stays hidden
    // and shows itself once a host appears.
    QSystemTrayIcon tray;
    tray.setIcon(SymbolIcons::icon(QStringLiteral("waveform"), app.palette().color(QPalette::WindowText)));
    tray.setToolTip(QStringLiteral("Vocelle"));
    QMenu menu;
    QAction* quit = menu.addAction(QStringLiteral("Quit"));
    QObject::connect(quit, &QAction::triggered, &app, [] { AppDelegate::quit(); });
    tray.setContextMenu(&menu);
    QTimer trayWatch;
    auto showTrayWhenHosted = [&] {
        if (QSystemTrayIcon::isSystemTrayAvailable()) {
            tray.show();
            trayWatch.stop();
        }
    };
    QObject::connect(&trayWatch, &QTimer::timeout, &app, showTrayWhenHosted);
    trayWatch.start(5000);
    showTrayWhenHosted();

    AppDelegate::applicationDidFinishLaunching(*shell);
    const int status = app.exec();
    // Let the language model's worker end while Qt is still running.
    LanguageModel::setSystemDefault(nullptr);
    // Compute threads whose owners a suspended coroutine keeps alive end
    // here, not under the static destructors of exit().
    WorkerThreads::stopAll();
    return status;
}

} // namespace VocelleApp
