#pragma once

#include <QList>
#include <QString>

// Splits a text into word and punctuation tokens with ICU's word break rules.
//
// Tokens come in text order with their UTF-16 ranges; whitespace (and other
// invisible runs) gives no token; every punctuation mark is a token of its
// own carrying a punctuation class, and "." "?" "!" (and the other sentence
// terminators of Unicode) carry `SentenceTerminator`. Contractions ("don't"),
// decimals ("3.5") and dotted abbreviations ("e.g") stay one word; hyphens
// split words.
namespace WordTokenizer {

enum class TokenClass {
    Word,
    Punctuation,
    SentenceTerminator,
    OtherPunctuation,
    OpenQuote,
    CloseQuote,
    OpenParenthesis,
    CloseParenthesis,
    Dash,
    WordJoiner,
};

struct Token {
    QString word;
    TokenClass tag = TokenClass::Word;
    qsizetype start = 0;
    qsizetype end = 0;

    bool isPunctuation() const { return tag != TokenClass::Word; }
};

QList<Token> tokenize(const QString& text);

} // namespace WordTokenizer
