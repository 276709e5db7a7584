// The built application under a real X server: it shows its main window,
// quits cleanly on SIGTERM, and a second copy on the same data folder
// refuses to start.
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <functional>

namespace {

QByteArray textProperty(Display* d, Window w, const char* name, Atom type)
{
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom atom = XInternAtom(d, name, False);
    if (XGetWindowProperty(d, w, atom, 0, 1024, False, type, &actual, &format, &count, &after, &data) != Success)
        return {};
    QByteArray value;
    if (data && format == 8)
        value = QByteArray(reinterpret_cast<const char*>(data), int(count));
    if (data)
        XFree(data);
    return value;
}

long pidOf(Display* d, Window w)
{
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom atom = XInternAtom(d, "_NET_WM_PID", False);
    long pid = 0;
    if (XGetWindowProperty(d, w, atom, 0, 1, False, XA_CARDINAL, &actual, &format, &count, &after, &data) == Success
        && data && format == 32 && count == 1)
        pid = *reinterpret_cast<long*>(data);
    if (data)
        XFree(data);
    return pid;
}

bool viewable(Display* d, Window w)
{
    XWindowAttributes a {};
    return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

// Whether a shown window of the process (or without a process id) in the
// tree under `w` is titled `title`.
bool findTitled(Display* d, Window w, const QByteArray& title, long pid, int depth = 0)
{
    const QByteArray name = textProperty(d, w, "_NET_WM_NAME", XInternAtom(d, "UTF8_STRING", False));
    const QByteArray legacy = textProperty(d, w, "WM_NAME", AnyPropertyType);
    if ((name == title || legacy == title) && (pidOf(d, w) == 0 || pidOf(d, w) == pid) && viewable(d, w))
        return true;
    if (depth > 3)
        return false;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = findTitled(d, children[i], title, pid, depth + 1);
    if (children)
        XFree(children);
    return found;
}

bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (done())
            return true;
        QThread::msleep(100);
    }
    return done();
}

} // namespace

TEST(AppLaunch, ShowsWindowQuitsOnSigtermAndRunsOnce)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X server (DISPLAY is not set)";
    Display* d = XOpenDisplay(nullptr);
    ASSERT_TRUE(d);

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));

    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QStringLiteral(VOCELLE_APP_PATH), {});
    ASSERT_TRUE(app.waitForStarted(10000));
    const long pid = long(app.processId());

    const bool shown = waitFor([&] { return findTitled(d, DefaultRootWindow(d), "Vocelle", pid); }, 30000);
    EXPECT_TRUE(shown) << "no top-level window titled Vocelle";

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(VOCELLE_APP_PATH), {});
    ASSERT_TRUE(second.waitForFinished(20000)) << "a second instance kept running";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(second.exitCode(), 0);
    EXPECT_EQ(app.state(), QProcess::Running);

    ::kill(pid_t(pid), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(20000)) << "SIGTERM did not end the application";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    XCloseDisplay(d);
}
