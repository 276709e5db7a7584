// The list screens with a large store, on the main thread:
//   HistoryModelReset        the session's history read from its file and the
//                            History screen's rows rebuilt, 10,000 dictations
//                            (what a delete costs before the list redraws);
//   HistoryRowsRebuild       the rows alone rebuilt from the session's list;
//   HistoryScreenScroll      the History screen shown in a window, scrolled
//                            by a screenful and drawn, per step;
//   ListScreenOpen/N         tab N (1 History, 3 Dictionary, 4 Snippets)
//                            opened in the main window and drawn; create_ms
//                            and draw_ms split the main thread's CPU time
//                            between making the screen and its first frame;
//   DictionaryOpen/words:N   the Dictionary opened with N words of the
//                            user's, main-thread CPU time (create_ms and
//                            draw_ms as above);
//   DictionaryFilterChange   one keystroke in the Dictionary search over
//                            10,000 words;
//   SnippetsFilterChange     the same in the Snippets search over 10,000
//                            snippets;
//   HistoryDelete/shown:N    one entry deleted from the History screen's
//                            model, 10,000 dictations; with shown:1 the
//                            screen is in the main window and the next frame
//                            drawn. Main-thread CPU time: the click, then
//                            the writer's answer once it has reached the
//                            disk (waiting for the disk, for the frame timer
//                            or for other programs is not counted; wall_ms
//                            has it all);
//   HistoryClear/shown:N     the same for clearing all 10,000.
// click_ms and answer_ms split the time between the two; worst_event_ms is
// the longest single stretch the main thread was busy.
// One frame at 60 Hz is 16.7 ms.
#include "app/DictationModel.h"
#include "app/SessionFakes.h"
#include "storage/History.h"
#include "text/Snippets.h"
#include "ui/DictationModelSingleton.h"
#include "ui/screens/dictionary/DictionaryScreenModel.h"
#include "ui/screens/history/HistoryScreenModel.h"
#include "ui/QmlModule.h"
#include "ui/screens/snippets/SnippetsScreenModel.h"
#include "vocabulary/Vocabulary.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>

#include "OwnHome.h"
#include "QuickWindows.h"

namespace {

using namespace benchwindows;

constexpr int kItems = 10000;

// CPU time of the calling thread: what it was busy with, not what it waited
// for (the next frame's timer, the disk) or lost to other programs.
double threadCpuNs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
}

// Deletes the screen the window has just left, as the application's event
// loop does on its next turn; without a running loop the screens would pile
// up, hidden, and go on with their work in the frames timed later.
void leaveScreen()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void writeHistory()
{
    QList<HistoryEntry> entries;
    const double now = double(QDateTime::currentMSecsSinceEpoch());
    for (int i = 0; i < kItems; ++i)
        entries.append({QStringLiteral("bench-%1").arg(i), now - i * 1800000.0, QStringLiteral("raw words %1").arg(i),
                        QStringLiteral("Cleaned words of dictation %1, long enough to wrap a little.").arg(i), 9, 2000,
                        400, 1800, QStringLiteral("app")});
    History::save(entries);
}

void HistoryModelReset(benchmark::State& state)
{
    if (!guiApplication()) {
        state.SkipWithError("another benchmark made a non-GUI application object");
        return;
    }
    OwnHome home("lists");
    writeHistory();
    FakeSession session;
    DictationModel model(session.services());
    HistoryScreenModel screen;
    screen.setSession(&model);
    if (screen.rowCount() != model.history().size()) {
        state.SkipWithError("the rows do not match the history");
        return;
    }
    for (auto _ : state)
        model.reloadHistory(); // the store read, then the rows rebuilt
    state.counters["entries"] = double(screen.rowCount());
}
BENCHMARK(HistoryModelReset)->Unit(benchmark::kMillisecond);

// The rows alone, from the history the session already holds.
void HistoryRowsRebuild(benchmark::State& state)
{
    if (!guiApplication()) {
        state.SkipWithError("another benchmark made a non-GUI application object");
        return;
    }
    OwnHome home("lists");
    writeHistory();
    FakeSession session;
    DictationModel model(session.services());
    HistoryScreenModel screen;
    screen.setSession(&model);
    int day = 0;
    for (auto _ : state) // another day each time, so every row is regrouped
        screen.setClock([d = day++ % 2] { return QDateTime::currentDateTime().addDays(d); });
    state.counters["entries"] = double(screen.rowCount());
}
BENCHMARK(HistoryRowsRebuild)->Unit(benchmark::kMillisecond);

