// Correcting a 1,000-word transcript with a 500-term vocabulary, with the
// system word list (goal: 5 ms on one core), and with every word pack merged
// in (about a thousand entries).

#include "vocabulary/Vocabulary.h"
#include "vocabulary/WordPacks.h"

#include <benchmark/benchmark.h>

namespace {

// 500 terms: pack entries of every field, the user's own first.
QList<VocabTerm> fiveHundredTerms()
{
    QList<VocabTerm> terms;
    for (const WordPack& pack : WordPacks::all()) {
        for (const VocabTerm& t : pack.entries) {
            if (terms.size() < 500)
                terms.append({t.term, t.variants, QStringLiteral("manual"), 0, 0});
        }
    }
    return terms;
}

// Dictation-like text with mis-heard names, near misses and plain speech.
QString transcript(int words)
{
    static const char* sentences[] = {
        "we moved the cluster to cuban eats last week and it went fine",
        "push the branch to github and then run cubechel get pods",
        "the thread locker agent flagged two laptops this morning",
        "she said the postgres SQL migration should finish before lunch",
        "please send the invoice to accounting before the end of the day",
        "Sentinel-One found nothing on the new kubernetis nodes",
        "the patient takes metforman and lisinopril every morning",
        "our hub spot numbers look better than the quarter before",
        "I think we should review the terraforms with the whole team",
        "let's meet on Thursday to talk about the budget and the hiring plan",
    };
    QString text;
    int count = 0;
    for (int i = 0; count < words; ++i) {
        const QString sentence = QString::fromUtf8(sentences[i % std::size(sentences)]);
        text += (text.isEmpty() ? QString() : QStringLiteral(". ")) + sentence;
        count += int(sentence.split(u' ', Qt::SkipEmptyParts).size());
    }
    return text + u'.';
}

void BM_CorrectTranscript500Terms(benchmark::State& state)
{
    const QList<VocabTerm> terms = fiveHundredTerms();
    const QString text = transcript(1000);
    Vocabulary::isDictionaryWord(QStringLiteral("warm")); // read the word list once, outside the timing
    for (auto _ : state)
        benchmark::DoNotOptimize(Vocabulary::applyCorrectionsTracking(text, terms));
    state.counters["terms"] = double(terms.size());
    state.counters["corrected"] = double(Vocabulary::applyCorrectionsTracking(text, terms).used.size());
}
BENCHMARK(BM_CorrectTranscript500Terms)->Unit(benchmark::kMillisecond);

void BM_CorrectTranscriptAllPacks(benchmark::State& state)
{
    QStringList ids;
    for (const WordPack& pack : WordPacks::all())
        ids.append(pack.id);
    const QList<VocabTerm> terms = WordPacks::merged({}, ids);
    const QString text = transcript(1000);
    Vocabulary::isDictionaryWord(QStringLiteral("warm"));
    for (auto _ : state)
        benchmark::DoNotOptimize(Vocabulary::applyCorrectionsTracking(text, terms));
    state.counters["terms"] = double(terms.size());
}
BENCHMARK(BM_CorrectTranscriptAllPacks)->Unit(benchmark::kMillisecond);

// The exact pass with one regular expression per form, for comparison.
void BM_PlainExactPass500Terms(benchmark::State& state)
{
    const QList<VocabTerm> terms = fiveHundredTerms();
    const QString text = transcript(1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(Vocabulary::applyExactFormsPlain(text, terms));
}
BENCHMARK(BM_PlainExactPass500Terms)->Unit(benchmark::kMillisecond);

} // namespace
