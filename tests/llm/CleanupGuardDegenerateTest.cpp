// The repetition check that screens the model's free-text answers.
#include "llm/CleanupGuard.h"

#include <gtest/gtest.h>

TEST(CleanupGuard, LooksDegenerateOnRepeatedLinesOrOneDominantWord)
{
    struct Case {
        QString text;
        bool degenerate;
    };
    const QString the5of12 = QStringLiteral("the cat the dog the bird the fish the end of it");
    const QString the6of15 = QStringLiteral("the cat the dog the bird the fish the end the a b c d");
    const Case cases[] = {
        {QStringLiteral("ok\nok\nok\nok"), true},
        {QStringLiteral("ok\n  ok\n\nok \nok\n"), true},
        {QStringLiteral("ok\nok\nok\nfine"), false},
        {the5of12, true},
        {the6of15, false},
        {QStringLiteral("The's the's the's the's a b c d e f g h"), false},   // apostrophes split: 4 of 16
        {QString(), false},
        {QStringLiteral(" \n\t "), false},
        {QStringLiteral("We moved the file server on Wednesday night."), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanupGuard::looksDegenerate(c.text), c.degenerate) << c.text.toStdString();
}
