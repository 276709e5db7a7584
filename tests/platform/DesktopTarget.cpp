#include "platform/DesktopTarget.h"

#include "fakes/AtspiTree.h"
#include "platform/X11Connection.h"
#include "platform/X11WindowSystem.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <optional>

namespace {

// Whether a window of the process says on the accessibility bus that it is
// active (the program has seen its focus-in); nothing when the process is
// not on the bus.
std::optional<bool> activeOnBus(qint64 pid)
{
    if (atspi_init() > 1)
        return std::nullopt;
    AtspiAccessible* app = AtspiTree::appOf(pid);
    if (!app)
        return std::nullopt;
    atspi_accessible_clear_cache(app);
    bool active = false;
    const gint n = atspi_accessible_get_child_count(app, nullptr);
    for (gint i = 0; i < n && !active; ++i) {
        AtspiAccessible* window = atspi_accessible_get_child_at_index(app, i, nullptr);
        if (!window)
            continue;
        AtspiStateSet* states = atspi_accessible_get_state_set(window);
        active = states && atspi_state_set_contains(states, ATSPI_STATE_ACTIVE);
        if (states)
            g_object_unref(states);
        g_object_unref(window);
    }
    g_object_unref(app);
    return active;
}

unsigned long windowCardinal(Display* dpy, Window w, const char* name, Atom type)
{
    const Atom prop = XInternAtom(dpy, name, False);
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    unsigned long out = 0;
    if (XGetWindowProperty(dpy, w, prop, 0, 1, False, type, &actual, &format, &count, &after, &data) == Success
        && data) {
        if (count == 1 && format == 32)
            out = *reinterpret_cast<unsigned long*>(data);
        XFree(data);
    }
    return out;
}

// A viewable window with WM_CLASS owned by the process, searched a few
// levels down from the root (window managers put clients into frames).
Window viewableWindowOf(Display* dpy, Window w, qint64 pid, int depth)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &children, &n))
        return None;
    Window found = None;
    for (unsigned int i = 0; i < n && found == None; ++i) {
        const Window c = children[i];
        XWindowAttributes attrs {};
        if (!XGetWindowAttributes(dpy, c, &attrs) || attrs.map_state != IsViewable)
            continue;
        XClassHint hint {};
        if (qint64(windowCardinal(dpy, c, "_NET_WM_PID", XA_CARDINAL)) == pid && XGetClassHint(dpy, c, &hint)) {
            XFree(hint.res_name);
            XFree(hint.res_class);
            found = c;
        } else if (depth > 0) {
            found = viewableWindowOf(dpy, c, pid, depth - 1);
        }
    }
    if (children)
        XFree(children);
    return found;
}

} // namespace

bool spinUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void spinFor(int ms)
{
    spinUntil([] { return false; }, ms);
}

void stopProcess(QProcess& process, int graceMs)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(graceMs)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

