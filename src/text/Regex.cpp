#include "text/Regex.h"

#include "text/TextUtil.h"

#include <unicode/regex.h>

#include <QtGlobal>

#include <algorithm>

namespace {

uint32_t icuFlags(Regex::Options options)
{
    uint32_t flags = 0;
    if (options & Regex::CaseInsensitive)
        flags |= UREGEX_CASE_INSENSITIVE;
    if (options & Regex::DotMatchesLineBreaks)
        flags |= UREGEX_DOTALL;
    if (options & Regex::MultiLine)
        flags |= UREGEX_MULTILINE;
    return flags;
}

std::unique_ptr<icu::RegexPattern> compilePattern(const QString& pattern, Regex::Options options)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError {};
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(TextUtil::icuCopy(pattern), icuFlags(options), parseError, status));
    if (U_FAILURE(status))
        return nullptr;
    return compiled;
}

// A matcher over `subject`, which must outlive it.
std::unique_ptr<icu::RegexMatcher> makeMatcher(const icu::RegexPattern& pattern, const icu::UnicodeString& subject)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(pattern.matcher(subject, status));
    if (U_FAILURE(status))
        return nullptr;
    return m;
}

} // namespace

RegexMatch Regex::makeMatch(icu::RegexMatcher& m, const QString& subject)
{
    RegexMatch match;
    match.m_subject = subject;
    const int groups = m.groupCount();
    match.m_ranges.reserve(groups + 1);
    for (int g = 0; g <= groups; ++g) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t s = m.start(g, status);
        const int32_t e = m.end(g, status);
        if (U_FAILURE(status) || s < 0)
            match.m_ranges.append({ -1, -1 });
        else
            match.m_ranges.append({ s, e });
    }
    return match;
}

Regex::Regex(const QString& pattern, Options options)
    : m_pattern(compilePattern(pattern, options))
    , m_source(pattern)
{
    Q_ASSERT_X(m_pattern, "Regex", qPrintable(pattern));
}

Regex::Regex(std::unique_ptr<icu::RegexPattern> pattern, const QString& source)
    : m_pattern(std::move(pattern))
    , m_source(source)
{
}

Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

std::optional<Regex> Regex::compile(const QString& pattern, Options options)
{
    auto compiled = compilePattern(pattern, options);
    if (!compiled)
        return std::nullopt;
    return Regex(std::move(compiled), pattern);
}

QString Regex::escape(const QString& literal)
{
    static const QString meta = QStringLiteral("\\*?+[](){}^$|./-#");
    QString out;
    out.reserve(literal.size() * 2);
    for (const QChar c : literal) {
        if (meta.contains(c))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QList<RegexMatch> Regex::collect(const QString& text, qsizetype from, qsizetype to, qsizetype most) const
{
    QList<RegexMatch> out;
    if (!m_pattern)
        return out;
    const icu::UnicodeString subject = TextUtil::icuAlias(text);
    auto m = makeMatcher(*m_pattern, subject);
    if (!m)
        return out;
    UErrorCode status = U_ZERO_ERROR;
    if (to < 0 || to > text.size())
        to = text.size();
    from = std::clamp<qsizetype>(from, 0, to);
    m->region(int32_t(from), int32_t(to), status);
    while (out.size() != most && U_SUCCESS(status) && m->find(status) && U_SUCCESS(status))
        out.append(makeMatch(*m, text));
    return out;
}

std::optional<RegexMatch> Regex::firstMatch(const QString& text, qsizetype from, qsizetype to) const
{
    QList<RegexMatch> found = collect(text, from, to, 1);
    if (found.isEmpty())
        return std::nullopt;
    return found.takeFirst();
}

QList<RegexMatch> Regex::matchAll(const QString& text, qsizetype from, qsizetype to) const
{
    return collect(text, from, to, -1);
}

QString Regex::replaceAll(const QString& text, const QString& replacementTemplate) const
{
    if (!m_pattern)
        return text;
    const icu::UnicodeString subject = TextUtil::icuAlias(text);
    auto m = makeMatcher(*m_pattern, subject);
    if (!m)
        return text;
    const icu::UnicodeString templ = TextUtil::icuAlias(replacementTemplate);
    icu::UnicodeString result;
    UErrorCode status = U_ZERO_ERROR;
    bool any = false;
    while (m->find(status) && U_SUCCESS(status)) {
        m->appendReplacement(result, templ, status);
        if (U_FAILURE(status))
            return text;
        any = true;
    }
    if (!any || U_FAILURE(status))
        return text;
    m->appendTail(result);
    return TextUtil::fromIcu(result);
}

QList<RegexMatch> Regex::matchAllSkippingRuns(const QString& text, const Regex& start, const Regex& run,
    qsizetype from, qsizetype to) const
{
    QList<RegexMatch> out;
    if (!m_pattern || !start.m_pattern || !run.m_pattern)
        return out;
    const icu::UnicodeString subject = TextUtil::icuAlias(text);
    auto m = makeMatcher(*m_pattern, subject);
    auto ms = makeMatcher(*start.m_pattern, subject);
    auto mr = makeMatcher(*run.m_pattern, subject);
    if (!m || !ms || !mr)
        return out;
    // Regions only bound the start; look-arounds, \b and anchors still see
    // the whole text, as with matchAll().
    for (icu::RegexMatcher* matcher : { m.get(), ms.get(), mr.get() }) {
        matcher->useTransparentBounds(true);
        matcher->useAnchoringBounds(false);
    }
    const int32_t n = int32_t(text.size());
    const int32_t limit = to < 0 || to > n ? n : int32_t(to);
    int32_t p = int32_t(std::clamp<qsizetype>(from, 0, limit));
    UErrorCode status = U_ZERO_ERROR;
    while (p < limit && U_SUCCESS(status)) {
        ms->region(p, limit, status);
        if (U_FAILURE(status) || !ms->find(status) || U_FAILURE(status))
            break;
        const int32_t s = ms->start(status);
        m->region(s, n, status);
        if (U_SUCCESS(status) && m->lookingAt(status) && U_SUCCESS(status)) {
            out.append(makeMatch(*m, text));
            const int32_t e = m->end(status);
            p = e > s ? e : s + 1;
            continue;
        }
        status = U_ZERO_ERROR;
        mr->region(s, n, status);
        const int32_t runEnd = U_SUCCESS(status) && mr->lookingAt(status) && U_SUCCESS(status) ? mr->end(status) : s;
        status = U_ZERO_ERROR;
        p = std::max(runEnd, s + 1);
    }
    return out;
}

QString Regex::replaceEach(const QString& text,
    const std::function<std::optional<QString>(const RegexMatch&)>& transform) const
{
    return replaceEach(text, matchAll(text), transform);
}

QString Regex::replaceEach(const QString& text, const QList<RegexMatch>& matches,
    const std::function<std::optional<QString>(const RegexMatch&)>& transform)
{
    if (matches.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype last = 0;
    for (const RegexMatch& match : matches) {
        out += QStringView(text).mid(last, match.start() - last);
        if (const auto replacement = transform(match))
            out += *replacement;
        else
            out += QStringView(text).mid(match.start(), match.length());
        last = match.end();
    }
    out += QStringView(text).mid(last);
    return out;
}
