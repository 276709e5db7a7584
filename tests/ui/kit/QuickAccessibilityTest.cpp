// What the application's items tell a screen reader: every text on show is
// there to read, a control drawn disabled says so and takes no focus, a
// control's own label is its name, not a second element inside it, a menu's
// items can be pressed, and scroll bars stay out of the tree.
#include "ui/QmlModule.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

Q_IMPORT_QML_PLUGIN(VocellePlugin)

namespace {

class QuickAccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QmlModule::prepare(engine_);
        QQmlComponent component(&engine_);
        component.setData(R"(
            import QtQuick
            import QtQuick.Controls
            Window {
                property bool on: false
                Button { objectName: "plain"; text: "Plain"; enabled: on; Accessible.name: text }
                AbstractButton {
                    objectName: "drawn"; y: 40; width: 20; height: 20
                    enabled: on
                    Accessible.role: Accessible.Button
                    Accessible.name: "Drawn"
                }
            }
        )", QUrl(QStringLiteral("qrc:/test/Disabled.qml")));
        window_.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_TRUE(window_) << component.errorString().toStdString();
    }

    QAccessibleInterface* iface(const char* name) const
    {
        auto* item = window_->findChild<QQuickItem*>(QString::fromUtf8(name));
        return item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    }

    QQmlEngine engine_;
    std::unique_ptr<QQuickWindow> window_;
};

QAccessibleInterface* child(QAccessibleInterface* parent, QAccessible::Role role, const QString& name)
{
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        QAccessibleInterface* c = parent->child(i);
        if (!c)
            continue;
        if (c->role() == role && c->text(QAccessible::Name) == name)
            return c;
        if (QAccessibleInterface* deeper = child(c, role, name))
            return deeper;
    }
    return nullptr;
}

// A window made from `qml`, once it is on show.
std::unique_ptr<QObject> shownWindow(QQmlEngine& engine, const char* qml, QString* errors)
{
    QmlModule::prepare(engine);
    QQmlComponent component(&engine);
    component.setData(qml, QUrl());
    std::unique_ptr<QObject> root(component.create());
    *errors = component.errorString();
    if (auto* window = qobject_cast<QQuickWindow*>(root.get())) {
        QElapsedTimer waited;
        waited.start();
        while (!window->isExposed() && waited.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return root;
}

} // namespace

TEST_F(QuickAccessibilityTest, ControlsThatAreNotEnabledSaySo)
{
    for (const char* name : {"plain", "drawn"}) {
        QAccessibleInterface* control = iface(name);
        ASSERT_NE(control, nullptr) << name;
        EXPECT_TRUE(control->state().disabled) << name;
        EXPECT_FALSE(control->state().focusable) << name;
    }

    window_->setProperty("on", true);
    for (const char* name : {"plain", "drawn"}) {
        EXPECT_FALSE(iface(name)->state().disabled) << name;
        EXPECT_TRUE(iface(name)->state().focusable) << name;
    }
}

TEST(QuickAccessibilityTree, TextsStatesAndLabelsAsAScreenReaderReadsThem)
{
    QQmlEngine engine;
    QString errors;
    std::unique_ptr<QObject> root = shownWindow(engine, R"(
        import QtQuick
        import Vocelle
        Window {
            width: 400; height: 300; visible: true
            Column {
                ZText { text: "Plain words" }
                ZText { text: "Not on show"; visible: false }
                SheetButton { objectName: "off"; text: "Save"; enabled: false }
                SheetButton { objectName: "on"; text: "Cancel" }
            }
        })", &errors);
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_TRUE(window) << errors.toStdString();

    QAccessibleInterface* top = QAccessible::queryAccessibleInterface(window);
    ASSERT_TRUE(top);
    EXPECT_TRUE(child(top, QAccessible::StaticText, "Plain words")) << "a text on show is not in the tree";
    EXPECT_FALSE(child(top, QAccessible::StaticText, "Not on show"));

    QAccessibleInterface* off = child(top, QAccessible::Button, "Save");
    QAccessibleInterface* on = child(top, QAccessible::Button, "Cancel");
    ASSERT_TRUE(off);
    ASSERT_TRUE(on);
    EXPECT_TRUE(off->state().disabled) << "a disabled button reads as enabled";
    EXPECT_FALSE(off->state().focusable);
    EXPECT_FALSE(on->state().disabled);
    EXPECT_EQ(on->childCount(), 0) << "the button's label is a second element";

    // Turned on, it says so.
    off->object()->setProperty("enabled", true);
    EXPECT_FALSE(off->state().disabled);
}


TEST(QuickAccessibilityTree, MenuItemsArePressedAndScrollBarsLeftOut)
{
    QQmlEngine engine;
    QString errors;
    std::unique_ptr<QObject> root = shownWindow(engine, R"(
        import QtQuick
        import QtQuick.Controls
        Window {
            width: 400; height: 300; visible: true
            property int presses: 0
            property alias menu: menu
            Flickable {
                objectName: "list"
                width: 200; height: 100
                contentHeight: 1000
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
                ScrollIndicator.horizontal: ScrollIndicator { }
                Text { text: "Row"; Accessible.role: Accessible.StaticText; Accessible.name: text }
            }
            Menu {
                id: menu
                MenuItem { objectName: "edit"; text: "Edit"; Accessible.name: text; onTriggered: presses++ }
            }
        })", &errors);
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_TRUE(window) << errors.toStdString();

    QAccessibleInterface* top = QAccessible::queryAccessibleInterface(window);
    ASSERT_TRUE(top);
    EXPECT_TRUE(child(top, QAccessible::StaticText, "Row"));
    std::function<int(QAccessibleInterface*)> bars = [&](QAccessibleInterface* i) {
        int n = i->role() == QAccessible::ScrollBar || i->role() == QAccessible::Indicator ? 1 : 0;
        for (int k = 0; k < i->childCount(); ++k)
            n += i->child(k) ? bars(i->child(k)) : 0;
        return n;
    };
    EXPECT_EQ(bars(top), 0) << "a scroll bar is in the tree";

    QMetaObject::invokeMethod(root->property("menu").value<QObject*>(), "open");
    auto* item = root->findChild<QQuickItem*>(QStringLiteral("edit"));
    ASSERT_TRUE(item);
    QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(item);
    ASSERT_TRUE(edit && edit->actionInterface());
    EXPECT_EQ(edit->actionInterface()->actionNames().value(0), QAccessibleActionInterface::pressAction());
    edit->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(root->property("presses").toInt(), 1);
}
