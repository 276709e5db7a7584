#include "text/StyleLayout.h"

#include "text/TextCases.h"

#include <gtest/gtest.h>

TEST(StyleLayout, EmailGetsGreetingParagraphsAndSignOff)
{
    expectCases(StyleLayout::email, {
        { "Hi Sam, the build is green. Also, the release notes are ready. Thanks, Ana",
            "Hi Sam,\n\nThe build is green.\n\nAlso, the release notes are ready.\n\nThanks,\nAna" },
        { "  the notes are ready. Best regards.  ", "the notes are ready.\n\nBest regards." },
        { "the notes are ready. Best regards, Ana.", "the notes are ready.\n\nBest regards,\nAna" },
        { "the notes are ready! Thank you so much Ana Lopez", "the notes are ready!\n\nThank you so much,\nAna Lopez" },
        { "Thanks", "Thanks" },
        { "Thanks for the help. See you", "Thanks for the help. See you" },
        { "the notes are ready. Thanks, ana", "the notes are ready. Thanks, ana" },
        { "It works. Also. more", "It works. Also. more" },
        { "It works. also, more", "It works. also, more" },
        { "It works. Separately, the tests pass.", "It works.\n\nSeparately, the tests pass." },
        { "It works.\nAlso, the tests pass. On another note the docs", "It works.\nAlso, the tests pass. On another note the docs" },
        { "Hi Sam the build is green", "Hi Sam the build is green" },
        { "Hello! thanks for the update.", "Hello,\n\nThanks for the update." },
        { "Good morning team, the build is green.", "Good morning team,\n\nThe build is green." },
        { "Dear Ana Lopez, the build is green.", "Dear Ana Lopez,\n\nThe build is green." },
        { "Dear Ana Maria Lopez, the build is green.", "Dear Ana Maria Lopez, the build is green." },
        { "Hey, über alles.", "Hey,\n\nÜber alles." },
        { " \n\t ", " \n\t " },
        { "", "" },
    });
}

TEST(StyleLayout, ChatAndOneLine)
{
    const StyleLayout chat(StyleLayout::Kind::chat);
    const StyleLayout oneLine(StyleLayout::Kind::oneLine);
    EXPECT_EQ(chat.apply(QStringLiteral("See you soon.")), QStringLiteral("See you soon"));
    EXPECT_EQ(chat.apply(QStringLiteral("line one.\nline two")), QStringLiteral("line one.\nline two"));
    EXPECT_EQ(oneLine.apply(QStringLiteral("first line\n  second line.")), QStringLiteral("first line second line"));
    EXPECT_EQ(oneLine.apply(QString::fromUtf8("a\r\n\r\n\tb\u2028c\u2029\u000bd\u0085e\fF.\n")),
        QStringLiteral("a b c d e F"));
    EXPECT_EQ(oneLine.apply(QStringLiteral("\n \n")), QString());
}

TEST(StyleLayout, RawValuesNameTheThreeLayouts)
{
    QStringList names;
    for (const StyleLayout layout : StyleLayout::allCases())
        names.append(layout.rawValue());
    EXPECT_EQ(names, (QStringList { "email", "chat", "one-line" }));
    EXPECT_EQ(StyleLayout::fromRawValue(QStringLiteral("one-line")), StyleLayout(StyleLayout::Kind::oneLine));
    EXPECT_FALSE(StyleLayout::fromRawValue(QStringLiteral("polished-bullets")));
    EXPECT_FALSE(StyleLayout::fromRawValue(QStringLiteral("Email")));
}
