// The tray's menu drawn by the application itself (an XEmbed tray) is in
// the accessibility tree while it is open: a screen reader walking the
// application finds it and its rows under the application, as its parent
// says; closed, it is gone again.
#include "app/DictationModel.h"
#include "app/SessionFakes.h"
#include "platform/DesktopTarget.h"
#include "shell/Tray.h"

#include <QAccessible>
#include <QApplication>

#include <gtest/gtest.h>

TEST(Tray, OpenMenuIsInTheAccessibilityTree)
{
    clearDataFolder();
    FakeSession fakes;
    DictationModel model(fakes.services());
    Tray tray(&model, {});
    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_TRUE(app);
    const auto menuAmongChildren = [&]() -> QAccessibleInterface* {
        for (int i = 0; i < app->childCount(); ++i) {
            QAccessibleInterface* child = app->child(i);
            if (child && child->object() == &tray.menu())
                return child;
        }
        return nullptr;
    };
    EXPECT_FALSE(menuAmongChildren());

    tray.menu().popup(QPoint(20, 20));
    ASSERT_TRUE(spinUntil([&] { return tray.menu().isVisible(); }, 5000));
    QAccessibleInterface* menu = menuAmongChildren();
    ASSERT_TRUE(menu) << "the open menu is not among the application's children";
    EXPECT_EQ(menu->role(), QAccessible::PopupMenu);
    ASSERT_TRUE(menu->parent());
    EXPECT_EQ(menu->parent()->object(), qApp);
    EXPECT_EQ(app->child(app->indexOfChild(menu))->object(), &tray.menu());
    QStringList rows;
    for (int i = 0; i < menu->childCount(); ++i)
        rows << menu->child(i)->text(QAccessible::Name);
    EXPECT_TRUE(rows.contains(QStringLiteral("Quit"))) << rows.join(" | ").toStdString();
    EXPECT_TRUE(rows.contains(QString::fromUtf8("Open Vocelle\u2026"))) << rows.join(" | ").toStdString();

    tray.menu().close();
    ASSERT_TRUE(spinUntil([&] { return !tray.menu().isVisible(); }, 5000));
    EXPECT_FALSE(menuAmongChildren());
}
