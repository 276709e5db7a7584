#include "platform/TextOffsets.h"

#include <gtest/gtest.h>

TEST(TextOffsets, ConvertsAroundSurrogatePairs)
{
    const QString text = QString::fromUtf8("a😀b€😀");
    // code points: a 😀 b € 😀  -> UTF-16 positions 0 1 3 4 5 7
    const int utf16[] = {0, 1, 3, 4, 5, 7};
    for (int cp = 0; cp <= 5; ++cp) {
        EXPECT_EQ(TextOffsets::toUtf16(text, cp), utf16[cp]) << cp;
        EXPECT_EQ(TextOffsets::toCodePoints(text, utf16[cp]), cp) << cp;
    }
    EXPECT_EQ(TextOffsets::toUtf16(text, 99), 7);
    EXPECT_EQ(TextOffsets::toCodePoints(text, 99), 5);
    EXPECT_EQ(TextOffsets::toCodePoints(text, 2), 2); // inside the pair: the pair counts
}