void HistoryScreenScroll(benchmark::State& state)
{
    if (!guiApplication()) {
        state.SkipWithError("another benchmark made a non-GUI application object");
        return;
    }
    OwnHome home("lists");
    writeHistory();
    FakeSession session;
    DictationModel model(session.services());
    DictationModelSingleton::provide(&model);
    {
        QQmlApplicationEngine engine;
        QQuickWindow* window = loadMainWindow(engine, 1);
        QQuickItem* list = window ? findItem(window->contentItem(), QStringLiteral("historyList")) : nullptr;
        if (!list) {
            state.SkipWithError("the History screen did not load");
            DictationModelSingleton::provide(nullptr);
            return;
        }
        nextFrame(window);
        for (auto _ : state) {
            const double y = list->property("contentY").toDouble() + window->height();
            const double end = list->property("contentHeight").toDouble() - window->height();
            list->setProperty("contentY", y > end ? 0.0 : y);
            nextFrame(window);
        }
        state.SetLabel("one screenful per step");
        window->close();
    }
    DictationModelSingleton::provide(nullptr);
}
BENCHMARK(HistoryScreenScroll)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Opening one list screen in the main window (created, laid out, drawn),
// with 10,000 dictations in the history and the packs and words as above.
void ListScreenOpen(benchmark::State& state)
{
    if (!guiApplication()) {
        state.SkipWithError("another benchmark made a non-GUI application object");
        return;
    }
    OwnHome home("lists");
    writeHistory();
    FakeSession session;
    DictationModel model(session.services());
    DictationModelSingleton::provide(&model);
    {
        QQmlApplicationEngine engine;
        QQuickWindow* window = loadMainWindow(engine, 2);
        if (!window) {
            state.SkipWithError("the main window did not load");
            DictationModelSingleton::provide(nullptr);
            return;
        }
        nextFrame(window);
        const int tab = int(state.range(0));
        double create = 0;
        double draw = 0;
        for (auto _ : state) {
            double cpu = threadCpuNs();
            window->setProperty("tab", tab);
            create += threadCpuNs() - cpu;
            cpu = threadCpuNs();
            nextFrame(window);
            draw += threadCpuNs() - cpu;
            state.PauseTiming();
            window->setProperty("tab", 2);
            leaveScreen();
            nextFrame(window);
            state.ResumeTiming();
        }
        const double n = std::max(1.0, double(state.iterations()));
        state.counters["create_ms"] = create / n / 1e6;
        state.counters["draw_ms"] = draw / n / 1e6;
        window->close();
    }
    DictationModelSingleton::provide(nullptr);
}
BENCHMARK(ListScreenOpen)->Arg(1)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The Dictionary opened with N words of the user's (a third of them learned
// automatically): the screen made and its first frame drawn. Main-thread CPU
// time; rows below the first screenful are made over the following frames.
void DictionaryOpen(benchmark::State& state)
{
    if (!guiApplication()) {
        state.SkipWithError("another benchmark made a non-GUI application object");
        return;
    }
    OwnHome home("lists");
    QList<VocabTerm> terms;
    for (int i = 0; i < int(state.range(0)); ++i)
        terms.append({QStringLiteral("Term%1").arg(i), {QStringLiteral("sounds %1").arg(i)},
                      i % 3 ? QStringLiteral("manual") : QStringLiteral("auto"), 1.7e12, i % 5});
    Vocabulary::save(terms);
    FakeSession session;
    DictationModel model(session.services());
    DictationModelSingleton::provide(&model);
    {
        QQmlApplicationEngine engine;
        QQuickWindow* window = loadMainWindow(engine, 11);
        if (!window) {
            state.SkipWithError("the main window did not load");
            DictationModelSingleton::provide(nullptr);
            return;
        }
        nextFrame(window);
        double create = 0;
        double draw = 0;
        for (auto _ : state) {
            const double cpu = threadCpuNs();
            window->setProperty("tab", 3);
            const double made = threadCpuNs();
            nextFrame(window);
            const double drawn = threadCpuNs();
            create += made - cpu;
            draw += drawn - made;
            state.SetIterationTime((drawn - cpu) / 1e9);
            state.PauseTiming();
            window->setProperty("tab", 11);
            leaveScreen();
            nextFrame(window);
            state.ResumeTiming();
        }
        const double n = std::max(1.0, double(state.iterations()));
        state.counters["create_ms"] = create / n / 1e6;
        state.counters["draw_ms"] = draw / n / 1e6;
        window->close();
    }
    DictationModelSingleton::provide(nullptr);
}
BENCHMARK(DictionaryOpen)->ArgName("words")->Arg(0)->Arg(400)->UseManualTime()->Unit(benchmark::kMillisecond);

