// The real application at rest, on a real X server with a window manager:
//   IdleApp/<text size %>  starts build/vocelle onboarded, then for 10 s each
//                          counts the process's wakeups (voluntary context
//                          switches summed over its threads) and CPU time
//                          (user + system) with the main window shown,
//                          minimized, and closed to the tray.
// An app that lives in the tray must cost nothing while its window is away:
// targets are fewer than 2 wakeups/s and 0.1 % of a core hidden or
// minimized, fewer than 10 wakeups/s and 1 % of a core shown. The label
// names any figure over its target.
//
//   scripts/with-desktop --window-manager build/bench/vocelle_bench --benchmark_filter=IdleApp
//
// The bench owns the tray selection itself, so the application believes a
// tray host runs and really withdraws its window on close.
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

constexpr int measureSeconds = 10;

struct Usage {
    QHash<QString, qint64> wakeups; // by thread
    double cpuSeconds = 0;
};

// Voluntary context switches of every thread, and the process's CPU time.
Usage usageOf(qint64 pid)
{
    Usage u;
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    const QStringList tasks = QDir(proc + QStringLiteral("/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        QFile status(proc + QStringLiteral("/task/") + task + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                u.wakeups[task] = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
    }
    QFile stat(proc + QStringLiteral("/stat"));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        // Fields after the command name: state is the first, utime the 12th.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            u.cpuSeconds = double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
    }
    return u;
}

struct Rate {
    double wakeupsPerSecond = 0;
    double cpuPercent = 0;
};

// A thread that ends meanwhile takes its count with it: the figure is a
// lower bound by its last few wakeups.
Rate measure(qint64 pid)
{
    const Usage before = usageOf(pid);
    const auto start = std::chrono::steady_clock::now();
    QThread::sleep(measureSeconds);
    const Usage after = usageOf(pid);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    qint64 wakeups = 0;
    for (auto it = after.wakeups.cbegin(); it != after.wakeups.cend(); ++it)
        wakeups += it.value() - before.wakeups.value(it.key(), 0);
    return {double(wakeups) / seconds, 100.0 * (after.cpuSeconds - before.cpuSeconds) / seconds};
}

bool waitFor(const std::function<bool()>& done, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        QThread::msleep(100);
    }
    return done();
}

std::vector<unsigned long> longsOf(Display* dpy, Window w, const char* name, Atom type)
{
    std::vector<unsigned long> out;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, name, False), 0, 4096, False, type, &actual, &format, &count,
                           &after, &data) == Success && data) {
        if (format == 32) {
            const auto* values = reinterpret_cast<unsigned long*>(data);
            out.assign(values, values + count);
        }
        XFree(data);
    }
    return out;
}

bool windowManagerRuns(Display* dpy)
{
    return !longsOf(dpy, DefaultRootWindow(dpy), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty();
}

// The application's main window among the managed ones: its pid, at least
// the main window's minimum width.
Window mainWindowOf(Display* dpy, qint64 pid)
{
    for (unsigned long w : longsOf(dpy, DefaultRootWindow(dpy), "_NET_CLIENT_LIST", XA_WINDOW)) {
        const auto pids = longsOf(dpy, w, "_NET_WM_PID", XA_CARDINAL);
        if (pids.empty() || qint64(pids.front()) != pid)
            continue;
        XWindowAttributes attributes;
        if (XGetWindowAttributes(dpy, w, &attributes) && attributes.width >= 700)
            return w;
    }
    return None;
}

long wmState(Display* dpy, Window w)
{
    const Atom state = XInternAtom(dpy, "WM_STATE", False);
    const auto values = longsOf(dpy, w, "WM_STATE", state);
    return values.empty() ? WithdrawnState : long(values.front());
}

// What closing the window from its title bar sends.
void askToClose(Display* dpy, Window w)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, w, False, NoEventMask, &event);
    XFlush(dpy);
}

// Owns the tray selection for as long as it lives: to the application a
// tray host runs (nothing is ever embedded).
class TrayStandIn {
public:
    explicit TrayStandIn(Display* dpy)
        : dpy_(dpy)
    {
        const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(dpy));
        selection_ = XInternAtom(dpy, name.c_str(), False);
        if (XGetSelectionOwner(dpy, selection_) != None)
            return; // a real host runs
        window_ = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), -10, -10, 1, 1, 0, 0, 0);
        XSetSelectionOwner(dpy, selection_, window_, CurrentTime);
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = DefaultRootWindow(dpy);
        event.xclient.message_type = XInternAtom(dpy, "MANAGER", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = long(selection_);
        event.xclient.data.l[2] = long(window_);
        XSendEvent(dpy, DefaultRootWindow(dpy), False, StructureNotifyMask, &event);
        XSync(dpy, False);
    }
    ~TrayStandIn()
    {
        if (window_ != None)
            XDestroyWindow(dpy_, window_);
        XSync(dpy_, False);
    }

