#pragma once

#include "text/RegexMatch.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexPattern;
class RegexMatcher;
U_NAMESPACE_END

// A compiled ICU regular expression. Patterns are used exactly as written
// (ICU syntax); positions are UTF-16 offsets into the QString searched.
//
// Fixed patterns are meant to live in function-local statics, which compiles
// them once on first use, thread-safely:
//
//     static const Regex re(QStringLiteral(R"(\bfoo\b)"), Regex::CaseInsensitive);
//
// A compiled Regex is immutable and may be used from any thread at once.
class Regex {
public:
    enum Option {
        NoOptions = 0,
        CaseInsensitive = 1 << 0,
        DotMatchesLineBreaks = 1 << 1,
        MultiLine = 1 << 2,
    };
    using Options = int;

    // A fixed pattern that does not compile is a programming error: it
    // asserts in debug builds and never matches in release builds.
    explicit Regex(const QString& pattern, Options options = NoOptions);
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;

    // Compiles a pattern that may be invalid (built at run time); nullopt
    // when it does not compile.
    static std::optional<Regex> compile(const QString& pattern, Options options = NoOptions);

    // The pattern for the literal text: every metacharacter backslash-escaped.
    static QString escape(const QString& literal);

    bool isValid() const { return m_pattern != nullptr; }
    const QString& pattern() const { return m_source; }

    // Matching is restricted to [from, to) (to < 0: the end of the text). As
    // with ICU regions, look-arounds do not see past the bounds and ^/$ match
    // at them.
    std::optional<RegexMatch> firstMatch(const QString& text, qsizetype from = 0, qsizetype to = -1) const;
    QList<RegexMatch> matchAll(const QString& text, qsizetype from = 0, qsizetype to = -1) const;
    bool matches(const QString& text) const { return firstMatch(text).has_value(); }

    // The matches of matchAll(text) that start in [from, to), found in
    // linear time for a pattern that begins with a greedy run the rest of
    // the pattern cannot start inside (like \b(\w+)\s+x): a match is only
    // tried where `start` matches, and after a failed try the rest of the run
    // that `run` matches there is skipped, since every later start in it
    // would fail the same way. matchAll() retries at every word boundary
    // inside a run, which is quadratic on a long one ("a-a-a-…").
    // Look-arounds, \b and anchors see the whole text, whatever the bounds.
    QList<RegexMatch> matchAllSkippingRuns(const QString& text, const Regex& start, const Regex& run,
        qsizetype from = 0, qsizetype to = -1) const;

    // Replaces every match with an ICU template ("$1", "\\$" for a literal $).
    QString replaceAll(const QString& text, const QString& replacementTemplate) const;

    // Replaces every match with what `transform` gives; a match for which it
    // gives nullopt stays as it is. Matches are found left to right on the
    // original text, without overlap.
    QString replaceEach(const QString& text,
        const std::function<std::optional<QString>(const RegexMatch&)>& transform) const;

    // The same over matches found beforehand (ordered, non-overlapping).
    static QString replaceEach(const QString& text, const QList<RegexMatch>& matches,
        const std::function<std::optional<QString>(const RegexMatch&)>& transform);

private:
    explicit Regex(std::unique_ptr<icu::RegexPattern> pattern, const QString& source);
    static RegexMatch makeMatch(icu::RegexMatcher& matcher, const QString& subject);
    // At most `most` matches in [from, to); -1: all.
    QList<RegexMatch> collect(const QString& text, qsizetype from, qsizetype to, qsizetype most) const;

    std::unique_ptr<icu::RegexPattern> m_pattern;
    QString m_source;
};
