#include "text/TextUtil.h"

#include <gtest/gtest.h>

TEST(TextUtil, CountsAndStepsByGrapheme)
{
    const QString text = QString::fromUtf8("e\u0301👍🏽👨‍👩‍👧\r\n🇫🇷a");
    EXPECT_EQ(TextUtil::graphemeCount(text), 6);
    EXPECT_EQ(TextUtil::graphemeEnd(text, 0), 2);
    EXPECT_EQ(TextUtil::graphemeStart(text, text.size() - 1), text.size() - 5);
    EXPECT_EQ(TextUtil::graphemeCount(QStringLiteral("abc")), 3);
    EXPECT_EQ(TextUtil::graphemeCount(QString()), 0);
}

TEST(TextUtil, MapsCaseOfWholeCharacters)
{
    EXPECT_EQ(TextUtil::upperCharacterAt(QString::fromUtf8("ßa"), 0), QStringLiteral("SSa"));
    EXPECT_EQ(TextUtil::upperCharacterAt(QString::fromUtf8("e\u0301t"), 0), QString::fromUtf8("E\u0301t"));
    EXPECT_EQ(TextUtil::lowerCharacterAt(QStringLiteral("AB"), 1), QStringLiteral("Ab"));
    EXPECT_EQ(TextUtil::upperCharacterAt(QStringLiteral("ab"), 5), QStringLiteral("ab"));
    EXPECT_EQ(TextUtil::toLower(QString::fromUtf8("ÇA VA")), QString::fromUtf8("ça va"));
}

TEST(TextUtil, TrimsAndSplitsByCodePointSets)
{
    const QString padded = QString::fromUtf8("\u00a0\t\n x y \u2029\r\u0085");
    EXPECT_EQ(TextUtil::trimmed(padded), QStringLiteral("x y"));
    EXPECT_EQ(TextUtil::trimmed(QStringLiteral(" \tx\n"), TextUtil::isSpaceOrTab), QStringLiteral("x\n"));
    EXPECT_EQ(TextUtil::trimmedEnd(QStringLiteral(" x \n"), TextUtil::isWhitespace), QStringLiteral(" x"));
    EXPECT_EQ(TextUtil::splitWords(QString::fromUtf8("a\u3000b\t\tc\u2028")), (QStringList { "a", "b", "c" }));
    EXPECT_TRUE(TextUtil::splitWords(QStringLiteral(" \n ")).isEmpty());
}

TEST(TextUtil, ClassifiesCodePoints)
{
    EXPECT_TRUE(TextUtil::isUppercaseLetter(U'É'));
    EXPECT_FALSE(TextUtil::isUppercaseLetter(U'1'));
    EXPECT_TRUE(TextUtil::isLowercaseLetter(U'ß'));
    EXPECT_TRUE(TextUtil::isNumeric(U'٣'));
    EXPECT_TRUE(TextUtil::isNumeric(U'½'));
    EXPECT_TRUE(TextUtil::isLetterOrNumeric(U'字'));
    EXPECT_FALSE(TextUtil::isLetterOrNumeric(U'😀'));
    EXPECT_TRUE(TextUtil::isPunctuation(U'¿'));
    EXPECT_EQ(TextUtil::codePointAt(QString::fromUtf8("😀"), 0), char32_t(0x1F600));
    EXPECT_EQ(TextUtil::codePointBefore(QString::fromUtf8("a😀"), 3), char32_t(0x1F600));
}
