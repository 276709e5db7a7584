#include "app/DictationServices.h"

#include "app/HotKeyFormat.h"

#include "app/LinuxSessionDesktop.h"
#include "app/PulseRecorder.h"
#include "app/WindowlessAssistant.h"
#include "insertion/DesktopInsertion.h"
#include "llm/ModelCleanupServices.h"
#include "llm/OnDeviceLanguageModel.h"
#include "text/ListShaper.h"
#include "platform/CommandHotKeyService.h"
#include "platform/DesktopSession.h"
#include "platform/Desktop.h"
#include "platform/HotKeysWithCommands.h"
#include "platform/X11HotKeyService.h"
#include "platform/portal/DesktopPortal.h"
#include "platform/portal/PortalHotKeyService.h"
#include "app/ShellStandIn.h"
#include "app/HistoryStats.h"
#include "speech/SpeechModelChooser.h"
#include "storage/Config.h"
#include "vocabulary/PersonalVocabulary.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QElapsedTimer>

namespace {

std::shared_ptr<HotKeyService> standardHotKeys()
{
    // The desktop's own key bindings run `vocelle --hotkey …`, which reaches
    // this service over the bus, on every desktop.
    auto commands = std::make_shared<CommandHotKeyService>();
    commands->publish();
    // On X11 the program grabs the keys itself as well.
    if (DesktopSession::current().kind != DesktopSession::Kind::Wayland)
        return std::make_shared<HotKeysWithCommands>(std::make_shared<X11HotKeyService>(), commands);
    // Wayland lets no client grab keys. Where the desktop portal offers
    // global shortcuts that work (KDE, GNOME 48 on), the desktop holds them
    // for us; elsewhere only the commands reach us.
    const DesktopSession::Info& session = DesktopSession::current();
    const uint portal = DesktopPortal::version(DesktopPortal::globalShortcutsInterface());
    const int shell = portal && DesktopPortal::isGnome(session) ? DesktopPortal::gnomeShellMajor() : 0;
    if (DesktopPortal::useGlobalShortcuts(session, portal, shell)) {
        // The keys shown are those the desktop says it holds.
        HotKeyFormat::setDesktopNames([](qint64 code, qint64 modifiers) {
            PortalHotKeyService* keys = PortalHotKeyService::active();
            return keys ? keys->triggerFor(quint32(code), quint32(modifiers)) : QString();
        });
        return std::make_shared<PortalHotKeyService>(commands);
    }
    // GNOME's custom shortcuts: Shift+Super+Space is GNOME's own "previous
    // input source", so dictation is offered Ctrl+Super+Space there.
    if (DesktopPortal::isGnome(session))
        Config::setDefaultHotKey(49, 4096 | 256);
    return commands;
}

} // namespace

DictationServices DictationServices::standard()
{
    DictationServices s;
    s.monotonicSeconds = [] {
        static QElapsedTimer clock = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return double(clock.nsecsElapsed()) / 1e9;
    };
    s.epochMs = [] { return double(QDateTime::currentMSecsSinceEpoch()); };
    s.sleep = [](int ms) -> QCoro::Task<> {
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(ms)); // named: GCC 12 and co_await temporaries
        co_await pause;
    };
    s.hotKeys = standardHotKeys();
    // A desktop that asks before it takes our keys asks at start, not in
    // the middle of the first dictation.
    if (DesktopSession::current().kind == DesktopSession::Kind::Wayland)
        Desktop::keyEvents();
    s.insertion = std::make_shared<DesktopInsertion>();
    s.desktop = std::make_shared<LinuxSessionDesktop>();
    s.recorder = std::make_unique<PulseRecorder>();
    s.languageModel = std::make_shared<ModelCleanupServices>(std::make_shared<OnDeviceLanguageModel>());
    s.makeEngine = SpeechModelChooser::standard();
    s.vocabulary = std::make_shared<PersonalVocabulary>();
    // Stand-ins until the shell and assistant layers are wired in here.
    s.shell = std::make_shared<ShellStandIn>();
    s.assistant = std::make_shared<WindowlessAssistant>();
    s.stats = std::make_shared<HistoryStats>();
    s.wantsLists = [](const QString& mode, const QString& custom) { return ListShaper::wantsLists(mode, custom); };
    return s;
}
