// The status pill on a real X server with openbox and a compositor: it never
// takes the active window from the program the text is for, sits where it
// should, lets clicks through unless it has buttons, and its buttons work.
#include "app/DictationModel.h"
#include "app/SessionFakes.h"
#include "platform/DesktopTarget.h"
#include "platform/DesktopTests.h"
#include "platform/X11Compositor.h"
#include "platform/X11Connection.h"
#include "shell/HUDController.h"
#include "ui/DictationModelSingleton.h"
#include "ui/QmlModule.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QWidget>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

namespace {

// xcompmgr for as long as it lives, unless a compositor already runs.
class Compositor {
public:
    Compositor()
    {
        if (X11Compositor::running())
            return;
        process_.start(QStringLiteral("xcompmgr"), {});
        process_.waitForStarted(5000);
        spinUntil(&X11Compositor::running, 5000);
    }
    ~Compositor()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(3000))
            process_.kill();
    }

private:
    QProcess process_;
};

quint64 activeWindow()
{
    Display* dpy = X11Connection::display();
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    quint64 window = 0;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success && data) {
        if (count == 1)
            window = *reinterpret_cast<unsigned long*>(data);
        XFree(data);
    }
    return window;
}

QRect screenGeometryOf(WId window)
{
    Display* dpy = X11Connection::display();
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    if (!XGetGeometry(dpy, Window(window), &root, &x, &y, &w, &h, &border, &depth))
        return {};
    XTranslateCoordinates(dpy, Window(window), root, 0, 0, &x, &y, &child);
    return QRect(x, y, int(w), int(h));
}

void click(const QPoint& at)
{
    Display* dpy = X11Connection::display();
    XTestFakeMotionEvent(dpy, -1, at.x(), at.y(), CurrentTime);
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, False, 20);
    XFlush(dpy);
}

// A window that counts the clicks that reach it.
class Catcher : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name && item->isVisible())
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Once the window has drawn a frame (its items laid out) and the X server
// has taken every request of ours (an input shape, a restack).
bool drawnAndSynced(QQuickWindow* window)
{
    bool drawn = false;
    QObject watching;
    QObject::connect(window, &QQuickWindow::frameSwapped, &watching, [&] { drawn = true; });
    window->update();
    const bool done = spinUntil([&] { return drawn; }, desktopPatienceMs);
    QGuiApplication::sync();
    return done;
}

} // namespace

