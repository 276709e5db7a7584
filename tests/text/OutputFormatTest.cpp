#include "text/OutputFormat.h"

#include "text/TextCases.h"

#include <gtest/gtest.h>

TEST(OutputFormat, LowercasingFirst)
{
    const QSet<QString> kept { QStringLiteral("hello"), QStringLiteral("alice") };
    expectCases([&](const QString& t) { return OutputFormat::lowercasingFirst(t, kept); }, {
        { "  Hello there", "  Hello there" },
        { "  Goodbye there", "  goodbye there" },
        { "Alice's cat", "Alice's cat" },
        { "NASA launched", "NASA launched" },
        { "OK then", "OK then" },
        { "U.S. trade", "U.S. trade" },
        { "A quick note", "a quick note" },
        { "I think so", "I think so" },
        { "I'm late", "I'm late" },
        { "I’ll go", "I’ll go" },
        { "Ice cream", "ice cream" },
        { "3 Apples", "3 Apples" },
        { "“Hello,” she said", "“Hello,” she said" },
        { "Goodbye World", "goodbye World" },
        { "\u00c9t\u00e9 again", "\u00e9t\u00e9 again" },
        { "", "" },
        { " \n", " \n" },
    });
    EXPECT_EQ(OutputFormat::lowercasingFirst(QStringLiteral("Hello there"), {}), QStringLiteral("hello there"));
}

TEST(OutputFormat, DroppingTrailingPeriod)
{
    expectCases(OutputFormat::droppingTrailingPeriod, {
        { "Done.", "Done" },
        { "Done. ", "Done" },
        { "Done\n", "Done\n" },
        { "Done .", "Done" },
        { "See you at 5.", "See you at 5" },
        { "The total is 3.5.", "The total is 3.5." },
        { "Wait...", "Wait..." },
        { "We met in the U.S.", "We met in the U.S." },
        { "Use e.g.", "Use e.g." },
        { ".", "." },
        { "Really?", "Really?" },
        { "Great!", "Great!" },
        { "", "" },
    });
}

TEST(OutputFormat, ProperNounsComeFromCapitalisedFirstWords)
{
    const QStringList terms { "New York", "iPhone", "Dr. Smith", "  Berlin", "kubernetes", "", "Ölberg Hotel" };
    EXPECT_EQ(OutputFormat::Options::properNounsFrom(terms),
        (QSet<QString> { "new", "dr.", "berlin", QString::fromUtf8("ölberg") }));
}
