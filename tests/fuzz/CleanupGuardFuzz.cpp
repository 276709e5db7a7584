// Feeds arbitrary pairs of texts through the guards (every measure, detector
// and repair) as a raw transcript and a rewrite. Crashes, sanitizer reports
// and hangs are libFuzzer's; the few properties below abort.
//
// Input: the raw transcript, a NUL byte, the rewrite, both UTF-8. Without a
// NUL byte the input is cut in half.

#include "llm/CleanupGuard.h"

#include "../llm/FullAlignment.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "cleanup guard fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 20000)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(bytes, 0, size);
    const size_t cut = nul ? size_t(static_cast<const char*>(nul) - bytes) : size / 2;
    const QString raw = QString::fromUtf8(bytes, qsizetype(cut));
    const size_t rest = nul ? cut + 1 : cut;
    const QString cleaned = QString::fromUtf8(bytes + rest, qsizetype(size - rest));

    for (const auto& token : CleanupGuard::wordTokens(raw))
        check(token.start >= 0 && token.start < token.end && token.end <= raw.size(), "token range");
    CleanupGuard::words(raw);
    CleanupGuard::contentWords(cleaned);
    for (const QString& sentence : CleanupGuard::sentences(raw))
        check(!sentence.isEmpty(), "empty sentence");

    QStringList a;
    QStringList b;
    for (const auto& token : CleanupGuard::wordTokens(raw))
        a.append(token.lower);
    for (const auto& token : CleanupGuard::wordTokens(cleaned))
        b.append(token.lower);
    // The alignment picks the pairs the whole table picks (checked where the
    // table is small enough to make).
    if (qint64(a.size()) * qint64(b.size()) <= 600000)
        check(CleanupGuard::alignedPairs(a, b) == fullAlignedPairs(a, b), "alignment differs from the whole table");
    for (const auto& gap : CleanupGuard::gaps(a, b)) {
        check(gap.raw.start <= gap.raw.end && gap.raw.end <= a.size(), "raw gap");
        check(gap.cleaned.start <= gap.cleaned.end && gap.cleaned.end <= b.size(), "cleaned gap");
    }

    CleanupGuard::looksDegenerate(cleaned);
    CleanupGuard::looksLikeAnswer(raw, cleaned);
    CleanupGuard::dropsContent(raw, cleaned);
    CleanupGuard::dropsSentence(raw, cleaned);
    CleanupGuard::dropsRun(raw, cleaned);
    CleanupGuard::tooLongToAlign(raw, cleaned);

    const QString unwrapped = CleanupGuard::stripAnswerWrapper(cleaned);
    const QString unechoed = CleanupGuard::stripEchoPrefix(unwrapped, raw);
    check(unechoed.size() <= unwrapped.size(), "echo strip grew the text");
    // Nothing to restore when the rewrite is the transcript itself.
    check(CleanupGuard::restorePerson(raw, raw) == raw, "restore changed identical texts");
    CleanupGuard::restorePerson(raw, unechoed);
    const QString kept = CleanupGuard::withoutTakeBacks(raw);
    check(kept.size() <= raw.size(), "take-back removal grew the text");
    for (const QString& word : raw.split(QLatin1Char(' ')))
        CleanupGuard::isPauseCapital(word);
    return 0;
}
