#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <initializer_list>

#include <unicode/unistr.h>

U_NAMESPACE_BEGIN
class BreakIterator;
U_NAMESPACE_END

// Unicode helpers shared by the text transforms, on top of ICU.
//
// Positions are UTF-16 offsets into a QString. A "character" is a grapheme
// cluster (what a reader sees as one character); its properties are those of
// its first code point, so "é" written as e + combining accent is a
// lower-case letter.
namespace TextUtil {

// ICU bridging. icuAlias() does not copy: the QString must outlive the result.
icu::UnicodeString icuAlias(const QString& text);
icu::UnicodeString icuCopy(const QString& text);
QString fromIcu(const icu::UnicodeString& text);

// Code points. codePointAt() decodes a surrogate pair starting at `pos`;
// codePointBefore() the one ending at `pos`. A lone surrogate is returned as is.
char32_t codePointAt(QStringView text, qsizetype pos);
char32_t codePointBefore(QStringView text, qsizetype pos);

// Code point properties.
bool isLetter(char32_t c);            // Alphabetic
bool isUppercase(char32_t c);         // Uppercase
bool isLowercase(char32_t c);         // Lowercase
bool isNumeric(char32_t c);           // any Numeric_Type
bool isLetterOrNumeric(char32_t c);
bool isUppercaseLetter(char32_t c);
bool isLowercaseLetter(char32_t c);
bool isPunctuation(char32_t c);       // general category P*
bool isWhitespace(char32_t c);        // White_Space: spaces, tabs, line breaks
bool isLineBreak(char32_t c);         // LF, VT, FF, CR, NEL, LS, PS

// Trimming sets.
bool isSpaceOrTab(char32_t c);        // Zs and tab
bool isSpaceOrNewline(char32_t c);    // Z*, tab, LF, VT, FF, CR and NEL

// Graphemes. graphemeEnd() is the end of the character starting at `pos`;
// graphemeStart() the start of the character ending at `pos`.
qsizetype graphemeEnd(QStringView text, qsizetype pos);
qsizetype graphemeStart(QStringView text, qsizetype pos);
qsizetype graphemeCount(QStringView text);
// True when every character of the text satisfies the test (empty: true).
bool allCharacters(QStringView text, const std::function<bool(char32_t)>& test);

// The calling thread's character or word break iterator (root locale), set
// on `text`, which must outlive its use; null when ICU cannot provide one.
enum class BreakKind { Character, Word };
icu::BreakIterator* breakIterator(BreakKind kind, const icu::UnicodeString& text);

// Case mapping, full and locale-independent ("ß" upper-cases to "SS").
QString toLower(const QString& text);
QString toUpper(const QString& text);
// The text with the one character starting at `pos` case-mapped.
QString upperCharacterAt(const QString& text, qsizetype pos);
QString lowerCharacterAt(const QString& text, qsizetype pos);

// Trimming by a code point test.
QString trimmed(const QString& text, const std::function<bool(char32_t)>& strip);
QString trimmedEnd(const QString& text, const std::function<bool(char32_t)>& strip);
inline QString trimmed(const QString& text) { return trimmed(text, isSpaceOrNewline); }

// Splits at code points that satisfy `separator`, dropping empty pieces.
QStringList split(const QString& text, const std::function<bool(char32_t)>& separator);
inline QStringList splitWords(const QString& text) { return split(text, isWhitespace); }

// A word table from UTF-8 literals, for function-local statics.
QSet<QString> wordSet(std::initializer_list<const char*> words);

} // namespace TextUtil