private:
    Display* dpy_;
    Atom selection_ = None;
    Window window_ = None;
};

void IdleApp(benchmark::State& state)
{
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        state.SkipWithError("needs an X server: scripts/with-desktop --window-manager");
        return;
    }
    // Windows come and go while they are looked at: an error means "none".
    const auto previousHandler = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    if (!windowManagerRuns(dpy)) {
        XCloseDisplay(dpy);
        XSetErrorHandler(previousHandler);
        state.SkipWithError("needs a window manager: scripts/with-desktop --window-manager");
        return;
    }
    const double scale = double(state.range(0)) / 100.0;
    for (auto _ : state) {
        TrayStandIn tray(dpy);
        QTemporaryDir home(QDir::tempPath() + QStringLiteral("/vocelle-bench-home-XXXXXX"));
        QDir().mkpath(home.filePath(QStringLiteral(".vocelle")));
        QFile config(home.filePath(QStringLiteral(".vocelle/config.json")));
        if (!config.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the settings file");
            break;
        }
        config.write(QStringLiteral(R"({"onboarded": true, "textScale": %1})").arg(scale).toUtf8());
        config.close();

        // As a user starts it: the desktop's own platform and renderer.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("QT_QUICK_BACKEND"));
        QProcess app;
        app.setProcessEnvironment(env);
        app.setStandardOutputFile(QProcess::nullDevice());
        app.setStandardErrorFile(QProcess::nullDevice());
        app.start(QStringLiteral(VOCELLE_APP_PATH), {});
        if (!app.waitForStarted(10000)) {
            state.SkipWithError("the application did not start");
            break;
        }
        const qint64 pid = app.processId();
        Window main = None;
        if (!waitFor([&] { return (main = mainWindowOf(dpy, pid)) != None && wmState(dpy, main) == NormalState; }, 20000)) {
            state.SkipWithError("the main window did not show");
            app.kill();
            app.waitForFinished(3000);
            break;
        }
        QThread::sleep(3); // start-up work settles

        const Rate shown = measure(pid);

        XIconifyWindow(dpy, main, DefaultScreen(dpy));
        XFlush(dpy);
        const bool iconic = waitFor([&] { return wmState(dpy, main) == IconicState; }, 5000);
        QThread::sleep(1);
        const Rate minimized = measure(pid);

        XMapRaised(dpy, main);
        XFlush(dpy);
        waitFor([&] { return wmState(dpy, main) == NormalState; }, 5000);
        QThread::sleep(1);
        askToClose(dpy, main);
        const bool withdrawn = waitFor([&] { return wmState(dpy, main) == WithdrawnState; }, 5000);
        QThread::sleep(1);
        const Rate hidden = measure(pid);

        app.terminate();
        if (!app.waitForFinished(5000)) {
            app.kill();
            app.waitForFinished(3000);
        }
        if (!iconic || !withdrawn) {
            state.SkipWithError(!iconic ? "the window manager did not minimize the window"
                                        : "closing did not withdraw the window");
            break;
        }

        state.counters["shown_wakeups_per_s"] = shown.wakeupsPerSecond;
        state.counters["shown_cpu_pct"] = shown.cpuPercent;
        state.counters["minimized_wakeups_per_s"] = minimized.wakeupsPerSecond;
        state.counters["minimized_cpu_pct"] = minimized.cpuPercent;
        state.counters["hidden_wakeups_per_s"] = hidden.wakeupsPerSecond;
        state.counters["hidden_cpu_pct"] = hidden.cpuPercent;
        QStringList over;
        if (shown.wakeupsPerSecond >= 10 || shown.cpuPercent >= 1)
            over << QStringLiteral("shown");
        if (minimized.wakeupsPerSecond >= 2 || minimized.cpuPercent >= 0.1)
            over << QStringLiteral("minimized");
        if (hidden.wakeupsPerSecond >= 2 || hidden.cpuPercent >= 0.1)
            over << QStringLiteral("hidden");
        state.SetLabel(over.isEmpty() ? "within targets" : ("over target: " + over.join(QStringLiteral(", "))).toStdString());
    }
    XCloseDisplay(dpy);
    XSetErrorHandler(previousHandler);
}

} // namespace

BENCHMARK(IdleApp)->ArgName("text_size_pct")->Arg(100)->Arg(150)->Iterations(1)->Unit(benchmark::kSecond);
