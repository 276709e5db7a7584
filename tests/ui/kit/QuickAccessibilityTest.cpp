// What the accessibility layer says of Qt Quick controls: a control that is
// not enabled says so and takes no focus. (That a change is announced needs
// a listening bus: the walk of every screen sees that.)
#include "ui/QmlModule.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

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