DesktopTarget::~DesktopTarget()
{
    if (m_process.state() != QProcess::NotRunning) {
        // Chromium stops its helper processes (which write into the profile
        // folder removed next) only when asked politely.
        if (m_dir)
            m_process.terminate();
        if (!m_dir || !m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    // Helpers that outlive the browser for a moment still write there.
    if (m_dir)
        spinUntil([this] { return QDir(m_dir->path()).removeRecursively(); }, 5000);
}

void DesktopTarget::readConsole()
{
    // Chromium's log: [...:INFO:CONSOLE(12)] "text [\"abc\"]", source: file:///... (12)
    m_errors += m_process.readAllStandardError();
    int nl;
    while ((nl = m_errors.indexOf('\n')) >= 0) {
        const QByteArray line = m_errors.left(nl);
        m_errors.remove(0, nl + 1);
        const int at = line.indexOf("] \"text ");
        const int end = line.lastIndexOf("\", source: ");
        if (line.contains(":CONSOLE") && at >= 0 && end > at) {
            m_text = QJsonDocument::fromJson(line.mid(at + 8, end - at - 8)).array().at(0).toString();
            m_reported = true;
        } else if (line.startsWith("clipboard-image ")) {
            m_clipboardImage = QString::fromLatin1(line.mid(16));
        } else if (line.startsWith("clipboard ")) {
            const QJsonArray seen = QJsonDocument::fromJson(line.mid(10)).array();
            m_clipboard = seen.at(0).toString();
            m_clipboardPng = QByteArray::fromBase64(seen.at(1).toString().toLatin1());
        } else if (line.startsWith("sent ")) {
            m_sent.append(QJsonDocument::fromJson(line.mid(5)).array().at(0).toString());
        }
    }
}

bool DesktopTarget::waitForWindowOf(qint64 pid, int ms)
{
    Display* dpy = X11Connection::display();
    return spinUntil([&] {
        m_window = viewableWindowOf(dpy, DefaultRootWindow(dpy), pid, 2);
        return m_window != 0;
    }, ms);
}

bool DesktopTarget::startGtk(const QStringList& args)
{
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { readLines(); });
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/bin/python3"), QStringList {QStringLiteral(VOCELLE_GTK_TARGET_PATH)} + args);
    if (!m_process.waitForStarted(5000))
        return false;
    return spinUntil([this] { return m_window != 0; }, 15000);
}

bool DesktopTarget::startChromium(const QString& html, bool accessible)
{
    m_dir = std::make_unique<QTemporaryDir>();
    QFile page(m_dir->filePath(QStringLiteral("page.html")));
    if (!page.open(QIODevice::WriteOnly))
        return false;
    page.write(html.toUtf8());
    page.close();
    QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] { readConsole(); });
    QStringList args {QStringLiteral("--user-data-dir=") + m_dir->filePath(QStringLiteral("profile")),
                      QStringLiteral("--no-first-run"), QStringLiteral("--no-default-browser-check"),
                      QStringLiteral("--disable-gpu"), QStringLiteral("--disable-extensions"),
                      QStringLiteral("--disable-background-networking"), QStringLiteral("--password-store=basic"),
                      QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                      QStringLiteral("--enable-logging=stderr"), QStringLiteral("--v=0"),
                      QStringLiteral("--window-size=640,400"), QStringLiteral("--app=file://") + page.fileName()};
    if (accessible)
        args.prepend(QStringLiteral("--force-renderer-accessibility"));
    // Chromium's sandbox refuses to run as root (CI containers).
    if (geteuid() == 0)
        args.prepend(QStringLiteral("--no-sandbox"));
    // A Wayland client where the compositor is one; no window on the test
    // X server then, and the page's first report tells it is up.
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (wayland)
        args.prepend(QStringLiteral("--ozone-platform=wayland"));
    m_process.start(QStringLiteral("chromium"), args);
    if (!m_process.waitForStarted(5000))
        return false;
    // Up once the page has said what its field holds.
    if (wayland)
        m_window = 1;
    return (wayland || waitForWindowOf(m_process.processId(), desktopPatienceMs))
        && spinUntil([this] { return m_reported; }, desktopPatienceMs);
}

bool DesktopTarget::startXfceTerminal()
{
    // The shell hands every byte it is given straight to a file: a literal
    // control character shows up there as itself.
    m_dir = std::make_unique<QTemporaryDir>();
    const QString file = m_dir->filePath(QStringLiteral("typed"));
    QFile::remove(file);
    m_process.start(QStringLiteral("xfce4-terminal"),
                    {QStringLiteral("--disable-server"), QStringLiteral("--geometry=80x10"),
                     QStringLiteral("-x"), QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("stty raw -echo; touch '%1'; exec cat > '%1'").arg(file)});
    if (!m_process.waitForStarted(5000))
        return false;
    m_textFile = file;
    if (!spinUntil([&] { return QFile::exists(file); }, 15000))
        return false;
    // A Wayland client has no window on the test X server: 1 stands for it.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        m_window = 1;
        return true;
    }
    return waitForWindowOf(m_process.processId(), 10000);
}

