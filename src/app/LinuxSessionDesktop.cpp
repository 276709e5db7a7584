#include "app/LinuxSessionDesktop.h"

#include "app/CueSound.h"
#include "audio/AudioDevices.h"
#include "platform/Clipboard.h"
#include "platform/Desktop.h"
#include "platform/DesktopSession.h"
#include "platform/KeyEvents.h"
#include "platform/WindowSystem.h"
#include "platform/X11ActivationWatcher.h"
#include "platform/X11Connection.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandWindowSystem.h"


#include <QDBusConnection>
#include <X11/Xlib.h>

std::optional<RunningApp> LinuxSessionDesktop::frontmostApp()
{
    return Desktop::windowSystem().frontmostApp();
}

LinuxSessionDesktop::LinuxSessionDesktop() = default;
LinuxSessionDesktop::~LinuxSessionDesktop() = default;

bool LinuxSessionDesktop::activate(const RunningApp& app)
{
    return Desktop::windowSystem().activate(app);
}

void LinuxSessionDesktop::watchActivations(std::function<void(const RunningApp&)> onActivated)
{
    if (DesktopSession::current().kind == DesktopSession::Kind::Wayland) {
        waylandActivations_ = std::make_unique<WaylandActivationWatcher>(WaylandConnection::shared(),
                                                                         std::move(onActivated));
        return;
    }
    activations_ = std::make_unique<X11ActivationWatcher>(std::move(onActivated));
}

bool LinuxSessionDesktop::copy(const QString& text)
{
    return Desktop::copyText(text);
}

bool LinuxSessionDesktop::sessionBus()
{
    return QDBusConnection::sessionBus().isConnected();
}

quint64 LinuxSessionDesktop::heldModifierFlags()
{
    // Wayland tells no client about keys held for another.
    if (DesktopSession::current().kind == DesktopSession::Kind::Wayland)
        return 0;
    Display* display = X11Connection::display();
    if (!display)
        return 0;
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rx, &ry, &wx, &wy, &mask))
        return 0;
    quint64 flags = 0;
    if (mask & ShiftMask)
        flags |= shiftFlag;
    if (mask & Mod1Mask)
        flags |= optionFlag;
    return flags;
}

void LinuxSessionDesktop::pressReturn()
{
    KeyEvents& keys = Desktop::keyEvents();
    if (!keys.available())
        return;
    keys.releaseHeldModifiers();
    keys.post(KeyEvents::Key::Return, true);
    keys.post(KeyEvents::Key::Return, false);
    keys.flush();
}

std::optional<double> LinuxSessionDesktop::playCue(const QString& name, double volume)
{
    const auto pcm = CueSound::pcm(name, volume);
    if (!pcm || !CueSound::play(name, volume))
        return std::nullopt;
    return CueSound::seconds(*pcm);
}

std::optional<MediaControl::DuckedVolume> LinuxSessionDesktop::duckVolume(float fraction)
{
    return MediaControl::duckVolume(fraction);
}

void LinuxSessionDesktop::restoreVolume(const MediaControl::DuckedVolume& ducked)
{
    AudioDevices::setOutputVolume(ducked.device, ducked.volume);
}

void LinuxSessionDesktop::pauseOthersAsync(std::function<void(MediaControl::QuietState)> completion)
{
    MediaControl::pauseOthersAsync(std::move(completion));
}

void LinuxSessionDesktop::resumeOthersAsync(MediaControl::QuietState state)
{
    MediaControl::resumeOthersAsync(std::move(state));
}

void LinuxSessionDesktop::resumeOthersNow()
{
    // Bounded: an audio server that does not answer keeps nothing waiting.
    MediaControl::resumeAllNow(3000);
}

void LinuxSessionDesktop::undoLeftoverQuieting() { MediaControl::undoLeftoverQuieting(); }
