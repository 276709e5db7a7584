// The pill's window owner: sizes, placement, the live-preview line, and the
// click-through switch, headless.
#include "app/DictationModel.h"
#include "app/SessionFakes.h"
#include "shell/HUDController.h"
#include "ui/DictationModelSingleton.h"
#include "ui/QmlModule.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

// The QML module is linked in statically.
Q_IMPORT_QML_PLUGIN(VocellePlugin)

TEST(HUDController, SizesPlacementAndPreviewLine)
{
    const struct {
        double scale;
        bool live;
        QSize size;
    } sizes[] = {{1, false, {300, 60}}, {1, true, {300, 88}}, {1.5, false, {450, 90}}, {1.5, true, {450, 132}}};
    for (const auto& c : sizes)
        EXPECT_EQ(HUDController::panelSize(c.scale, c.live), c.size) << c.scale << c.live;

    // A secondary screen right of the first, with a panel at its bottom.
    EXPECT_EQ(HUDController::placement(QRect(1920, 0, 1280, 990), QSize(300, 60)), QPoint(1920 + 490, 990 - 96 - 60));
    EXPECT_EQ(HUDController::placement(QRect(0, 0, 1600, 1000), QSize(450, 132)), QPoint(575, 1000 - 96 - 132));

    const struct {
        QString partial;
        QString line;
    } lines[] = {{"", "Listening\u2026"},
                 {" \n\t\u2028", "Listening\u2026"},
                 {"  hello there \n", "hello there"}};
    for (const auto& c : lines)
        EXPECT_EQ(HUDController::previewLine(c.partial), c.line);
}

TEST(HUDController, BuildsOnceShowsAndSwitchesClickThrough)
{
    clearDataFolder();
    Config::set(QStringLiteral("hudLivePreview"), false);
    FakeSession fakes;
    DictationModel model(fakes.services());
    DictationModelSingleton::provide(&model);
    QQmlEngine engine;
    QmlModule::prepare(engine);
    int built = 0;
    double scale = 1.0;
    HUDController hud;
    hud.setTextScale([&scale] { return scale; });

    // Before a window exists, nothing happens.
    hud.show();
    hud.setClickable(true);
    hud.hide();
    EXPECT_EQ(hud.panel(), nullptr);

    hud.setPanelFactory([&]() -> QQuickWindow* {
        ++built;
        auto* view = new QQuickView(&engine, nullptr);
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setSource(QmlModule::hudView());
        return view;
    });
    hud.attach(&model);
    drainEvents();
    ASSERT_NE(hud.panel(), nullptr);
    QQuickWindow* panel = hud.panel();
    EXPECT_TRUE(panel->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_EQ(panel->size(), QSize(300, 60));

    hud.setClickable(true);
    hud.show();
    EXPECT_FALSE(panel->flags().testFlag(Qt::WindowTransparentForInput));
    hud.hide();
    EXPECT_TRUE(panel->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_FALSE(panel->isVisible());

    // A changed text scale or preview setting applies at the next show.
    scale = 1.5;
    model.update(QStringLiteral("hudLivePreview"), QVariant(true));
    EXPECT_EQ(panel->size(), QSize(300, 60));
    hud.show();
    EXPECT_EQ(panel->size(), QSize(450, 132));
    EXPECT_TRUE(panel->flags().testFlag(Qt::WindowTransparentForInput));
    hud.show();
    EXPECT_EQ(built, 1);
    hud.hide();
    DictationModelSingleton::provide(nullptr);
}
