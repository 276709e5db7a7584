// The status pill, offscreen with the software renderer:
//   PillShowToFirstFrame  from the shortcut's show() of the prebuilt window
//                         to its first drawn frame of the recording pill
//                         (resize, placement, layout, drawing).
// The pill must be on screen within 50 ms of the shortcut.
#include "app/DictationModel.h"
#include "app/SessionFakes.h"
#include "shell/HUDController.h"
#include "ui/DictationModelSingleton.h"
#include "ui/QmlModule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlEngine>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct PillFixture {
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<FakeSession> session;
    std::unique_ptr<DictationModel> model;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<HUDController> hud;

    PillFixture()
    {
        // Another benchmark of this program may have made the application.
        if (!QCoreApplication::instance()) {
            home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vocelle-bench-home-XXXXXX"));
            qputenv("HOME", home->path().toLocal8Bit());
            qputenv("QT_QPA_PLATFORM", "offscreen");
            qputenv("QT_QUICK_BACKEND", "software");
            static int argc = 1;
            static char name[] = "vocelle_bench";
            static char* argv[] = {name, nullptr};
            app = std::make_unique<QApplication>(argc, argv);
        }
        session = std::make_unique<FakeSession>();
        model = std::make_unique<DictationModel>(session->services());
        DictationModelSingleton::provide(model.get());
        engine = std::make_unique<QQmlEngine>();
        QmlModule::prepare(*engine);
        hud = std::make_unique<HUDController>();
        QQmlEngine* e = engine.get();
        hud->setPanelFactory([e] { return QmlModule::makeHudView(*e); });
        hud->attach(model.get());
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // Recording, as after the shortcut.
        session->hotKeys->press(1);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

void PillShowToFirstFrame(benchmark::State& state)
{
    if (QCoreApplication::instance() && !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        state.SkipWithError("another benchmark made a non-GUI application");
        return;
    }
    static PillFixture f;
    QQuickWindow* panel = f.hud->panel();
    if (!panel) {
        state.SkipWithError("the pill did not load");
        return;
    }
    for (auto _ : state) {
        bool swapped = false;
        auto c = QObject::connect(panel, &QQuickWindow::frameSwapped, panel, [&] { swapped = true; });
        f.hud->show();
        f.hud->setClickable(true);
        QElapsedTimer t;
        t.start();
        while (!swapped && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QObject::disconnect(c);
        state.PauseTiming();
        f.hud->hide();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(PillShowToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