bool DesktopTarget::startFoot()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString file = m_dir->filePath(QStringLiteral("typed"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir->path()); // no user configuration
    m_process.setProcessEnvironment(env);
    m_process.start(QStringLiteral("foot"),
                    {QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("stty raw -echo; touch '%1'; exec cat > '%1'").arg(file)});
    if (!m_process.waitForStarted(5000))
        return false;
    m_textFile = file;
    m_window = 1; // no window on the test X server
    return spinUntil([&] { return QFile::exists(file); }, 15000);
}

void DesktopTarget::readLines()
{
    m_buffer += m_process.readAllStandardOutput();
    int nl;
    while ((nl = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(nl);
        m_buffer.remove(0, nl + 1);
        if (line.startsWith("ready "))
            m_window = line.mid(6).toULongLong();
        else if (line.startsWith("text ")) {
            m_text = QJsonDocument::fromJson(line.mid(5)).array().at(0).toString();
            m_reported = true;
        } else if (line.startsWith("clipboard-image ")) {
            m_clipboardImage = QString::fromLatin1(line.mid(16));
        } else if (line.startsWith("clipboard ")) {
            const QJsonArray seen = QJsonDocument::fromJson(line.mid(10)).array();
            m_clipboard = seen.at(0).toString();
            m_clipboardPng = QByteArray::fromBase64(seen.at(1).toString().toLatin1());
        } else if (line.startsWith("sent ")) {
            m_sent.append(QJsonDocument::fromJson(line.mid(5)).array().at(0).toString());
        } else if (line.startsWith("key ")) {
            m_keys.append(QString::fromUtf8(line.mid(4)));
        } else if (line == "busy") {
            m_wentBusy = true;
        }
    }
}

bool DesktopTarget::startTextField(const QStringList& args)
{
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { readLines(); });
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(VOCELLE_TEXT_TARGET_PATH), args);
    if (!m_process.waitForStarted(5000))
        return false;
    return spinUntil([this] { return m_window != 0; }, 10000);
}

bool DesktopTarget::startXterm(const QStringList& options)
{
    // The shell hands every byte it is given straight to a file.
    m_dir = std::make_unique<QTemporaryDir>();
    const QString typed = m_dir->filePath(QStringLiteral("typed"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel); // why it could not start
    m_process.start(QStringLiteral("xterm"),
                    options + QStringList {QStringLiteral("-u8"), QStringLiteral("-e"), QStringLiteral("sh"),
                                           QStringLiteral("-c"),
                                           QStringLiteral("stty raw -echo; touch '%1'; exec cat > '%1'").arg(typed)});
    if (!m_process.waitForStarted(5000))
        return false;
    if (!spinUntil([&] { return QFile::exists(typed); }, 10000))
        return false;
    m_textFile = typed;
    // Under a Wayland compositor xterm is a client of its X server, which
    // is not the test's: 1 stands for the window.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        m_window = 1;
        return true;
    }
    return waitForWindowOf(m_process.processId(), 10000);
}

bool DesktopTarget::startProgram(const QString& program, const QStringList& args)
{
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.start(program, args);
    if (!m_process.waitForStarted(5000))
        return false;
    return waitForWindowOf(m_process.processId(), 15000);
}

