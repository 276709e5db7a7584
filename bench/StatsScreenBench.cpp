// The statistics screen over 10,000 dictations (about one an hour for
// fourteen months), on the main thread:
//   StatsScreenFigures   every figure of the screen worked out again (what a
//                        new dictation or a typing-speed step costs);
//   StatsScreenOpen      the screen opened in the main window: created, its
//                        figures worked out, laid out and drawn.
// One frame at 60 Hz is 16.7 ms; the screen should open within 100 ms.
#include "app/DictationModel.h"
#include "app/HistoryStats.h"
#include "app/SessionFakes.h"
#include "storage/History.h"
#include "ui/DictationModelSingleton.h"
#include "ui/QmlModule.h"
#include "ui/screens/stats/StatsScreenModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "QuickWindows.h"

namespace {

using namespace benchwindows;

constexpr int kEntries = 10000;

class StatsHome {
public:
    StatsHome()
        : before_(qgetenv("HOME"))
    {
        qputenv("HOME", dir_.path().toLocal8Bit());
        const QString apps[] = {QStringLiteral("firefox"), QStringLiteral("thunderbird"),
            QStringLiteral("org.gnome.TextEditor"), QStringLiteral("code"), QStringLiteral("slack"),
            QStringLiteral("discord"), QStringLiteral("libreoffice"), QStringLiteral("gimp"), QStringLiteral("kate")};
        QList<HistoryEntry> entries;
        const double now = double(QDateTime::currentMSecsSinceEpoch());
        for (int i = 0; i < kEntries; ++i)
            entries.append({QStringLiteral("bench-%1").arg(i), now - i * 3777000.0, QStringLiteral("raw words %1").arg(i),
                QStringLiteral("Cleaned words of dictation %1.").arg(i), 5 + i % 40, 2000.0 + (i % 17) * 500,
                300.0 + (i % 7) * 90, i % 3 ? 1800.0 : 0, apps[i % 9]});
        History::save(entries);
    }
    ~StatsHome() { qputenv("HOME", before_); }

private:
    QByteArray before_;
    QTemporaryDir dir_ {QDir::tempPath() + QStringLiteral("/vocelle-bench-stats-XXXXXX")};
};

std::unique_ptr<DictationModel> sessionOver(FakeSession& fakes)
{
    DictationServices services = fakes.services();
    services.stats = std::make_shared<HistoryStats>();
    return std::make_unique<DictationModel>(std::move(services));
}

void StatsScreenFigures(benchmark::State& state)
{
    if (!guiApplication()) {
        state.SkipWithError("another benchmark made a non-GUI application object");
        return;
    }
    StatsHome home;
    FakeSession fakes;
    auto model = sessionOver(fakes);
    StatsScreenModel screen;
    screen.setModel(model.get());
    if (model->history().size() != kEntries) {
        state.SkipWithError("the history did not load whole");
        return;
    }
    for (auto _ : state)
        screen.setClock([] { return QDateTime::currentDateTime(); }); // every figure again
    state.counters["entries"] = double(model->history().size());
}
BENCHMARK(StatsScreenFigures)->Unit(benchmark::kMillisecond);

void StatsScreenOpen(benchmark::State& state)
{
    if (!guiApplication()) {
        state.SkipWithError("another benchmark made a non-GUI application object");
        return;
    }
    StatsHome home;
    FakeSession fakes;
    auto model = sessionOver(fakes);
    DictationModelSingleton::provide(model.get());
    {
        QQmlApplicationEngine engine;
        QQuickWindow* window = loadMainWindow(engine, 0);
        if (!window) {
            state.SkipWithError("the main window did not load");
            DictationModelSingleton::provide(nullptr);
            return;
        }
        window->show();
        nextFrame(window);
        bool opened = true;
        for (auto _ : state) {
            window->setProperty("tab", 2);
            nextFrame(window);
            state.PauseTiming();
            opened = opened && findItem(window->contentItem(), QStringLiteral("tiles")) != nullptr;
            window->setProperty("tab", 0);
            nextFrame(window);
            state.ResumeTiming();
        }
        if (!opened)
            state.SkipWithError("the statistics screen did not open");
        state.counters["entries"] = double(model->history().size());
        window->close();
    }
    DictationModelSingleton::provide(nullptr);
}
BENCHMARK(StatsScreenOpen)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
