#include "app/AutoSubmit.h"
#include "app/HotKeyFormat.h"

#include <gtest/gtest.h>

TEST(HotKeyFormat, Displays)
{
    const struct {
        qint64 code;
        qint64 modifiers;
        const char* text;
    } cases[] = {
        {49, 768, "Shift+Super+Space"},
        {17, 4352, "Ctrl+Super+T"},
        {0, 6912, "Ctrl+Alt+Shift+Super+A"},
        {51, 2048, "Alt+Backspace"},
        {105, 0, "Key105"},
        {49, 1024, "Space"}, // bits other than the four add nothing
        {42, 0, "\\"},
        {123, 2048, "Alt+\u2190"},
        {-1, 0, "Key-1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HotKeyFormat::string(c.code, c.modifiers), QString::fromUtf8(c.text)) << c.code << " " << c.modifiers;
}

TEST(AutoSubmit, Clashes)
{
    EXPECT_TRUE(AutoSubmit::clashes("shift", {768, 4352}));
    EXPECT_FALSE(AutoSubmit::clashes("option", {768, 4352}));
    EXPECT_TRUE(AutoSubmit::clashes("option", {2048 | 256}));
    EXPECT_FALSE(AutoSubmit::clashes("off", {768, 4352}));
    EXPECT_FALSE(AutoSubmit::clashes("shift", {}));
}
