// A table of what an insertion does, target by target and text by text, on
// X11 (under openbox), on sway and on KWin: what the field holds afterwards
// (as the target itself reports it: its own log, the page's console, the
// bytes a terminal's shell was given), what a chat's field sent, and the
// outcome reported, with what the user is shown; and the same for a line
// and two lines on each keyboard layout a user may have in use (us, Russian
// among us and Russian, Hebrew alone), with what the user's clipboard holds
// two seconds after. Run by hand through scripts/insertion-matrix; never
// part of the test run (DISABLED_).
#include "insertion/Paster.h"
#include "platform/Desktop.h"
#include "platform/DesktopTarget.h"
#include "platform/DesktopTests.h"
#include "platform/KWinPortalPaste.h"
#include "platform/KWinSession.h"
#include "platform/X11Connection.h"
#include "platform/X11SelectionOwner.h"
#include "platform/PortalSession.h"
#include "platform/SwaySession.h"
#include "platform/WaylandPaste.h"
#include "platform/portal/DesktopPortal.h"
#include "platform/portal/RemoteDesktopKeyEvents.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QCryptographicHash>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <X11/XKBlib.h>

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
    text.replace(QLatin1Char('|'), QStringLiteral("\\|"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"))
        .replace(QLatin1Char('\t'), QStringLiteral("\\t"))
        .replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    // Any other control byte as itself, in hex.
    QString out;
    for (const QChar c : std::as_const(text))
        out += c.unicode() < 0x20 || c.unicode() == 0x7f ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0')) : QString(c);
    return out;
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

// The keyboard layouts: the one in use, and the others beside it.
struct Layout {
    const char* name;
    QStringList layouts;
    int current;
};
const Layout kLayouts[] = {
    {"us", {QStringLiteral("us")}, 0},
    {"ru in use among us,ru", {QStringLiteral("us"), QStringLiteral("ru")}, 1},
    {"he (il) alone", {QStringLiteral("il")}, 0},
};

// The rows of the layout tables; `terminal` is the desktop's own.
QList<Target> layoutTargets(const Target& terminal)
{
    return {
        {"GTK entry", [](DesktopTarget& w) { return w.startGtk(kGtkEntry); }},
        {"Qt line edit", [](DesktopTarget& w) { return w.startTextField(); }},
        {"Chromium textarea", [](DesktopTarget& w) { return w.startChromium(page("<textarea id=f></textarea>")); }},
        {"xterm running sh", [](DesktopTarget& w) { return w.startXterm(); }},
        terminal,
        {"Emacs with M-x shell", [](DesktopTarget& w) { return w.startEmacs(true); }},
        {"GTK entry off the accessibility bus", [](DesktopTarget& w) { return offTheBus(w, kGtkEntry); }},
    };
}

const QString kUsersText = QStringLiteral("the user's own copy");

// A small picture, as the user's clipboard may hold one.
QByteArray usersImage()
{
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG");
    return png.data();
}

// How the user's copy is put on the clipboard and read back.
struct UsersClipboard {
    // Puts it there (from another program); returns what keeps it there.
    std::function<std::shared_ptr<void>()> copy;
    // What the clipboard holds now, as a cell.
    std::function<QString()> read;
};

// What a clipboard's content is, against the user's copy.
QString clipboardCell(const std::optional<QString>& text, const std::optional<QByteArray>& image)
{
    QString out = !text ? QStringLiteral("nothing") : *text == kUsersText ? QStringLiteral("user's text") : QStringLiteral("`%1`").arg(cell(*text));
    if (image)
        out += *image == usersImage() ? QStringLiteral(" + user's image") : QStringLiteral(" + another image");
    return out;
}

// What a snapshot of the clipboard holds, as a cell.
QString itemsCell(const std::optional<QList<Clipboard::Item>>& items)
{
    std::optional<QString> text;
    std::optional<QByteArray> image;
    for (const auto& [type, data] : items.value_or(QList<Clipboard::Item> {}).value(0)) {
        if (type == QLatin1String("text/plain"))
            text = QString::fromUtf8(data);
        if (type == QLatin1String("image/png"))
            image = data;
    }
    return clipboardCell(text, image);
}

// X11: the copy is another X client's, with a text and a PNG; read back as
// any program reads it.
UsersClipboard x11Clipboard()
{
    return {[] {
                return std::shared_ptr<void>(std::make_shared<X11SelectionOwner>(
                    "CLIPBOARD", QList<X11SelectionOwner::Target> {{"UTF8_STRING", kUsersText.toUtf8()},
                                                                   {"text/plain;charset=utf-8", kUsersText.toUtf8()},
                                                                   {"image/png", usersImage()}}));
            },
            [] { return itemsCell(QCoro::waitFor(Desktop::clipboard().snapshot())); }};
}

// Wayland with data control: the copy is another client's, with a text and
// a PNG; read back by a client of its own on a thread of its own (the
// content's owner may be this process, which answers only while its event
// loop turns).
UsersClipboard waylandUsersClipboard(const QString& display)
{
    return {[display] {
                return std::shared_ptr<void>(std::make_shared<WaylandCopy>(
                    display, Clipboard::Item {{QStringLiteral("text/plain"), kUsersText.toUtf8()},
                                              {QStringLiteral("image/png"), usersImage()}}));
            },
            [display] { return itemsCell(::waylandClipboard(display)); }};
}

const Text kLayoutTexts[] = {
    {"one line", QStringLiteral("Hello world, it's a test - really.")},
    {"two lines", QStringLiteral("echo one\necho two")},
};

// One table a layout: a row per target and text, with what the target
// holds (a terminal: the bytes its shell was given), the outcome and why,
// and the user's clipboard two seconds after.
void layoutTable(const char* desktop, const Layout& layout, const QList<Target>& targets,
                 const std::function<bool(DesktopTarget&)>& focus,
                 const std::function<std::optional<RunningApp>()>& front, const Paster::Services& services,
                 const UsersClipboard& users)
{
    previousHandler = qInstallMessageHandler(keepInsertionLines);
    std::printf("\n### %s, %s\n\n| target | text | holds | outcome | user's clipboard 2 s after |\n|---|---|---|---|---|\n",
                desktop, layout.name);
    for (const Target& target : targets) {
        for (const Text& t : kLayoutTexts) {
            std::printf("| %s | %s |", target.name, t.name);
            DesktopTarget window;
            if (!target.start(window)) {
                std::printf(" (did not start) | | |\n");
                continue;
            }
            if (!focus(window)) {
                std::printf(" (never had the focus) | | |\n");
                continue;
            }
            spinFor(1000);
            const std::shared_ptr<void> copied = users.copy();
            spinFor(300);
            lastInsertionLine.clear();
            const Paster::Outcome out = QCoro::waitFor(Paster::paste(t.text, front(), services));
            spinFor(2000);
            QString shown = QStringLiteral("`%1`").arg(cell(window.text()));
            if (!window.sent().isEmpty())
                shown += QStringLiteral(" SENT `%1`").arg(cell(window.sent().join(QStringLiteral(" / "))));
            std::printf(" %s | %s: %s | %s |\n", qPrintable(shown), qPrintable(shownToUser(out)), qPrintable(reason()),
                        qPrintable(users.read()));
            std::fflush(stdout);
        }
    }
    qInstallMessageHandler(previousHandler);
}

// Makes the layouts the X server's keymap, the current one in use.
void setX11Layout(const Layout& layout)
{
    QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layout.layouts.join(QLatin1Char(','))});
    Display* dpy = X11Connection::display();
    XkbLockGroup(dpy, XkbUseCoreKbd, uint(layout.current));
    XSync(dpy, False);
}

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
    KWinPortalPaste paste;
    ASSERT_TRUE(paste.start(kwin, &why)) << why.toStdString();
    ClipboardReader manager(paste.clientEnvironment);
    ASSERT_TRUE(paste.paste->clipboard.available());
    table("KWin 5.27 (Wayland)", targets({kXfceTerminal}),
          [&](DesktopTarget& w) {
              return spinUntil([&] {
                  const std::optional<RunningApp> app = paste.frontmostApp();
                  return app && app->pid == w.pid();
              }, desktopPatienceMs);
          },
          [&] { return paste.frontmostApp(); }, paste.services());
}

