#include "text/WordTokenizer.h"

#include <gtest/gtest.h>

using WordTokenizer::TokenClass;

TEST(WordTokenizer, SplitsWordsAndEachPunctuationMark)
{
    const QString text = QString::fromUtf8("Hi, “Sam” (don't) well-known 3.5 — ok?!\n\tbye.");
    const auto tokens = WordTokenizer::tokenize(text);

    struct Expected {
        const char* word;
        TokenClass tag;
    };
    const Expected expected[] = {
        { "Hi", TokenClass::Word }, { ",", TokenClass::Punctuation },
        { "“", TokenClass::OpenQuote }, { "Sam", TokenClass::Word }, { "”", TokenClass::CloseQuote },
        { "(", TokenClass::OpenParenthesis }, { "don't", TokenClass::Word }, { ")", TokenClass::CloseParenthesis },
        { "well", TokenClass::Word }, { "-", TokenClass::Dash }, { "known", TokenClass::Word },
        { "3.5", TokenClass::Word }, { "—", TokenClass::Dash }, { "ok", TokenClass::Word },
        { "?", TokenClass::SentenceTerminator }, { "!", TokenClass::SentenceTerminator },
        { "bye", TokenClass::Word }, { ".", TokenClass::SentenceTerminator },
    };
    ASSERT_EQ(tokens.size(), qsizetype(std::size(expected)));
    qsizetype previousEnd = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tokens[i].word, QString::fromUtf8(expected[i].word));
        EXPECT_EQ(tokens[i].tag, expected[i].tag);
        EXPECT_EQ(text.mid(tokens[i].start, tokens[i].end - tokens[i].start), tokens[i].word);
        EXPECT_GE(tokens[i].start, previousEnd);
        previousEnd = tokens[i].end;
    }
}

TEST(WordTokenizer, StraightQuotesOpenOrCloseByPosition)
{
    const auto tokens = WordTokenizer::tokenize(QStringLiteral("say \"hi\" now"));
    ASSERT_EQ(tokens.size(), 5);
    EXPECT_EQ(tokens[1].tag, TokenClass::OpenQuote);
    EXPECT_EQ(tokens[3].tag, TokenClass::CloseQuote);
}

TEST(WordTokenizer, GivesNoTokenForWhitespaceOrEmptyText)
{
    EXPECT_TRUE(WordTokenizer::tokenize(QString()).isEmpty());
    EXPECT_TRUE(WordTokenizer::tokenize(QString::fromUtf8(" \t\n\u00a0\u2028 ")).isEmpty());
}
