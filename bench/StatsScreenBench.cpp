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
#include "ui/StatsScreenModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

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

bool guiApplication()
{
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
        static int argc = 1;
        static char name[] = "vocelle_bench";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv); // lives for the process
    }
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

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

QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (!item || item->objectName() == name)
        return item;
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

void nextFrame(QQuickWindow* window)
{
    bool swapped = false;
    auto c = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { swapped = true; });
    window->requestUpdate();
    QElapsedTimer t;
    t.start();
    while (!swapped && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QObject::disconnect(c);
}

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
        QmlModule::prepare(engine);
        engine.setInitialProperties({{QStringLiteral("showOnboard"), false}, {QStringLiteral("tab"), 0}});
        engine.load(QmlModule::mainWindow());
        auto* window
            = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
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