void DictionaryFilterChange(benchmark::State& state)
{
    if (!guiApplication()) {
        state.SkipWithError("another benchmark made a non-GUI application object");
        return;
    }
    OwnHome home("lists");
    QList<VocabTerm> terms;
    for (int i = 0; i < kItems; ++i)
        terms.append({QStringLiteral("Term%1").arg(i), {QStringLiteral("sounds %1").arg(i)},
                      i % 3 ? QStringLiteral("manual") : QStringLiteral("auto"), 1.7e12, i % 5});
    Vocabulary::save(terms);
    DictionaryScreenModel screen;
    screen.reload();
    const QStringList queries {QStringLiteral("t"), QStringLiteral("te"), QStringLiteral("term1"),
                               QStringLiteral("sounds 9"), QString()};
    qsizetype i = 0;
    for (auto _ : state)
        screen.setSearch(queries[i++ % queries.size()]);
    state.counters["words"] = kItems;
}
BENCHMARK(DictionaryFilterChange)->Unit(benchmark::kMillisecond);

void SnippetsFilterChange(benchmark::State& state)
{
    if (!guiApplication()) {
        state.SkipWithError("another benchmark made a non-GUI application object");
        return;
    }
    OwnHome home("lists");
    QList<Snippet> list;
    for (int i = 0; i < kItems; ++i)
        list.append({QStringLiteral("cue %1").arg(i), QStringLiteral("The text snippet %1 expands to.").arg(i)});
    Snippets::save(list);
    SnippetsScreenModel screen;
    const QStringList queries {QStringLiteral("c"), QStringLiteral("cue 1"), QStringLiteral("expands"), QString()};
    qsizetype i = 0;
    for (auto _ : state)
        screen.setSearch(queries[i++ % queries.size()]);
    state.counters["snippets"] = kItems;
}
BENCHMARK(SnippetsFilterChange)->Unit(benchmark::kMillisecond);

// Waits, untimed, until the history file holds every change asked for.
void settleHistory()
{
    History::flush();
}

// One main-thread action on the History screen (`act`), timed with what it
// sets off: the frame drawn when the screen is shown, and the answer the
// session gets once the file is written.
template<typename Act, typename Refill>
void historyAction(benchmark::State& state, Act act, Refill refill)
{
    if (!guiApplication()) {
        state.SkipWithError("another benchmark made a non-GUI application object");
        return;
    }
    const bool shown = state.range(0) != 0;
    OwnHome home("lists");
    writeHistory();
    FakeSession session;
    DictationModel model(session.services());
    DictationModelSingleton::provide(&model);
    {
        QQmlApplicationEngine engine;
        QQuickWindow* window = nullptr;
        HistoryScreenModel own;
        HistoryScreenModel* screen = &own;
        if (shown) {
            window = loadMainWindow(engine, 1);
            screen = window ? window->findChild<HistoryScreenModel*>() : nullptr;
            if (!screen) {
                state.SkipWithError("the History screen did not load");
                DictationModelSingleton::provide(nullptr);
                return;
            }
            nextFrame(window);
        } else {
            own.setSession(&model);
        }
        double worst = 0;
        double clicks = 0;
        double answers = 0;
        double wall = 0;
        QElapsedTimer t;
        for (auto _ : state) {
            t.start();
            double cpu = threadCpuNs();
            act(*screen);
            if (window)
                nextFrame(window);
            const double busy = threadCpuNs() - cpu;
            wall += double(t.nsecsElapsed());
            settleHistory();
            t.start();
            cpu = threadCpuNs();
            // The answer, and a frame if it changed anything on screen.
            if (window) {
                QEventLoop idle;
                QTimer::singleShot(40, &idle, &QEventLoop::quit);
                idle.exec();
            } else {
                QCoreApplication::processEvents();
            }
            const double answer = threadCpuNs() - cpu;
            wall += double(t.nsecsElapsed());
            worst = std::max({worst, busy, answer});
            clicks += busy;
            answers += answer;
            state.SetIterationTime((busy + answer) / 1e9);
            state.PauseTiming();
            refill(model);
            if (window)
                nextFrame(window);
            state.ResumeTiming();
        }
        const double n = std::max(1.0, double(state.iterations()));
        state.counters["click_ms"] = clicks / n / 1e6;
        state.counters["answer_ms"] = answers / n / 1e6;
        state.counters["worst_event_ms"] = worst / 1e6;
        state.counters["wall_ms"] = wall / n / 1e6;
        state.counters["entries_left"] = double(model.history().size());
        if (window)
            window->close();
    }
    DictationModelSingleton::provide(nullptr);
}

void HistoryDelete(benchmark::State& state)
{
    historyAction(state, [](HistoryScreenModel& screen) { screen.remove(0); }, [](DictationModel&) {});
}
BENCHMARK(HistoryDelete)->ArgName("shown")->Arg(0)->Arg(1)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

void HistoryClear(benchmark::State& state)
{
    historyAction(state, [](HistoryScreenModel& screen) { screen.clearHistory(false); },
        [](DictationModel& model) {
            settleHistory();
            writeHistory();
            model.reloadHistory();
        });
}
BENCHMARK(HistoryClear)->ArgName("shown")->Arg(0)->Arg(1)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
