#include "platform/DesktopTarget.h"

#include "platform/X11Connection.h"
#include "platform/X11WindowSystem.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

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

DesktopTarget::~DesktopTarget()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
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
        else if (line.startsWith("text "))
            m_text = QJsonDocument::fromJson(line.mid(5)).array().at(0).toString();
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

bool DesktopTarget::startXterm()
{
    // xterm tells its child the id of its terminal window.
    static QTemporaryDir dir;
    const QString idFile = dir.filePath(QStringLiteral("xterm-window-%1").arg(QDateTime::currentMSecsSinceEpoch()));
    m_process.start(QStringLiteral("xterm"),
                    {QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("echo $WINDOWID > '%1'; sleep 120").arg(idFile)});
    if (!m_process.waitForStarted(5000))
        return false;
    QFile file(idFile);
    if (!spinUntil([&] { return file.exists() && file.size() > 0; }, 10000))
        return false;
    file.open(QIODevice::ReadOnly);
    Window w = Window(file.readAll().trimmed().toULongLong());
    // Up to the top-level window, which carries WM_CLASS and _NET_WM_PID.
    Display* dpy = X11Connection::display();
    for (;;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(dpy, w, &root, &parent, &children, &n))
            return false;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            break;
        w = parent;
    }
    m_window = w;
    return true;
}

void DesktopTarget::focus()
{
    Display* dpy = X11Connection::display();
    const Window w = Window(m_window);
    XRaiseWindow(dpy, w);
    XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
    const Atom active = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
    XChangeProperty(dpy, DefaultRootWindow(dpy), active, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&w), 1);
    XSync(dpy, False);
    spinFor(300); // the program sees its focus-in and tells the accessibility bus
}

RunningApp DesktopTarget::app() const
{
    return X11WindowSystem::appOfWindow(m_window).value_or(RunningApp {});
}

bool DesktopTarget::waitForText(const QString& expected, int ms)
{
    return spinUntil([&] { return m_text == expected; }, ms);
}