// The layout tables: a line and two lines into the desktop's programs, on
// each layout.
TEST(InsertionMatrix, DISABLED_LayoutsX11)
{
    REQUIRE_DESKTOP();
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    for (const Layout& layout : kLayouts) {
        setX11Layout(layout);
        layoutTable("X11 (openbox)", layout, layoutTargets(kXfceTerminal),
                    [](DesktopTarget& w) {
                        w.focus();
                        return true;
                    },
                    [] { return Desktop::windowSystem().frontmostApp(); }, Paster::desktop(), x11Clipboard());
    }
    setX11Layout(kLayouts[0]);
}

// sway: our own keyboard carries the layouts the session names
// (XKB_DEFAULT_LAYOUT), the one in use first: its keys are pressed in it.
TEST(InsertionMatrix, DISABLED_LayoutsSway)
{
    REQUIRE_DESKTOP();
    for (const Layout& layout : kLayouts) {
        QStringList ordered {layout.layouts.value(layout.current)};
        for (qsizetype i = 0; i < layout.layouts.size(); ++i) {
            if (i != layout.current)
                ordered.append(layout.layouts.at(i));
        }
        SwaySession sway({QStringLiteral("input type:keyboard xkb_layout %1").arg(ordered.join(QLatin1Char(',')))}, true);
        QString why;
        ASSERT_TRUE(sway.start(&why)) << why.toStdString();
        QList<QPair<QString, QString>> environment = sway.clientEnvironment();
        environment.append({QStringLiteral("XKB_DEFAULT_LAYOUT"), ordered.join(QLatin1Char(','))});
        ScopedEnvironment scoped(environment);
        WaylandPaste paste(sway.display());
        layoutTable("sway 1.7", layout, layoutTargets({"foot", [](DesktopTarget& w) { return w.startFoot(); }}),
                    [&](DesktopTarget& w) { return spinUntil([&] { return sway.focusedPid() == w.pid(); }, desktopPatienceMs); },
                    [&] { return paste.windows.frontmostApp(); }, paste.services(), waylandUsersClipboard(sway.display()));
    }
}

// KWin: its own layouts (kxkbrc), the current one picked as its switcher
// does; keys through the portal's remote desktop session.
TEST(InsertionMatrix, DISABLED_LayoutsKWin)
{
    REQUIRE_DESKTOP();
    for (const Layout& layout : kLayouts) {
        KWinSession kwin(true, true);
        kwin.setLayouts(layout.layouts, layout.current);
        QString why;
        ASSERT_TRUE(kwin.start(&why)) << why.toStdString();
        KWinPortalPaste paste;
        ASSERT_TRUE(paste.start(kwin, &why)) << why.toStdString();
        layoutTable("KWin 5.27 (Wayland)", layout, layoutTargets(kXfceTerminal),
                    [&](DesktopTarget& w) {
                        return spinUntil([&] {
                            const std::optional<RunningApp> app = paste.frontmostApp();
                            return app && app->pid == w.pid();
                        }, desktopPatienceMs);
                    },
                    [&] { return paste.frontmostApp(); }, paste.services(),
                    waylandUsersClipboard(kwin.display()));
    }
}
