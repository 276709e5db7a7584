// The typing test sheet on a real X server: the passage typed on the keyboard
// (XTest) at a steady pace shows that pace in words per minute, and "Use"
// stores it in config.json and closes the sheet.
#include "app/DictationModel.h"
#include "app/SessionFakes.h"
#include "platform/DesktopTarget.h"
#include "platform/DesktopTests.h"
#include "platform/X11Connection.h"
#include "storage/Config.h"
#include "ui/DictationModelSingleton.h"
#include "ui/QmlModule.h"
#include "ui/settings/TypingTestModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

KeySym keysymOf(QChar c)
{
    switch (c.unicode()) {
    case u' ': return XK_space;
    case u',': return XK_comma;
    case u'.': return XK_period;
    case u'\'': return XK_apostrophe;
    default: return XStringToKeysym(QString(c.toLower()).toLatin1().constData());
    }
}

// One key as a user strikes it, with Shift for a capital.
void strike(Display* dpy, QChar c)
{
    const KeyCode code = XKeysymToKeycode(dpy, keysymOf(c));
    const KeyCode shift = XKeysymToKeycode(dpy, XK_Shift_L);
    if (c.isUpper())
        XTestFakeKeyEvent(dpy, shift, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    if (c.isUpper())
        XTestFakeKeyEvent(dpy, shift, False, CurrentTime);
    XFlush(dpy);
}

void click(QQuickItem* item)
{
    Display* dpy = X11Connection::display();
    const QPoint at = item->mapToGlobal(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    XTestFakeMotionEvent(dpy, -1, at.x(), at.y(), CurrentTime);
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, False, 20);
    XFlush(dpy);
}

} // namespace

TEST(TypingTestDesktop, TypedPassageGivesItsPaceAndUseStoresIt)
{
    REQUIRE_DESKTOP();
    clearDataFolder();
    FakeSession fakes;
    DictationModel model(fakes.services());
    DictationModelSingleton::provide(&model);
    {
        QQmlEngine engine;
        QmlModule::prepare(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Vocelle/sheets/TypingTestSheet.qml")));
        std::unique_ptr<QObject> object(component.create());
        auto* sheet = qobject_cast<QQuickWindow*>(object.get());
        ASSERT_TRUE(sheet) << component.errorString().toStdString();
        auto* test = sheet->property("test").value<TypingTestModel*>();
        ASSERT_TRUE(test);

        sheet->show();
        ASSERT_TRUE(spinUntil([&] { return sheet->isExposed(); }, desktopPatienceMs));
        sheet->requestActivate();
        DesktopTarget::focusWindowOf(QCoreApplication::applicationPid());
        auto* box = sheet->findChild<QQuickItem*>(QStringLiteral("typingBox"));
        ASSERT_TRUE(box);
        ASSERT_TRUE(spinUntil([&] { return sheet->isActive() && box->hasActiveFocus(); }, desktopPatienceMs));

        // When the sheet took the first key and the last: a busy machine
        // hands them on late.
        QElapsedTimer clock;
        clock.start();
        qint64 firstTakenAt = -1;
        qint64 lastTakenAt = -1;
        QObject watching; // ends the connections below before what they write to
        QObject::connect(test, &TypingTestModel::typedChanged, &watching, [&] {
            if (test->typed().isEmpty())
                return;
            if (firstTakenAt < 0)
                firstTakenAt = clock.elapsed();
            lastTakenAt = clock.elapsed();
        });

        // Every key on a fixed beat: 60 ms a character is 200 words per
        // minute (12 characters a second, 5 to a word).
        const QString passage = test->passage();
        const int beatMs = 60;
        Display* dpy = X11Connection::display();
        for (qsizetype i = 0; i < passage.size(); ++i) {
            spinUntil([&] { return clock.elapsed() >= i * beatMs; }, 2 * beatMs);
            strike(dpy, passage[i]);
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(spinUntil([&] { return test->finished(); }, desktopPatienceMs))
            << "typed: " << test->typed().toStdString();
        EXPECT_EQ(test->typed(), passage);
        EXPECT_EQ(test->accuracy(), 100);

        // The pace the keys reached the sheet at; the clock runs from the
        // first key to the last.
        const qint64 lastAt = lastTakenAt - firstTakenAt;
        ASSERT_GT(lastAt, 0);
        const double expected = passage.size() * 60000.0 / (5.0 * double(lastAt));
        const double nominal = 60000.0 / (5.0 * beatMs);
        const int shown = test->wpm();
        RecordProperty("wpm", shown);
        RecordProperty("expectedWpm", int(expected));
        EXPECT_NEAR(shown, expected, expected * 0.1) << "nominal " << nominal;
        EXPECT_NEAR(shown, nominal, nominal * 0.3);
        auto* result = sheet->findChild<QQuickItem*>(QStringLiteral("result"));
        ASSERT_TRUE(result && result->isVisible());
        EXPECT_EQ(result->property("text").toString(), QStringLiteral("%1 WPM").arg(shown));

        auto* use = sheet->findChild<QQuickItem*>(QStringLiteral("useButton"));
        ASSERT_TRUE(use && use->isVisible());
        EXPECT_EQ(use->property("text").toString(), QStringLiteral("Use %1 WPM").arg(shown));
        // Clicked where it is drawn: once a frame with it laid out is up.
        bool drawn = false;
        QObject::connect(sheet, &QQuickWindow::frameSwapped, &watching, [&] { drawn = true; });
        sheet->update();
        ASSERT_TRUE(spinUntil([&] { return drawn; }, desktopPatienceMs));
        click(use);
        EXPECT_TRUE(spinUntil([&] { return !sheet->isVisible(); }, desktopPatienceMs)) << "the sheet stays open";
        EXPECT_EQ(Config::raw().value(QStringLiteral("typingWpm")).toInteger(-1), shown);
        EXPECT_EQ(model.config().typingWpm, shown);
    }
    DictationModelSingleton::provide(nullptr);
    clearDataFolder();
}
