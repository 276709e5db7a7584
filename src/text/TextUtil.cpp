#include "text/TextUtil.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <memory>

namespace TextUtil {

icu::UnicodeString icuAlias(const QString& text)
{
    return icu::UnicodeString(false, reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}

icu::UnicodeString icuCopy(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

char32_t codePointAt(QStringView text, qsizetype pos)
{
    if (pos < 0 || pos >= text.size())
        return 0;
    const char16_t c = text[pos].unicode();
    if (QChar::isHighSurrogate(c) && pos + 1 < text.size() && QChar::isLowSurrogate(text[pos + 1].unicode()))
        return QChar::surrogateToUcs4(c, text[pos + 1].unicode());
    return c;
}

char32_t codePointBefore(QStringView text, qsizetype pos)
{
    if (pos <= 0 || pos > text.size())
        return 0;
    const char16_t c = text[pos - 1].unicode();
    if (QChar::isLowSurrogate(c) && pos >= 2 && QChar::isHighSurrogate(text[pos - 2].unicode()))
        return QChar::surrogateToUcs4(text[pos - 2].unicode(), c);
    return c;
}

bool isLetter(char32_t c) { return u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC); }
bool isUppercase(char32_t c) { return u_hasBinaryProperty(UChar32(c), UCHAR_UPPERCASE); }
bool isLowercase(char32_t c) { return u_hasBinaryProperty(UChar32(c), UCHAR_LOWERCASE); }
bool isNumeric(char32_t c) { return u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE; }
bool isLetterOrNumeric(char32_t c) { return isLetter(c) || isNumeric(c); }
bool isUppercaseLetter(char32_t c) { return isLetter(c) && isUppercase(c); }
bool isLowercaseLetter(char32_t c) { return isLetter(c) && isLowercase(c); }
bool isPunctuation(char32_t c) { return (U_GET_GC_MASK(UChar32(c)) & U_GC_P_MASK) != 0; }
bool isWhitespace(char32_t c) { return u_isUWhiteSpace(UChar32(c)); }

bool isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isSpaceOrTab(char32_t c)
{
    return c == '\t' || u_charType(UChar32(c)) == U_SPACE_SEPARATOR;
}

bool isSpaceOrNewline(char32_t c)
{
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85)
        return true;
    return (U_GET_GC_MASK(UChar32(c)) & U_GC_Z_MASK) != 0;
}

icu::BreakIterator* breakIterator(BreakKind kind, const icu::UnicodeString& text)
{
    // One iterator of each kind per thread, kept for the life of the thread.
    auto make = [](BreakKind k) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(k == BreakKind::Word
                ? icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status)
                : icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(created) : nullptr;
    };
    thread_local const std::unique_ptr<icu::BreakIterator> character = make(BreakKind::Character);
    thread_local const std::unique_ptr<icu::BreakIterator> word = make(BreakKind::Word);
    icu::BreakIterator* it = kind == BreakKind::Word ? word.get() : character.get();
    if (!it)
        return nullptr;
    // A long text goes through a UText, which the iterator takes without
    // copying the text (given the string itself, it copies it: a cost that
    // grows with the text at every call, which callers make once per
    // character). A short one is copied, which costs less than the UText.
    if (text.length() <= 256) {
        it->setText(text);
        return it;
    }
    UErrorCode status = U_ZERO_ERROR;
    UText ut = UTEXT_INITIALIZER;
    utext_openConstUnicodeString(&ut, &text, &status);
    it->setText(&ut, status);
    utext_close(&ut);
    return U_SUCCESS(status) ? it : nullptr;
}

namespace {

// Characters below U+0300 never join the next one, except CR + LF.
bool simpleBoundaryAfter(QStringView text, qsizetype pos)
{
    const char16_t c = text[pos].unicode();
    if (c >= 0x300 || c == '\r')
        return false;
    return pos + 1 >= text.size() || text[pos + 1].unicode() < 0x300;
}

// The character iterator on a text, for one call.
struct IteratorOnText {
    explicit IteratorOnText(QStringView text)
        : subject(false, reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()))
        , it(breakIterator(BreakKind::Character, subject))
    {
    }
    const icu::UnicodeString subject;
    icu::BreakIterator* it;
};

// Code point step, the fallback when ICU cannot serve.
qsizetype nextCodePoint(QStringView text, qsizetype pos)
{
    return pos + (codePointAt(text, pos) > 0xFFFF ? 2 : 1);
}

} // namespace

qsizetype graphemeEnd(QStringView text, qsizetype pos)
{
    if (pos < 0)
        pos = 0;
    if (pos >= text.size())
        return text.size();
    if (simpleBoundaryAfter(text, pos))
        return pos + 1;
    if (text[pos] == u'\r' && pos + 1 < text.size() && text[pos + 1] == u'\n')
        return pos + 2;
    IteratorOnText t(text);
    if (!t.it)
        return nextCodePoint(text, pos);
    const int32_t next = t.it->following(int32_t(pos));
    return next == icu::BreakIterator::DONE ? text.size() : next;
}

