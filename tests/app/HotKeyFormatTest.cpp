#include "app/AutoSubmit.h"
#include "app/HotKeyFormat.h"

#include <QKeySequence>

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

// On KDE Plasma a shortcut reads as KDE's own settings write it (Qt's key
// sequences): Meta, and first.
TEST(HotKeyFormat, KdeWordsAsKdeWritesThem)
{
    const DesktopSession::Info kde = DesktopSession::describe(DesktopSession::Kind::X11, {}, QStringLiteral("KDE"));
    const struct {
        qint64 code;
        int key;
    } keys[] = {{49, Qt::Key_Space}, {53, Qt::Key_Escape}, {0, Qt::Key_A}, {17, Qt::Key_T}};
    const struct {
        qint64 mask;
        Qt::KeyboardModifiers qt;
    } masks[] = {{768, Qt::ShiftModifier | Qt::MetaModifier}, {4352, Qt::ControlModifier | Qt::MetaModifier},
                 {6912, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier}, {2048, Qt::AltModifier}};
    for (const auto& k : keys) {
        for (const auto& m : masks) {
            const QString kdeText = QKeySequence(QKeyCombination(m.qt, Qt::Key(k.key))).toString(QKeySequence::PortableText);
            EXPECT_EQ(HotKeyFormat::string(k.code, m.mask, kde), kdeText);
        }
    }
    const DesktopSession::Info xfce = DesktopSession::describe(DesktopSession::Kind::X11, {}, QStringLiteral("XFCE"));
    EXPECT_EQ(HotKeyFormat::string(53, 768, xfce), "Shift+Super+Esc");
}

TEST(AutoSubmit, Clashes)
{
    EXPECT_TRUE(AutoSubmit::clashes("shift", {768, 4352}));
    EXPECT_FALSE(AutoSubmit::clashes("option", {768, 4352}));
    EXPECT_TRUE(AutoSubmit::clashes("option", {2048 | 256}));
    EXPECT_FALSE(AutoSubmit::clashes("off", {768, 4352}));
    EXPECT_FALSE(AutoSubmit::clashes("shift", {}));
}
