// Feeds arbitrary transcripts and vocabularies through the vocabulary's
// correction and learning rules. Crashes, sanitizer reports and hangs are
// libFuzzer's; the fast exact pass must give the plain pass's text.
//
// Input: UTF-8 lines. The first line is the transcript (a literal "\n"
// inside it becomes a line feed); each further line is a term in the word-pack
// form "term | variant, variant", a leading "*" marking a pack entry.

#include "vocabulary/Vocabulary.h"
#include "vocabulary/WordLists.h"
#include "vocabulary/WordPacks.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// A word list of a few entries, so both near-miss paths run.
const QSet<QString>& words()
{
    static const QSet<QString> set {QStringLiteral("the"), QStringLiteral("cuban"), QStringLiteral("eats"),
                                    QStringLiteral("receive"), QStringLiteral("terraform"), QStringLiteral("spot")};
    return set;
}

bool isWord(const QString& w)
{
    return words().contains(w.toLower());
}

bool isCutOff(const QString& w)
{
    const QString lower = w.toLower();
    for (const QString& word : words()) {
        if (word.size() > lower.size() && word.startsWith(lower))
            return true;
    }
    return false;
}

void fail(const char* what, const QString& text)
{
    fprintf(stderr, "%s: %s\n", what, text.toUtf8().constData());
    abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // No system word list: the default pass then runs without one.
    WordLists::setSystemWordsPath(QStringLiteral("/nonexistent/words"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype newline = input.indexOf(u'\n');
    QString text = newline < 0 ? input : input.left(newline);
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    QList<VocabTerm> terms;
    if (newline >= 0) {
        for (const QString& line : input.mid(newline + 1).split(u'\n')) {
            const bool pack = line.startsWith(u'*');
            for (VocabTerm t : WordPacks::parse(pack ? line.mid(1) : line)) {
                t.source = pack ? QStringLiteral("pack") : QStringLiteral("manual");
                terms.append(t);
            }
        }
    }

    const auto fast = Vocabulary::applyExactForms(text, terms);
    const auto plain = Vocabulary::applyExactFormsPlain(text, terms);
    if (fast.result != plain.result || fast.used != plain.used)
        fail("the fast exact pass differs", text);

    Vocabulary::applyCorrectionsTracking(text, terms);
    Vocabulary::applyCloseSpellings(text, terms, isWord, isCutOff);
    Vocabulary::promptBias(terms, 48);
    WordPacks::merged({}, {QStringLiteral("dev")});

    // Learning rules over the transcript against its corrected form.
    if (const auto span = Vocabulary::correctionSpan(text, fast.result)) {
        if (span->term.isEmpty() || span->variant.isEmpty())
            fail("an empty span", text);
        Vocabulary::learnVerdict(span->variant, span->term);
    }
    for (const VocabTerm& t : terms) {
        Vocabulary::learnVerdict(text, t.term);
        Vocabulary::teachOutcome(text, t.term);
        Vocabulary::spokenForms(t.term);
        Vocabulary::isSpecialized(t.term);
    }
    Vocabulary::spokenForm(text);
    for (qsizetype i = 0; i <= text.size(); ++i)
        Vocabulary::opensSentence(text, i);
    return 0;
}