qsizetype graphemeStart(QStringView text, qsizetype pos)
{
    if (pos > text.size())
        pos = text.size();
    if (pos <= 0)
        return 0;
    const char16_t c = text[pos - 1].unicode();
    if (c < 0x300 && !(c == '\n' && pos >= 2 && text[pos - 2] == u'\r'))
        return pos - 1;
    IteratorOnText t(text);
    if (!t.it)
        return pos - (codePointBefore(text, pos) > 0xFFFF ? 2 : 1);
    const int32_t prev = t.it->preceding(int32_t(pos));
    return prev == icu::BreakIterator::DONE ? 0 : prev;
}

qsizetype graphemeCount(QStringView text)
{
    qsizetype count = 0;
    bool simple = true;
    for (qsizetype i = 0; i < text.size() && simple; ++i)
        simple = text[i].unicode() < 0x300 && text[i] != u'\r';
    if (simple)
        return text.size();
    IteratorOnText t(text);
    if (!t.it) {
        for (qsizetype i = 0; i < text.size(); i = nextCodePoint(text, i))
            ++count;
        return count;
    }
    for (int32_t p = t.it->first(); (p = t.it->next()) != icu::BreakIterator::DONE;)
        ++count;
    return count;
}

bool allCharacters(QStringView text, const std::function<bool(char32_t)>& test)
{
    for (qsizetype i = 0; i < text.size(); i = graphemeEnd(text, i)) {
        if (!test(codePointAt(text, i)))
            return false;
    }
    return true;
}

namespace {

bool isAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

namespace {

QString mapCase(const QString& text, bool upper)
{
    if (isAscii(text))
        return upper ? text.toUpper() : text.toLower();
    icu::UnicodeString s = icuCopy(text);
    if (upper)
        s.toUpper(icu::Locale::getRoot());
    else
        s.toLower(icu::Locale::getRoot());
    return fromIcu(s);
}

} // namespace

QString toLower(const QString& text) { return mapCase(text, false); }
QString toUpper(const QString& text) { return mapCase(text, true); }

namespace {

QString mapCharacterAt(const QString& text, qsizetype pos, QString (*map)(const QString&))
{
    if (pos < 0 || pos >= text.size())
        return text;
    const qsizetype end = graphemeEnd(text, pos);
    const QString mapped = map(text.mid(pos, end - pos));
    if (mapped == QStringView(text).mid(pos, end - pos))
        return text;
    QString out = text;
    out.replace(pos, end - pos, mapped);
    return out;
}

} // namespace

QString upperCharacterAt(const QString& text, qsizetype pos) { return mapCharacterAt(text, pos, toUpper); }
QString lowerCharacterAt(const QString& text, qsizetype pos) { return mapCharacterAt(text, pos, toLower); }

QString trimmed(const QString& text, const std::function<bool(char32_t)>& strip)
{
    qsizetype start = 0;
    while (start < text.size()) {
        const char32_t c = codePointAt(text, start);
        if (!strip(c))
            break;
        start += c > 0xFFFF ? 2 : 1;
    }
    qsizetype end = text.size();
    while (end > start) {
        const char32_t c = codePointBefore(text, end);
        if (!strip(c))
            break;
        end -= c > 0xFFFF ? 2 : 1;
    }
    if (start == 0 && end == text.size())
        return text;
    return text.mid(start, end - start);
}

QString trimmedEnd(const QString& text, const std::function<bool(char32_t)>& strip)
{
    qsizetype end = text.size();
    while (end > 0) {
        const char32_t c = codePointBefore(text, end);
        if (!strip(c))
            break;
        end -= c > 0xFFFF ? 2 : 1;
    }
    return end == text.size() ? text : text.left(end);
}

QStringList split(const QString& text, const std::function<bool(char32_t)>& separator)
{
    QStringList out;
    qsizetype pieceStart = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const char32_t c = codePointAt(text, i);
        const qsizetype next = i + (c > 0xFFFF ? 2 : 1);
        if (separator(c)) {
            if (i > pieceStart)
                out.append(text.mid(pieceStart, i - pieceStart));
            pieceStart = next;
        }
        i = next;
    }
    if (text.size() > pieceStart)
        out.append(text.mid(pieceStart));
    return out;
}

QSet<QString> wordSet(std::initializer_list<const char*> words)
{
    QSet<QString> set;
    set.reserve(qsizetype(words.size()));
    for (const char* word : words)
        set.insert(QString::fromUtf8(word));
    return set;
}

} // namespace TextUtil
