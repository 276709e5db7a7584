#include "text/SpokenPunctuation.h"

#include "text/TextCases.h"

#include <gtest/gtest.h>

TEST(SpokenPunctuation, WritesMarksWithTheirSpacing)
{
    expectCases(SpokenPunctuation::apply, {
        { "send it comma then call me period new line thanks", "send it, then call me.\nThanks" },
        { "he said open quote hello close quote period", "he said “hello”." },
        { "wait dash really question mark", "wait — really?" },
        { "done comma period", "done." },
        { "a semi colon b", "a; b" },
        { "a semicolon b colon c", "a; b: c" },
        { "new paragraph hello", "Hello" },
        { "hello new paragraph world", "hello\n\nWorld" },
        { "hello newline world", "hello\nWorld" },
        { "Done Period.", "Done." },
        { "Stop, Comma, go", "Stop, go" },
        { "question mark why", "? Why" },
        { "hello period comma world", "hello, world" },
        { "wow exclamation point 3 apples", "wow! 3 apples" },
        { "close quote hi", "” hi" },
        { "new line close quote", "”" },
        { "open quotes hi close quotes", "“hi”" },
        { "full stop", "." },
    });
}

TEST(SpokenPunctuation, RebuildsOnlyLinesWithCommands)
{
    const QString text = QString::fromUtf8("a\t\tb  comma c\nkeep\t  this\n\nnew line x");
    EXPECT_EQ(SpokenPunctuation::apply(text), QString::fromUtf8("a b, c\nkeep\t  this\n\nX"));
}

TEST(SpokenPunctuation, LeavesTextWithoutCommandsUnchanged)
{
    for (const char* input : { "", "hello   world\t", "\n\n", "commas and periods", "🙂 ,,, ?!" }) {
        SCOPED_TRACE(input);
        EXPECT_EQ(SpokenPunctuation::apply(QString::fromUtf8(input)), QString::fromUtf8(input));
    }
}

TEST(SpokenPunctuation, TableIsOrderedAndModesAreFixed)
{
    ASSERT_EQ(SpokenPunctuation::tokens().size(), 17);
    EXPECT_EQ(SpokenPunctuation::tokens()[12].symbol, QString(QChar(0x2014)));
    EXPECT_EQ(SpokenPunctuation::handledModes(), (QSet<QString> { "raw", "plain-transcript" }));
}
