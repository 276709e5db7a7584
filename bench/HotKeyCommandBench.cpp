// A desktop binding's `vocelle --hotkey toggle`, from the start of its
// process to the running instance's handling of the key (a shortcut service
// of this process on the session bus stands for the running Vocelle):
//   HotKeyCommand/application:0  the program users start (build/vocelle),
//                                which hands the key over by itself
//   HotKeyCommand/application:1  the application itself (build/app/vocelle),
//                                which the launcher falls back to
// The key must be handled within 30 ms of the binding at idle; the counter
// command_cpu_ms is the command process's own processor time.
//
//   scripts/with-desktop build/bench/vocelle_bench --benchmark_filter=HotKeyCommand
#include "platform/CommandHotKeyService.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <chrono>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

void HotKeyCommand(benchmark::State& state)
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "vocelle_bench";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv); // kept: other benchmarks may use it
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        state.SkipWithError("no session bus: run under scripts/with-desktop");
        return;
    }
    if (bus.interface()->isServiceRegistered(CommandHotKeyService::busName())) {
        state.SkipWithError("a running Vocelle holds the name");
        return;
    }
    const QString launcher = QStringLiteral(VOCELLE_APP_PATH);
    const QByteArray program = (state.range(0) == 0
            ? launcher
            : QFileInfo(launcher).absolutePath() + QStringLiteral("/app/vocelle"))
                                   .toLocal8Bit();
    CommandHotKeyService service;
    if (!service.publish()) {
        state.SkipWithError("the bus name cannot be had");
        return;
    }
    std::chrono::steady_clock::time_point handled;
    int presses = 0;
    service.registerKey(CommandHotKeyService::dictationId, 49, 768, [&](HotKeyService::Event event) {
        if (event == HotKeyService::Event::Pressed) {
            handled = std::chrono::steady_clock::now();
            ++presses;
        }
    });
    char hotkey[] = "--hotkey";
    char toggle[] = "toggle";
    char* argv[] = {const_cast<char*>(program.constData()), hotkey, toggle, nullptr};
    double cpuMs = 0; // the command's own processor time, which load does not stretch
    for (auto _ : state) {
        const int before = presses;
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, program.constData(), nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("the program could not be started");
            return;
        }
        QElapsedTimer limit;
        limit.start();
        while (presses == before && limit.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        int status = 0;
        struct rusage usage {};
        while (::wait4(pid, &status, WNOHANG, &usage) == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        cpuMs += (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
            + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        if (presses == before || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the key did not arrive");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(handled - start).count());
    }
    state.counters["command_cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(HotKeyCommand)->ArgName("application")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
