// Our own window's field, read and written through Qt in the process: a
// dictation into it is spaced from the words before the caret and seen to
// land, as in any other application's field.
#include "fakes/FakeDesktop.h"
#include "platform/DesktopTarget.h"
#include "platform/InProcessAccessibility.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace {

TEST(InProcessAccessibility, OwnFieldIsReadAndWrittenThroughQt)
{
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 300; height: 80; visible: true
    TextField { objectName: "field"; anchors.fill: parent; focus: true; text: "half-written cue"; placeholderText: "Cue" }
})");
    ASSERT_FALSE(engine.rootObjects().isEmpty());
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_TRUE(window);
    QObject* item = window->findChild<QObject*>(QStringLiteral("field"));
    ASSERT_TRUE(item);
    item->setProperty("cursorPosition", 16);
    window->requestActivate();
    ASSERT_TRUE(spinUntil([&] { return QGuiApplication::focusObject() == item; }, desktopPatienceMs));

    FakeAccessibility others;
    InProcessAccessibility access(others);
    const qint64 self = QCoreApplication::applicationPid();
    const AccessibleRef field = access.focusedElement(self);
    ASSERT_TRUE(field);
    EXPECT_TRUE(access.hasApplication(self));
    EXPECT_EQ(access.processId(field), self);
    EXPECT_TRUE(access.takesText(field));
    EXPECT_FALSE(access.isPressable(field));
    EXPECT_EQ(access.value(field), QStringLiteral("half-written cue"));
    EXPECT_EQ(access.placeholder(field), QStringLiteral("Cue"));
    EXPECT_EQ(access.selectedRange(field), (TextRange {16, 0}));
    int changes = 0;
    const int watch = access.watchTextChanged(field, [&] { ++changes; });
    ASSERT_NE(watch, 0);

    // The paste keys land in our own field.
    FakeDesktop d;
    d.windows.front = RunningApp {self, QStringLiteral("vocelle"), QStringLiteral("Vocelle"), 1};
    d.keys.onV = [&](bool, bool) {
        const std::optional<TextRange> at = access.selectedRange(field);
        ASSERT_TRUE(at);
        access.replaceText(field, *at, d.clipboard.text());
    };
    Paster::Services services = d.services();
    services.access = &access;
    const auto out = QCoro::waitFor(Paster::paste(QStringLiteral("Make sure"), d.windows.front, services));
    EXPECT_EQ(out.result, Paster::Result::confirmed) << Paster::describe(out.result).toStdString();
    EXPECT_EQ(item->property("text").toString(), QStringLiteral("half-written cue Make sure"));
    ASSERT_TRUE(out.learn);
    EXPECT_EQ(out.learn->prefix, QStringLiteral("half-written cue "));
    EXPECT_EQ(out.learn->inserted, QStringLiteral("Make sure"));
    EXPECT_GT(changes, 0);
    access.unwatch(watch);
    const int seen = changes;
    item->setProperty("text", QStringLiteral("changed"));
    EXPECT_EQ(changes, seen) << "still watched";

    // A password is never read; another process is asked of the others.
    item->setProperty("echoMode", 2);
    EXPECT_FALSE(access.value(field));
    EXPECT_FALSE(access.exposesValue(field));
    others.addField(42, QStringLiteral("theirs"));
    EXPECT_EQ(access.value(access.focusedElement(42)), QStringLiteral("theirs"));
}

} // namespace