TEST(HUDDesktop, FloatsWithoutFocusAndPassesClicksThrough)
{
    REQUIRE_DESKTOP();
    QString missing;
    ASSERT_TRUE(havePrograms({QStringLiteral("openbox"), QStringLiteral("xcompmgr")}, &missing)) << missing.toStdString();
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    Compositor compositor;
    ASSERT_TRUE(X11Compositor::running());

    DesktopTarget target;
    ASSERT_TRUE(target.startTextField());
    target.focus();
    ASSERT_TRUE(spinUntil([&] { return activeWindow() == target.window(); }, desktopPatienceMs));

    clearDataFolder();
    Config::set(QStringLiteral("hudLivePreview"), true);
    FakeSession fakes;
    DictationModel model(fakes.services());
    DictationModelSingleton::provide(&model);
    QQmlEngine engine;
    QmlModule::prepare(engine);
    HUDController hud;
    hud.setPanelFactory([&engine] { return QmlModule::makeHudView(engine); });
    hud.attach(&model);
    ASSERT_TRUE(spinUntil([&] { return hud.panel() != nullptr; }, desktopPatienceMs));
    EXPECT_TRUE(hud.translucent());

    // Shown: the target keeps the active window and the keyboard.
    hud.show();
    QQuickWindow* panel = hud.panel();
    ASSERT_TRUE(spinUntil([&] { return panel->isExposed(); }, desktopPatienceMs));
    spinFor(300);
    EXPECT_EQ(activeWindow(), target.window());
    EXPECT_FALSE(panel->isActive());

    // Centred on the pointer's screen, 96 points above the bottom of its
    // available area, 300 × 88 with the live preview.
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    const QRect placed = screenGeometryOf(panel->winId());
    EXPECT_EQ(placed.size(), QSize(300, 88));
    EXPECT_EQ(placed.x(), available.x() + (available.width() - 300) / 2);
    EXPECT_EQ(placed.bottom() + 1, available.bottom() + 1 - 96);

    // A window under the pill; the status pill lets the click through.
    Catcher catcher;
    catcher.setWindowFlags(Qt::FramelessWindowHint);
    catcher.setGeometry(placed.adjusted(-40, -40, 40, 40));
    catcher.show();
    ASSERT_TRUE(spinUntil([&] { return catcher.windowHandle() && catcher.windowHandle()->isExposed(); },
                          desktopPatienceMs));
    hud.show();
    ASSERT_TRUE(drawnAndSynced(panel));
    click(placed.center());
    ASSERT_TRUE(spinUntil([&] { return catcher.presses == 1; }, desktopPatienceMs));

    // Recording: the pill has buttons and takes the click; Cancel works.
    fakes.hotKeys->press(1);
    drainEvents();
    ASSERT_TRUE(model.isRecording());
    hud.show();
    hud.setClickable(true);
    QQuickItem* cancel = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (cancel = findItem(panel->contentItem(), QStringLiteral("cancelButton"))); },
                          desktopPatienceMs));
    ASSERT_TRUE(drawnAndSynced(panel));
    // Only the pill takes clicks: its clear margin, and the window's corner
    // outside the pill's rounded one, let them through.
    const QRect pill = panel->contentItem()->childItems().first()->property("pill").toRect();
    ASSERT_FALSE(pill.isEmpty());
    const QPoint margin(2, 2);
    const QPoint pillCorner = pill.topLeft() + QPoint(1, 1);
    ASSERT_FALSE(pill.contains(margin));
    click(placed.topLeft() + margin);
    EXPECT_TRUE(spinUntil([&] { return catcher.presses == 2; }, desktopPatienceMs))
        << "the pill's clear margin took a click";
    click(placed.topLeft() + pillCorner);
    EXPECT_TRUE(spinUntil([&] { return catcher.presses == 3; }, desktopPatienceMs))
        << "the pill's rounded corner took a click";
    EXPECT_TRUE(model.isRecording());
    const QPoint button = placed.topLeft() + cancel->mapToScene(QPointF(cancel->width() / 2, cancel->height() / 2)).toPoint();
    const quint64 activeBefore = activeWindow();
    click(button);
    EXPECT_TRUE(spinUntil([&] { return !model.isRecording(); }, desktopPatienceMs));
    EXPECT_EQ(catcher.presses, 3);
    spinFor(100);
    EXPECT_EQ(activeWindow(), activeBefore) << "pressing a pill button moved the active window";

    // Hidden, it is click-through again.
    hud.hide();
    EXPECT_FALSE(hud.clickable());
    EXPECT_TRUE(panel->flags().testFlag(Qt::WindowTransparentForInput));
    DictationModelSingleton::provide(nullptr);
}

TEST(HUDDesktop, OpaqueRoundedPillWithoutCompositor)
{
    REQUIRE_DESKTOP();
    if (X11Compositor::running())
        GTEST_SKIP() << "a compositor runs on this display";
    clearDataFolder();
    Config::set(QStringLiteral("hudLivePreview"), false);
    FakeSession fakes;
    DictationModel model(fakes.services());
    DictationModelSingleton::provide(&model);
    QQmlEngine engine;
    QmlModule::prepare(engine);
    HUDController hud;
    hud.setPanelFactory([&engine] { return QmlModule::makeHudView(engine); });
    hud.attach(&model);
    ASSERT_TRUE(spinUntil([&] { return hud.panel() != nullptr; }, desktopPatienceMs));
    EXPECT_FALSE(hud.translucent());
    hud.show();
    ASSERT_TRUE(spinUntil([&] { return hud.panel()->isExposed(); }, desktopPatienceMs));
    // The window is cut to the status pill: inside its middle, not its corners.
    const QRect pill = hud.panel()->contentItem()->childItems().first()->property("pill").toRect();
    const QRegion shape = hud.panel()->mask();
    ASSERT_FALSE(pill.isEmpty());
    EXPECT_TRUE(shape.contains(pill.center()));
    EXPECT_FALSE(shape.contains(pill.topLeft()));
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    hud.hide();
    DictationModelSingleton::provide(nullptr);
}
