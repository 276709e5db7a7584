// A table of what an insertion does, target by target and text by text, on
// X11 (under openbox), on sway and on KWin: what the field holds afterwards
// (as the target itself reports it: its own log, the page's console, the
// bytes a terminal's shell was given), what a chat's field sent, and the
// outcome reported, with what the user is shown. Run by hand through
// scripts/insertion-matrix; never part of the test run (DISABLED_).
#include "insertion/Paster.h"
#include "platform/Desktop.h"
#include "platform/DesktopTarget.h"
#include "platform/DesktopTests.h"
#include "platform/KWinSession.h"
#include "platform/PortalSession.h"
#include "platform/SwaySession.h"
#include "platform/WaylandPaste.h"
#include "platform/portal/DesktopPortal.h"
#include "platform/portal/RemoteDesktopKeyEvents.h"

#include <QCoro/QCoroTask>
#include <QRegularExpression>

#include <cstdio>
#include <functional>

namespace {

struct Text {
    const char* name;
    QString text;
};
const Text kTexts[] = {
    // An apostrophe and a spaced hyphen: what a field that rewrites quotes
    // and dashes writes its own way.
    {"one line", QStringLiteral("Hello world, it's a test - really.")},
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

// The insertion's own line of the last paste: its outcome and why.
QString lastInsertionLine;
QtMessageHandler previousHandler = nullptr;
void keepInsertionLines(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QStringLiteral("insertion: "))) {
        lastInsertionLine = message.mid(11);
        return;
    }
    if (type >= QtWarningMsg && previousHandler)
        previousHandler(type, context, message);
}

// What the user is shown: an insertion that went in hides the pill, one
// left on the clipboard is offered with Copy.
QString shownToUser(const Paster::Outcome& out)
{
    return out.how == QLatin1String("clipboard-only") ? QStringLiteral("“Couldn't insert — copy it”")
                                                       : QStringLiteral("inserted");
}

// The reason in the insertion's line, without the numbers.
QString reason()
{
    static const QRegularExpression ms(QStringLiteral(", \\d+ ms"));
    QString line = lastInsertionLine;
    line.remove(ms);
    static const QRegularExpression pid(QStringLiteral(", pid=\\d+"));
    line.remove(pid);
    return line;
}

// One row per target, one cell per text: field afterwards / outcome.
void table(const char* desktop, const QList<Target>& targets,
           const std::function<bool(DesktopTarget&)>& focus,
           const std::function<std::optional<RunningApp>()>& front, const Paster::Services& services)
{
    previousHandler = qInstallMessageHandler(keepInsertionLines);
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
            if (!focus(window)) {
                std::printf(" (never had the focus) |");
                continue;
            }
            spinFor(500);
            lastInsertionLine.clear();
            const Paster::Outcome out = QCoro::waitFor(Paster::paste(t.text, front(), services));
            spinFor(1500); // typed keys, a second copy, a line that runs
            QString shown = QStringLiteral("`%1`").arg(cell(window.text()));
            if (!window.sent().isEmpty())
                shown += QStringLiteral(" SENT `%1`").arg(cell(window.sent().join(QStringLiteral(" / "))));
            std::printf(" %s → %s: %s |", qPrintable(shown), qPrintable(shownToUser(out)), qPrintable(reason()));
            std::fflush(stdout);
        }
        std::printf("\n");
    }
    qInstallMessageHandler(previousHandler);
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
const QStringList kGtkChat {QStringLiteral("--gtk"),         QStringLiteral("3"),
                            QStringLiteral("--widget"),      QStringLiteral("textview"),
                            QStringLiteral("--send-button"), QStringLiteral("--return-sends")};
const QStringList kGtkRewrite {QStringLiteral("--gtk"), QStringLiteral("3"), QStringLiteral("--widget"),
                               QStringLiteral("textview"), QStringLiteral("--rewrite")};

