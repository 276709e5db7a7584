// The main window, offscreen with the software renderer and a session over
// fakes holding 10,000 dictations:
//   MainWindowColdStart  from a new engine to the main window's first frame
//                        (fonts registered, look loaded, QML compiled and
//                        created, laid out and drawn);
//   MainWindowTabSwitch  one change of screen: the new screen created, laid
//                        out and drawn, all on the main thread.
#include "app/DictationModel.h"
#include "app/SessionFakes.h"
#include "storage/History.h"
#include "ui/theme/BundledFonts.h"
#include "ui/DictationModelSingleton.h"
#include "ui/QmlModule.h"
#include "ui/theme/ThemeManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(VocellePlugin)

#include "QuickWindows.h"

namespace {

using namespace benchwindows;

struct Fixture {
    QTemporaryDir home{QDir::tempPath() + QStringLiteral("/vocelle-bench-home-XXXXXX")};
    std::unique_ptr<QApplication> app;
    std::unique_ptr<FakeSession> session;
    std::unique_ptr<DictationModel> model;

    Fixture()
    {
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
        static int argc = 1;
        static char name[] = "vocelle_bench";
        static char* argv[] = {name, nullptr};
        // Other benchmarks of this program may have made it already.
        if (!QCoreApplication::instance())
            app = std::make_unique<QApplication>(argc, argv);
        QList<HistoryEntry> entries;
        const double now = 1.7e12;
        for (int i = 0; i < 10000; ++i)
            entries.append({QStringLiteral("bench-%1").arg(i), now - i * 600000.0, QStringLiteral("raw words %1").arg(i),
                            QStringLiteral("Cleaned words %1.").arg(i), 3, 2000, 400, 1800, QStringLiteral("app")});
        History::save(entries);
        session = std::make_unique<FakeSession>();
        model = std::make_unique<DictationModel>(session->services());
        DictationModelSingleton::provide(model.get());
    }
};

Fixture* fixture()
{
    if (QCoreApplication::instance() && !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    static Fixture f;
    return &f;
}

void MainWindowColdStart(benchmark::State& state)
{
    if (!fixture()) {
        state.SkipWithError("another benchmark made a non-GUI application object");
        return;
    }
    for (auto _ : state) {
        QQmlApplicationEngine engine;
        BundledFonts::registerAll();
        ThemeManager::shared();
        QQuickWindow* window = loadMainWindow(engine);
        if (!window) {
            state.SkipWithError("the main window did not load");
            return;
        }
        nextFrame(window);
        state.PauseTiming();
        window->close();
        engine.clearComponentCache();
        state.ResumeTiming();
    }
}
BENCHMARK(MainWindowColdStart)->Unit(benchmark::kMillisecond)->Iterations(5);

void MainWindowTabSwitch(benchmark::State& state)
{
    if (!fixture()) {
        state.SkipWithError("another benchmark made a non-GUI application object");
        return;
    }
    QQmlApplicationEngine engine;
    QQuickWindow* window = loadMainWindow(engine);
    if (!window) {
        state.SkipWithError("the main window did not load");
        return;
    }
    nextFrame(window);
    int tab = 0;
    for (auto _ : state) {
        tab = (tab + 1) % 12;
        window->setProperty("tab", tab);
        nextFrame(window);
    }
    state.SetLabel("16.7 ms is one frame at 60 Hz");
}
BENCHMARK(MainWindowTabSwitch)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
