// Transcript correction by the vocabulary: the exact pass, the near-miss
// pass, the word tests they share and the recognizer prompt.
#include "vocabulary/Vocabulary.h"

#include "text/Regex.h"
#include "text/TextUtil.h"
#include "vocabulary/WordLists.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <bitset>
#include <memory>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace Vocabulary {

namespace {

using TextUtil::codePointAt;

bool isAscii(QStringView s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// The user-perceived characters of a text.
QStringList graphemes(const QString& s)
{
    QStringList out;
    for (qsizetype i = 0; i < s.size();) {
        const qsizetype e = TextUtil::graphemeEnd(s, i);
        out.append(s.mid(i, e - i));
        i = e;
    }
    return out;
}

template <typename Seq>
int editDistance(const Seq& a, const Seq& b)
{
    const qsizetype n = a.size(), m = b.size();
    if (n == 0)
        return int(m);
    if (m == 0)
        return int(n);
    std::vector<int> row(size_t(m) + 1);
    for (qsizetype j = 0; j <= m; ++j)
        row[size_t(j)] = int(j);
    for (qsizetype i = 1; i <= n; ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= m; ++j) {
            const int up = row[size_t(j)];
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            row[size_t(j)] = std::min({up + 1, row[size_t(j - 1)] + 1, diagonal + cost});
            diagonal = up;
        }
    }
    return row[size_t(m)];
}

// Edit distance of two ASCII keys, or limit + 1 once it must exceed limit.
int boundedDistance(QStringView a, QStringView b, int limit)
{
    const qsizetype n = a.size(), m = b.size();
    if (std::abs(int(n - m)) > limit)
        return limit + 1;
    int row[64 + 1];
    if (m > 64)
        return std::min(editDistance(a, b), limit + 1);
    for (qsizetype j = 0; j <= m; ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= n; ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        int best = row[0];
        for (qsizetype j = 1; j <= m; ++j) {
            const int up = row[j];
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            row[j] = std::min({up + 1, row[j - 1] + 1, diagonal + cost});
            diagonal = up;
            best = std::min(best, row[j]);
        }
        if (best > limit)
            return limit + 1;
    }
    return std::min(row[m], limit + 1);
}

// A lower-case term: all lower case and beginning with a letter.
bool isLowerCaseTerm(const QString& term)
{
    return !term.isEmpty() && term == TextUtil::toLower(term) && TextUtil::isLetter(codePointAt(term, 0));
}

QString capitalized(const QString& term)
{
    return TextUtil::upperCharacterAt(term, 0);
}

// Full case folding, as the case-insensitive matcher compares.
QString folded(const QString& text)
{
    if (isAscii(text))
        return text.toLower();
    icu::UnicodeString s = TextUtil::icuCopy(text);
    s.foldCase(U_FOLD_CASE_DEFAULT);
    return TextUtil::fromIcu(s);
}

// Which three-unit runs occur in the folded text: a bit table that can only
// err towards "maybe". A form none of whose runs is missing may match.
class GramFilter {
public:
    void reset(const QString& text)
    {
        m_folded = folded(text);
        m_bits.reset();
        for (qsizetype i = 0; i + 3 <= m_folded.size(); ++i)
            m_bits.set(slot(m_folded, i));
    }
    bool mayContain(const QString& form) const
    {
        const QString f = folded(form);
        if (f.size() < 3)
            return m_folded.contains(f);
        for (qsizetype i = 0; i + 3 <= f.size(); ++i) {
            if (!m_bits.test(slot(f, i)))
                return false;
        }
        return true;
    }

private:
    static constexpr size_t bits = size_t(1) << 18;
    static size_t slot(const QString& s, qsizetype i)
    {
        const quint64 k = quint64(s[i].unicode()) | quint64(s[i + 1].unicode()) << 16 | quint64(s[i + 2].unicode()) << 32;
        return size_t((k * 0x9E3779B97F4A7C15ull) >> 40) & (bits - 1);
    }
    QString m_folded;
    std::bitset<bits> m_bits;
};

// The forms of one term, longest first.
QStringList formsOf(const VocabTerm& term)
{
    QStringList forms;
    QSet<QString> seen;
    auto put = [&](const QString& f) {
        if (!f.isEmpty() && !seen.contains(f)) {
            seen.insert(f);
            forms.append(f);
        }
    };
    put(term.term);
    for (const QString& v : term.variants)
        put(v);
    for (const QString& s : spokenForms(term.term))
        put(s);
    QList<std::pair<qsizetype, QString>> sized;
    for (const QString& f : forms)
        sized.append({TextUtil::graphemeCount(f), f});
    std::stable_sort(sized.begin(), sized.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList out;
    for (const auto& s : sized)
        out.append(s.second);
    return out;
}

// Replaces every whole-word, case-insensitive occurrence of the form.
QString replaceForm(const QString& text, const QString& form, const QString& term, bool lowerTerm)
{
    const auto re = Regex::compile(QStringLiteral("\\b") + Regex::escape(form) + QStringLiteral("\\b"),
                                   Regex::CaseInsensitive);
    if (!re)
        return text;
    // Matches are found on the text before this form's replacements, so the
    // sentence test sees the same text as a last-to-first walk would.
    return re->replaceEach(text, [&](const RegexMatch& m) -> std::optional<QString> {
        if (lowerTerm && TextUtil::isUppercase(codePointAt(text, m.start())) && opensSentence(text, m.start()))
            return capitalized(term);
        return term;
    });
}

VocabularyServices::Corrected exactPass(const QString& input, const QList<VocabTerm>& terms, bool filtered)
{
    VocabularyServices::Corrected out {input, {}};
    QString& text = out.result;
    auto filter = filtered ? std::make_unique<GramFilter>() : nullptr;
    bool stale = true;
    for (const VocabTerm& term : terms) {
        if (term.term.isEmpty())
            continue;
        const bool lowerTerm = isLowerCaseTerm(term.term);
        const QString before = text;
        for (const QString& form : formsOf(term)) {
            if (filter) {
                if (stale) {
                    filter->reset(text);
                    stale = false;
                }
                if (!filter->mayContain(form))
                    continue;
            }
            const QString next = replaceForm(text, form, term.term, lowerTerm);
            if (next != text) {
                text = next;
                stale = true;
            }
        }
        if (text != before)
            out.used.append(term.term);
    }
    return out;
}

bool isApostrophe(QChar c)
{
    return c == u'\'' || c == u'\u2019';
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiAlnum(QChar c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9');
}

struct WordSpan {
    qsizetype start;
    qsizetype end;
};

// The matches of [A-Za-z][A-Za-z0-9-]*[A-Za-z0-9], left to right.
QList<WordSpan> asciiWords(const QString& text)
{
    QList<WordSpan> out;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        if (!isAsciiLetter(text[i])) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && (isAsciiAlnum(text[j]) || text[j] == u'-'))
            ++j;
        qsizetype k = j;
        while (k > i + 1 && text[k - 1] == u'-')
            --k;
        if (k > i + 1) {
            out.append({i, k});
            i = k;
        } else {
            ++i;
        }
    }
    return out;
}

bool dictionaryWordIn(const WordLists::SystemWords& lists, const QString& word)
{
    const QString w = TextUtil::toLower(word);
    if (w.isEmpty() || w.contains(u' '))
        return false;
    for (qsizetype i = 0; i < w.size(); i = TextUtil::graphemeEnd(w, i)) {
        const char32_t c = codePointAt(w, i);
        if (!TextUtil::isLetter(c) && c != '\'')
            return false;
    }
    if (WordLists::commonWords().contains(w) || lists.words.contains(w))
        return true;
    static const char* endings[] = {"'s", "es", "s", "ed", "d", "ing"};
    for (const char* e : endings) {
        const QString ending = QString::fromLatin1(e);
        if (w.size() > ending.size() + 2 && w.endsWith(ending) && lists.words.contains(w.chopped(ending.size())))
            return true;
    }
    return false;
}

bool cutOffWordIn(const WordLists::SystemWords& lists, const QString& word)
{
    const QString w = TextUtil::toLower(word);
    if (w.isEmpty() || lists.sorted.isEmpty())
        return false;
    for (qsizetype i = 0; i < w.size(); i = TextUtil::graphemeEnd(w, i)) {
        if (!TextUtil::isLetter(codePointAt(w, i)))
            return false;
    }
    auto it = std::lower_bound(lists.sorted.begin(), lists.sorted.end(), w);
    for (int looked = 0; looked < 2 && it != lists.sorted.end(); ++looked, ++it) {
        if (*it == w)
            continue;
        return it->startsWith(w);
    }
    return false;
}

} // namespace