// The rows every desktop has; `terminals` come before xterm.
QList<Target> targets(const QList<Target>& terminals)
{
    QList<Target> rows {
        {"GTK entry", [](DesktopTarget& w) { return w.startGtk(kGtkEntry); }},
        {"GTK text view, Send button, Return sends", [](DesktopTarget& w) { return w.startGtk(kGtkChat); }},
        {"Qt line edit", [](DesktopTarget& w) { return w.startTextField(); }},
        {"Qt chat field (Return sends)", [](DesktopTarget& w) { return w.startTextField({QStringLiteral("--chat")}); }},
        {"GTK text view that rewrites ' and -", [](DesktopTarget& w) { return w.startGtk(kGtkRewrite); }},
        {"Chromium input", [](DesktopTarget& w) { return w.startChromium(page("<input id=f size=60>")); }},
        {"Chromium textarea", [](DesktopTarget& w) { return w.startChromium(page("<textarea id=f></textarea>")); }},
    };
    rows += terminals;
    rows += QList<Target> {
        {"xterm running sh", [](DesktopTarget& w) { return w.startXterm(); }},
        {"xterm as an unknown terminal", [](DesktopTarget& w) {
             return w.startXterm({QStringLiteral("-class"), QStringLiteral("Strange")});
         }},
        {"GTK entry off the accessibility bus", [](DesktopTarget& w) { return offTheBus(w, kGtkEntry); }},
        {"Chromium textarea off the accessibility bus",
         [](DesktopTarget& w) { return w.startChromium(page("<textarea id=f></textarea>"), false); }},
    };
    return rows;
}

const Target kXfceTerminal {"xfce4-terminal", [](DesktopTarget& w) { return w.startXfceTerminal(); }};

} // namespace

TEST(InsertionMatrix, DISABLED_X11)
{
    REQUIRE_DESKTOP();
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    table("X11 (openbox)", targets({kXfceTerminal}),
          [](DesktopTarget& w) {
              w.focus();
              return true;
          },
          [] { return Desktop::windowSystem().frontmostApp(); }, Paster::desktop());
}

TEST(InsertionMatrix, DISABLED_Sway)
{
    REQUIRE_DESKTOP();
    SwaySession sway({}, true);
    QString why;
    ASSERT_TRUE(sway.start(&why)) << why.toStdString();
    ScopedEnvironment environment(sway.clientEnvironment());
    ClipboardReader manager(sway.clientEnvironment());
    WaylandPaste paste(sway.display());
    table("sway 1.7", targets({{"foot", [](DesktopTarget& w) { return w.startFoot(); }}, kXfceTerminal}),
          [&](DesktopTarget& w) { return spinUntil([&] { return sway.focusedPid() == w.pid(); }, desktopPatienceMs); },
          [&] { return paste.windows.frontmostApp(); }, paste.services());
}

// KWin as the app meets it: keys through the portal's remote desktop
// session, the clipboard through data control, the active window's process
// from KWin's script.
TEST(InsertionMatrix, DISABLED_KWin)
{
    REQUIRE_DESKTOP();
    KWinSession kwin(true, true);
    QString why;
    ASSERT_TRUE(kwin.start(&why)) << why.toStdString();
    LauncherEntry entry;
    QList<QPair<QString, QString>> clientEnvironment = kwin.clientEnvironment();
    ASSERT_TRUE(entry.addTo(&clientEnvironment));
    ScopedEnvironment environment(clientEnvironment);
    PortalSession portal;
    ASSERT_TRUE(portal.start(PortalSession::Backend::Kde, clientEnvironment, DesktopPortal::remoteDesktopInterface(), &why))
        << why.toStdString();
    ASSERT_TRUE(portal.authorizeRemoteDesktop({QString(), QStringLiteral(VOCELLE_APP_ID)}, &why)) << why.toStdString();
    ClipboardReader manager(clientEnvironment);
    RemoteDesktopKeyEvents keys {QString()};
    keys.start();
    ASSERT_TRUE(spinUntil([&] { return keys.state() != RemoteDesktopKeyEvents::State::Starting; }, desktopPatienceMs));
    ASSERT_TRUE(keys.available()) << portal.log().toStdString();
    WaylandPaste paste(kwin.display());
    ASSERT_TRUE(paste.windows.followKWin());
    ASSERT_TRUE(paste.clipboard.available());
    table("KWin 5.27 (Wayland)", targets({kXfceTerminal}),
          [&](DesktopTarget& w) {
              return spinUntil([&] {
                  const std::optional<RunningApp> app = paste.windows.frontmostApp();
                  return app && app->pid == w.pid();
              }, desktopPatienceMs);
          },
          [&] { return paste.windows.frontmostApp(); }, paste.services(&keys));
}
