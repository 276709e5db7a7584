#include "text/WordTokenizer.h"

#include "text/TextUtil.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>

#include <algorithm>

namespace WordTokenizer {

namespace {

// Whitespace, controls and format characters make no token.
bool isInvisible(QStringView segment)
{
    for (qsizetype i = 0; i < segment.size();) {
        const char32_t c = TextUtil::codePointAt(segment, i);
        const int8_t type = u_charType(UChar32(c));
        if (!TextUtil::isWhitespace(c) && type != U_CONTROL_CHAR && type != U_FORMAT_CHAR)
            return false;
        i += c > 0xFFFF ? 2 : 1;
    }
    return true;
}

// Straight quotes open after nothing, whitespace or an opening mark.
bool opensHere(const QString& text, qsizetype pos)
{
    if (pos == 0)
        return true;
    const char32_t before = TextUtil::codePointBefore(text, pos);
    if (TextUtil::isWhitespace(before))
        return true;
    const int8_t type = u_charType(UChar32(before));
    return type == U_START_PUNCTUATION || type == U_INITIAL_PUNCTUATION;
}

TokenClass classify(char32_t c, const QString& text, qsizetype pos)
{
    if (u_hasBinaryProperty(UChar32(c), UCHAR_S_TERM))
        return TokenClass::SentenceTerminator;
    const bool quote = u_hasBinaryProperty(UChar32(c), UCHAR_QUOTATION_MARK);
    switch (u_charType(UChar32(c))) {
    case U_DASH_PUNCTUATION:
        return TokenClass::Dash;
    case U_START_PUNCTUATION:
        return quote ? TokenClass::OpenQuote : TokenClass::OpenParenthesis;
    case U_END_PUNCTUATION:
        return quote ? TokenClass::CloseQuote : TokenClass::CloseParenthesis;
    case U_INITIAL_PUNCTUATION:
        return TokenClass::OpenQuote;
    case U_FINAL_PUNCTUATION:
        return TokenClass::CloseQuote;
    case U_CONNECTOR_PUNCTUATION:
        return TokenClass::WordJoiner;
    case U_OTHER_PUNCTUATION:
        if (quote)
            return opensHere(text, pos) ? TokenClass::OpenQuote : TokenClass::CloseQuote;
        if (c == ',' || c == ';' || c == ':')
            return TokenClass::Punctuation;
        return TokenClass::OtherPunctuation;
    default:
        return TokenClass::Word;
    }
}

// A segment of several code points that starts with punctuation (a mark
// followed by combining marks, or marks the break rules kept together) is
// cut into one token per punctuation mark.
void appendSegment(QList<Token>& out, const QString& text, qsizetype start, qsizetype end)
{
    const QStringView segment = QStringView(text).mid(start, end - start);
    if (isInvisible(segment))
        return;
    const char32_t first = TextUtil::codePointAt(text, start);
    if (!TextUtil::isPunctuation(first)) {
        out.append({ segment.toString(), TokenClass::Word, start, end });
        return;
    }
    qsizetype pos = start;
    while (pos < end) {
        qsizetype next = std::min(TextUtil::graphemeEnd(text, pos), end);
        const char32_t c = TextUtil::codePointAt(text, pos);
        if (!TextUtil::isPunctuation(c)) {
            // Whatever follows the marks stays one word.
            next = end;
            out.append({ text.mid(pos, next - pos), TokenClass::Word, pos, next });
        } else {
            out.append({ text.mid(pos, next - pos), classify(c, text, pos), pos, next });
        }
        pos = next;
    }
}

} // namespace

QList<Token> tokenize(const QString& text)
{
    QList<Token> out;
    if (text.isEmpty())
        return out;
    const icu::UnicodeString subject = TextUtil::icuAlias(text);
    icu::BreakIterator* it = TextUtil::breakIterator(TextUtil::BreakKind::Word, subject);
    if (!it) {
        // No break rules: whitespace-separated words.
        qsizetype pos = 0;
        for (const QString& word : TextUtil::splitWords(text)) {
            pos = text.indexOf(word, pos);
            out.append({ word, TokenClass::Word, pos, pos + word.size() });
            pos += word.size();
        }
        return out;
    }
    int32_t start = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next())
        appendSegment(out, text, start, end);
    return out;
}

} // namespace WordTokenizer