QStringList spokenForms(const QString& term)
{
    const QStringList words = term.split(u' ', Qt::SkipEmptyParts);
    bool changed = false;
    QStringList out;
    for (const QString& word : words) {
        QStringList parts;
        QString part;
        qsizetype index = 0;
        char32_t previous = 0;
        for (qsizetype i = 0; i < word.size(); i = TextUtil::graphemeEnd(word, i), ++index) {
            const qsizetype e = TextUtil::graphemeEnd(word, i);
            const char32_t c = codePointAt(word, i);
            if (c == '-' && e - i == 1) {
                parts.append(part);
                part.clear();
            } else {
                if (index >= 1 && TextUtil::isUppercase(c) && TextUtil::isLowercase(previous) && !part.isEmpty()) {
                    parts.append(part);
                    part.clear();
                }
                part += QStringView(word).mid(i, e - i);
            }
            previous = c;
        }
        parts.append(part);
        const bool split = parts.size() >= 2 && std::all_of(parts.begin(), parts.end(), [](const QString& p) {
            return TextUtil::graphemeCount(p) >= 2;
        });
        if (split) {
            changed = true;
            out.append(parts.join(u' '));
        } else {
            out.append(word);
        }
    }
    if (!changed)
        return {};
    return {out.join(u' ')};
}

