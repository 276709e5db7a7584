// The window sway is asked to focus: the one of our process with the
// window's title, else its first; none of another process.
#include "platform/wayland/SwayIpc.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

TEST(SwayIpc, TheWindowToFocusIsOursByItsTitleElseOurFirst)
{
    const QJsonObject tree = QJsonDocument::fromJson(R"({"id": 1, "nodes": [
        {"id": 2, "nodes": [{"id": 5, "pid": 10, "name": "Ask AI"}, {"id": 6, "pid": 11, "name": "Vocelle"}]},
        {"id": 3, "nodes": [], "floating_nodes": [{"id": 7, "pid": 10, "name": "Vocelle"}]}]})").object();
    EXPECT_EQ(SwayIpc::windowIn(tree, 10, QStringLiteral("Vocelle")), 7);
    EXPECT_EQ(SwayIpc::windowIn(tree, 10, QStringLiteral("Settings")), 5);
    EXPECT_EQ(SwayIpc::windowIn(tree, 12, QStringLiteral("Vocelle")), 0);
    EXPECT_EQ(SwayIpc::windowIn(tree, 0, QStringLiteral("Vocelle")), 0);
}
