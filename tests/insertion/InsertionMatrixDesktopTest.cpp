// A table of what an insertion does, target by target and text by text, on
// X11 (under openbox) and on sway: what the field holds afterwards, what a
// chat's field sent, and the outcome reported. Run by hand through
// scripts/insertion-matrix; never part of the test run (DISABLED_).
#include "insertion/Paster.h"
#include "platform/AtspiAccessibility.h"
#include "platform/Desktop.h"
#include "platform/DesktopTarget.h"
#include "platform/DesktopTests.h"
#include "platform/SwaySession.h"
#include "platform/wayland/WaylandClipboard.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandKeyEvents.h"
#include "platform/wayland/WaylandWindowSystem.h"

#include <QCoro/QCoroTask>

#include <cstdio>
#include <functional>

namespace {

struct Text {
    const char* name;
    QString text;
};
const Text kTexts[] = {
    {"one line", QStringLiteral("Hello world, this is a test.")},
    {"two lines", QStringLiteral("echo one\necho two")},
    {"é — “ ” ✓", QStringLiteral("Caf\u00e9 \u2014 \u201cquoted\u201d \u2713")},
    {"a tab", QStringLiteral("name\tvalue")},
};

struct Target {
    const char* name;
    std::function<bool(DesktopTarget&)> start;
};

QString cell(QString text)
{
    return text.replace(QLatin1Char('|'), QStringLiteral("\\|"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"))
        .replace(QLatin1Char('\t'), QStringLiteral("\\t"))
        .replace(QLatin1Char('\r'), QStringLiteral("\\r"));
}

// One row per target, one cell per text: field afterwards / outcome.
void table(const char* desktop, const QList<Target>& targets,
           const std::function<void(DesktopTarget&)>& focus,
           const std::function<std::optional<RunningApp>()>& front, const Paster::Services& services)
{
    std::printf("\n### %s\n\n| target |", desktop);
    for (const Text& t : kTexts)
        std::printf(" %s |", t.name);
    std::printf("\n|---|");
    for (qsizetype i = 0; i < qsizetype(std::size(kTexts)); ++i)
        std::printf("---|");
    std::printf("\n");
    for (const Target& target : targets) {
        std::printf("| %s |", target.name);
        for (const Text& t : kTexts) {
            DesktopTarget window;
            if (!target.start(window)) {
                std::printf(" (did not start) |");
                continue;
            }
            focus(window);
            spinFor(500);
            const Paster::Outcome out = QCoro::waitFor(Paster::paste(t.text, front(), services));
            spinFor(1500); // typed keys, a second copy, a line that runs
            QString shown = QStringLiteral("`%1`").arg(cell(window.text()));
            if (!window.sent().isEmpty())
                shown += QStringLiteral(" SENT `%1`").arg(cell(window.sent().join(QStringLiteral(" / "))));
            std::printf(" %s → %s |", qPrintable(shown), qPrintable(Paster::describe(out.result)));
            std::fflush(stdout);
        }
        std::printf("\n");
    }
}

// A page whose one field reports its text.
QString page(const char* field)
{
    return QStringLiteral("<!doctype html><html><body>%1<script>const f = document.getElementById('f');"
                          "const r = () => console.log('text ' + JSON.stringify([f.value]));"
                          "f.addEventListener('input', r); f.focus(); r();</script></body></html>")
        .arg(QLatin1String(field));
}

bool offTheBus(DesktopTarget& window, const QStringList& args)
{
    ScopedEnvironment off({{QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1")}});
    return window.startGtk(args);
}

const QStringList kGtkEntry {QStringLiteral("--gtk"), QStringLiteral("3")};
const QStringList kGtkView {QStringLiteral("--gtk"), QStringLiteral("3"), QStringLiteral("--widget"),
                            QStringLiteral("textview")};

} // namespace

TEST(InsertionMatrix, DISABLED_X11)
{
    REQUIRE_DESKTOP();
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    const QList<Target> targets {
        {"GTK entry", [](DesktopTarget& w) { return w.startGtk(kGtkEntry); }},
        {"GTK text view", [](DesktopTarget& w) { return w.startGtk(kGtkView); }},
        {"Qt line edit", [](DesktopTarget& w) { return w.startTextField(); }},
        {"Qt chat field (Return sends)", [](DesktopTarget& w) { return w.startTextField({QStringLiteral("--chat")}); }},
        {"Chromium input", [](DesktopTarget& w) { return w.startChromium(page("<input id=f size=60>")); }},
        {"Chromium textarea", [](DesktopTarget& w) { return w.startChromium(page("<textarea id=f></textarea>")); }},
        {"xfce4-terminal", [](DesktopTarget& w) { return w.startXfceTerminal(); }},
        {"xterm", [](DesktopTarget& w) { return w.startXterm(); }},
        {"xterm as an unknown terminal", [](DesktopTarget& w) {
             return w.startXterm({QStringLiteral("-class"), QStringLiteral("Strange")});
         }},
        {"GTK entry off the accessibility bus", [](DesktopTarget& w) { return offTheBus(w, kGtkEntry); }},
    };
    table("X11 (openbox)", targets, [](DesktopTarget& w) { w.focus(); },
          [] { return Desktop::windowSystem().frontmostApp(); }, Paster::desktop());
}

TEST(InsertionMatrix, DISABLED_Sway)
{
    REQUIRE_DESKTOP();
    SwaySession sway;
    QString why;
    ASSERT_TRUE(sway.start(&why)) << why.toStdString();
    ScopedEnvironment environment(sway.clientEnvironment());
    ClipboardReader manager(sway.clientEnvironment());
    WaylandConnection connection(sway.display());
    WaylandWindowSystem windows(&connection);
    WaylandKeyEvents keys(&connection);
    WaylandClipboard clipboard(&connection);
    AtspiAccessibility access;
    const Paster::Services services {&windows, &keys, &access, &clipboard, {}};
    const QList<Target> targets {
        {"GTK entry", [](DesktopTarget& w) { return w.startGtk(kGtkEntry); }},
        {"GTK text view", [](DesktopTarget& w) { return w.startGtk(kGtkView); }},
        {"Qt line edit", [](DesktopTarget& w) { return w.startTextField(); }},
        {"Qt chat field (Return sends)", [](DesktopTarget& w) { return w.startTextField({QStringLiteral("--chat")}); }},
        {"foot", [](DesktopTarget& w) { return w.startFoot(); }},
        {"xfce4-terminal", [](DesktopTarget& w) { return w.startXfceTerminal(); }},
        {"GTK entry off the accessibility bus", [](DesktopTarget& w) { return offTheBus(w, kGtkEntry); }},
    };
    table("sway", targets,
          [&](DesktopTarget& w) { spinUntil([&] { return sway.focusedPid() == w.pid(); }, desktopPatienceMs); },
          [&] { return windows.frontmostApp(); }, services);
}