bool opensSentence(const QString& text, qsizetype position)
{
    auto unit = [&](qsizetype i) -> char16_t {
        const QChar c = text[i];
        return c.isSurrogate() ? u' ' : c.unicode();
    };
    qsizetype i = std::min(position, text.size()) - 1;
    static const QString skipped = QStringLiteral(" \t\"'\u201C\u2018([");
    while (i >= 0 && skipped.contains(QChar(unit(i))))
        --i;
    if (i < 0)
        return true;
    const char16_t c = unit(i);
    if (c == u'\n' || c == u'.' || c == u'!' || c == u'?')
        return true;
    if (c == u'-' || c == u'\u2022' || c == u'*') {
        qsizetype j = i - 1;
        while (j >= 0 && (unit(j) == u' ' || unit(j) == u'\t'))
            --j;
        return j < 0 || unit(j) == u'\n';
    }
    return false;
}

QString closeKey(const QString& spelling)
{
    const QString lowered = TextUtil::toLower(spelling);
    QString key;
    key.reserve(lowered.size());
    for (const QChar c : lowered) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            key += c;
    }
    return key;
}

int levenshtein(const QString& a, const QString& b)
{
    if (isAscii(a) && isAscii(b))
        return editDistance(QStringView(a), QStringView(b));
    // Canonically equivalent characters are equal.
    return editDistance(graphemes(a.normalized(QString::NormalizationForm_C)),
                        graphemes(b.normalized(QString::NormalizationForm_C)));
}

bool isSpecialized(const QString& term)
{
    for (const QString& word : term.split(u' ', Qt::SkipEmptyParts)) {
        if (word.contains(u'-'))
            return true;
        qsizetype count = 0;
        bool innerCapital = false;
        bool letter = false;
        for (qsizetype i = 0; i < word.size(); i = TextUtil::graphemeEnd(word, i), ++count) {
            const char32_t c = codePointAt(word, i);
            if (u_charType(UChar32(c)) == U_DECIMAL_DIGIT_NUMBER)
                return true;
            if (count >= 1 && TextUtil::isUppercase(c))
                innerCapital = true;
            letter = letter || TextUtil::isLetter(c);
        }
        if (count >= 2 && (innerCapital || (letter && word == TextUtil::toUpper(word))))
            return true;
    }
    return false;
}

bool isDictionaryWord(const QString& word)
{
    return dictionaryWordIn(*WordLists::systemWords(), word);
}

bool isCutOffWord(const QString& word)
{
    return cutOffWordIn(*WordLists::systemWords(), word);
}

VocabularyServices::Corrected applyExactFormsPlain(const QString& text, const QList<VocabTerm>& terms)
{
    return exactPass(text, terms, false);
}

VocabularyServices::Corrected applyExactForms(const QString& text, const QList<VocabTerm>& terms)
{
    return exactPass(text, terms, true);
}

VocabularyServices::Corrected applyCorrectionsTracking(const QString& text, const QList<VocabTerm>& terms)
{
    VocabularyServices::Corrected exact = applyExactForms(text, terms);
    const auto lists = WordLists::systemWords();
    WordTest isWord, isCutOff;
    if (!lists->words.isEmpty()) {
        isWord = [lists](const QString& w) { return dictionaryWordIn(*lists, w); };
        isCutOff = [lists](const QString& w) { return cutOffWordIn(*lists, w); };
    }
    const VocabularyServices::Corrected close = applyCloseSpellings(exact.result, terms, isWord, isCutOff);
    for (const QString& name : close.used) {
        if (!exact.used.contains(name))
            exact.used.append(name);
    }
    exact.result = close.result;
    return exact;
}

