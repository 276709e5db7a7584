#include "platform/wayland/WaylandKeyEvents.h"

#include <xkbcommon/xkbcommon.h>

#include <gtest/gtest.h>

// Characters the layout lacks go on keys the keymap names but leaves
// empty; the keymap with them still compiles, keeps every key of the
// layout, and the borrowed keys carry the characters.
TEST(WaylandKeymap, SpareKeysCarryMissingCharacters)
{
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    ASSERT_NE(context, nullptr);
    xkb_rule_names names {};
    names.rules = "evdev";
    names.model = "pc105";
    names.layout = "us";
    xkb_keymap* base = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    ASSERT_NE(base, nullptr);

    const QList<quint32> wanted {XKB_KEY_eacute, xkb_utf32_to_keysym(0x2192), xkb_utf32_to_keysym(0x1F600)};
    QList<quint32> codes;
    const QByteArray text = WaylandKeyEvents::keymapWithSpareKeys(base, wanted, &codes);
    ASSERT_EQ(codes.size(), wanted.size());
    xkb_keymap* extended = xkb_keymap_new_from_string(context, text.constData(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                                      XKB_KEYMAP_COMPILE_NO_FLAGS);
    ASSERT_NE(extended, nullptr) << text.right(400).constData();
    for (qsizetype i = 0; i < codes.size(); ++i) {
        EXPECT_LT(codes.at(i), 256u); // X clients of the compositor have them too
        const xkb_keysym_t* syms = nullptr;
        ASSERT_EQ(xkb_keymap_key_get_syms_by_level(extended, codes.at(i), 0, 0, &syms), 1);
        EXPECT_EQ(syms[0], wanted.at(i));
    }
    // The layout's own keys stay where they were (v for the paste chord).
    const xkb_keycode_t v = xkb_keymap_key_by_name(base, "AB04");
    const xkb_keysym_t* syms = nullptr;
    ASSERT_EQ(xkb_keymap_key_get_syms_by_level(extended, v, 0, 0, &syms), 1);
    EXPECT_EQ(syms[0], xkb_keysym_t(XKB_KEY_v));

    xkb_keymap_unref(extended);
    xkb_keymap_unref(base);
    xkb_context_unref(context);
}