bool DesktopTarget::startEmacs(bool shell)
{
    // After every change the buffer is written to a file; the empty buffer
    // once, when it is ready to take keys.
    m_dir = std::make_unique<QTemporaryDir>();
    const QString file = m_dir->filePath(QStringLiteral("buffer"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_dir->path());
    env.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("x11")); // Debian's Emacs is an X program
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString setup = QStringLiteral(
        "(progn (setq inhibit-startup-screen t) %2 (switch-to-buffer \"dictation\")"
        " (add-hook 'after-change-functions"
        " (lambda (&rest _) (write-region nil nil \"%1\" nil 'silent)) nil t)"
        " (write-region nil nil \"%1\" nil 'silent))")
                              .arg(file, shell ? QStringLiteral("(shell)") : QString());
    m_process.start(QStringLiteral("emacs"), {QStringLiteral("-Q"), QStringLiteral("--eval"), setup});
    if (!m_process.waitForStarted(5000))
        return false;
    m_textFile = file;
    if (!spinUntil([&] { return QFile::exists(file); }, desktopPatienceMs))
        return false;
    // Under a Wayland compositor Emacs is a client of its X server, which
    // is not the test's: 1 stands for the window.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        m_window = 1;
        return true;
    }
    return waitForWindowOf(m_process.processId(), desktopPatienceMs);
}

bool DesktopTarget::focusWindowOf(qint64 pid)
{
    Display* dpy = X11Connection::display();
    const Window w = viewableWindowOf(dpy, DefaultRootWindow(dpy), pid, 2);
    if (w == None)
        return false;
    XRaiseWindow(dpy, w);
    XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
    XSync(dpy, False);
    return true;
}

void DesktopTarget::focus(bool nameActive)
{
    Display* dpy = X11Connection::display();
    const Window w = Window(m_window);
    if (WindowManager::present()) {
        X11WindowSystem().activate(app());
        spinUntil([&] {
            return windowCardinal(dpy, DefaultRootWindow(dpy), "_NET_ACTIVE_WINDOW", XA_WINDOW) == w;
        }, desktopPatienceMs);
    } else {
        XRaiseWindow(dpy, w);
        XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
        if (nameActive) {
            const Atom active = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
            XChangeProperty(dpy, DefaultRootWindow(dpy), active, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&w), 1);
        }
        XSync(dpy, False);
    }
    waitUntilActive();
}

bool DesktopTarget::waitUntilActive(int ms) const
{
    return spinUntil([&] {
        const std::optional<bool> active = activeOnBus(pid());
        return !active || *active;
    }, ms);
}

RunningApp DesktopTarget::app() const
{
    return X11WindowSystem::appOfWindow(m_window).value_or(RunningApp {});
}

QString DesktopTarget::text() const
{
    if (m_textFile.isEmpty())
        return m_text;
    QFile file(m_textFile);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool DesktopTarget::waitForText(const QString& expected, int ms)
{
    return spinUntil([&] { return (m_reported || !m_textFile.isEmpty()) && text() == expected; }, ms);
}

WindowManager::WindowManager()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    m_running = m_process.waitForStarted(5000) && spinUntil(&WindowManager::present, 10000);
}

WindowManager::~WindowManager()
{
    stopProcess(m_process, 3000);
    spinUntil([] { return !present(); }, 3000);
}

bool WindowManager::present()
{
    Display* dpy = X11Connection::display();
    if (!dpy)
        return false;
    const Window check = windowCardinal(dpy, DefaultRootWindow(dpy), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    return check != None && windowCardinal(dpy, check, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW) == check;
}

bool havePrograms(const QStringList& names, QString* missing)
{
    for (const QString& name : names) {
        if (QStandardPaths::findExecutable(name).isEmpty()) {
            if (missing)
                *missing = name;
            return false;
        }
    }
    return true;
}

std::optional<QList<Clipboard::Item>> snapshotWatchingTheLoop(Clipboard& board, bool* loopTurned)
{
    bool turned = false;
    QTimer::singleShot(0, [&turned] { turned = true; });
    const auto read = [&]() -> QCoro::Task<std::optional<QList<Clipboard::Item>>> {
        auto snapshot = board.snapshot(); // named: GCC 12 and co_await temporaries
        std::optional<QList<Clipboard::Item>> items;
        items = co_await std::move(snapshot);
        *loopTurned = turned;
        co_return items;
    };
    return QCoro::waitFor(read());
}