VocabularyServices::Corrected applyCloseSpellings(const QString& input, const QList<VocabTerm>& terms,
    const WordTest& isWord, const WordTest& isCutOff)
{
    struct Claim {
        QString term;
        bool pack = false;
    };
    QHash<QString, Claim> table;
    QSet<QString> ambiguous;
    QSet<QString> spellings;
    for (const VocabTerm& t : terms) {
        spellings.insert(t.term);
        const QString key = closeKey(t.term);
        if (key.size() < 5)
            continue;
        auto it = table.find(key);
        if (it == table.end())
            table.insert(key, {t.term, t.source == QLatin1String("pack")});
        else if (it->term != t.term)
            ambiguous.insert(key);
        else
            *it = {t.term, t.source == QLatin1String("pack")};
    }
    for (const QString& key : ambiguous)
        table.remove(key);
    if (table.isEmpty())
        return {input, {}};

    // Candidate keys by length; an ambiguous key has no term.
    struct Candidate {
        QString key;
        const Claim* claim;
    };
    QHash<qsizetype, QList<Candidate>> byLength;
    QStringList sortedKeys = table.keys();
    std::sort(sortedKeys.begin(), sortedKeys.end());
    for (const QString& key : sortedKeys)
        byLength[key.size()].append({key, &table.find(key).value()});
    for (const QString& key : ambiguous)
        byLength[key.size()].append({key, nullptr});

    // The unique candidate at exactly `distance`, or none; `found` counts them.
    auto near = [&](const QString& key, int distance, qsizetype minLength, bool sameFirst,
                    int& found) -> const Candidate* {
        const Candidate* only = nullptr;
        found = 0;
        for (qsizetype len = key.size() - 1; len <= key.size() + 1; ++len) {
            if (len < minLength)
                continue;
            const auto bucket = byLength.constFind(len);
            if (bucket == byLength.constEnd())
                continue;
            for (const Candidate& c : *bucket) {
                if (sameFirst && c.key[0] != key[0])
                    continue;
                if (boundedDistance(key, c.key, distance) == distance) {
                    ++found;
                    only = &c;
                }
            }
        }
        return found == 1 ? only : nullptr;
    };

    QString text = input;
    QStringList used;
    const QList<WordSpan> words = asciiWords(input);
    for (auto w = words.crbegin(); w != words.crend(); ++w) {
        const QString word = input.mid(w->start, w->end - w->start);
        const QString key = closeKey(word);
        if (key.size() < 5 || spellings.contains(word) || ambiguous.contains(key))
            continue;
        QString target;
        bool plural = false;
        if (const auto it = table.constFind(key); it != table.constEnd()) {
            target = it->term;
        } else if (key.endsWith(u's') && table.contains(key.chopped(1))) {
            target = table.value(key.chopped(1)).term + u's';
            plural = true;
        } else {
            if (!isWord)
                continue;
            if (word.contains(u'-') || isWord(word) || (isCutOff && isCutOff(word)))
                continue;
            int found = 0;
            const Candidate* one = near(key, 1, 0, false, found);
            if (found >= 1) {
                if (!one || !one->claim)
                    continue;
                if (one->claim->pack && one->key.size() <= 6)
                    continue;
                target = one->claim->term;
            } else {
                const Candidate* two = near(key, 2, 9, true, found);
                if (!two || !two->claim)
                    continue;
                target = two->claim->term;
            }
        }
        if (target == word)
            continue;
        if ((target.contains(u'\'') || target.contains(u'\u2019')) && w->end < input.size() && isApostrophe(input[w->end]))
            continue;
        QString replacement = target;
        if (isLowerCaseTerm(target) && TextUtil::isUppercase(codePointAt(word, 0)) && opensSentence(text, w->start))
            replacement = capitalized(target);
        if (replacement == word)
            continue; // already right: nothing corrected, nothing to count
        text.replace(w->start, w->end - w->start, replacement);
        QString name = target;
        if (plural || (target.endsWith(u's') && !table.contains(key) && table.contains(key.chopped(1))))
            name = target.chopped(1);
        if (!used.contains(name))
            used.append(name);
    }
    return {text, used};
}

QString promptBias(const QList<VocabTerm>& terms, int limit)
{
    QStringList spellings;
    for (const VocabTerm& t : terms) {
        if (!t.term.isEmpty())
            spellings.append(t.term);
    }
    QStringList picked;
    for (const QString& s : spellings) {
        if (picked.size() >= limit)
            break;
        if (isSpecialized(s))
            picked.append(s);
    }
    for (const QString& s : spellings) {
        if (picked.size() >= limit)
            break;
        if (!isSpecialized(s))
            picked.append(s);
    }
    QStringList out;
    QSet<QString> seen;
    for (const QString& s : picked) {
        const QString k = TextUtil::toLower(s);
        if (!seen.contains(k)) {
            seen.insert(k);
            out.append(s);
        }
    }
    if (out.isEmpty())
        return {};
    return QStringLiteral("Vocabulary: ") + out.join(QStringLiteral(", ")) + u'.';
}

} // namespace Vocabulary
