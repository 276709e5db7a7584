// The accessibility side of pasting: reading the field, checking that a
// paste arrived, splicing at the caret, and locating the inserted text.
#include "insertion/Paster.h"

#include "platform/WindowSystem.h"
#include "text/TextUtil.h"

#include <QCoro/QCoroTimer>

#include <chrono>

namespace Paster {

namespace {

// Canonically equivalent sequences count as equal in containment tests.
bool containsText(const QString& haystack, const QString& needle)
{
    return haystack.normalized(QString::NormalizationForm_C)
        .contains(needle.normalized(QString::NormalizationForm_C));
}

} // namespace

// Every line break as "\n", one for one: positions stay those of the
// field's own text (a Qt text edit keeps a typed line break as U+2028).
QString lineBreaksAsNewline(QString text)
{
    for (QChar& c : text) {
        if (c == QLatin1Char('\r') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char('\n');
    }
    return text;
}

AccessibleRef focusedElement(const Services& s, const std::optional<RunningApp>& app)
{
    if (!app || app->pid <= 0 || !s.access->available())
        return {};
    return s.access->focusedElement(app->pid);
}

std::optional<QString> value(Accessibility& access, const AccessibleRef& element)
{
    if (!element)
        return std::nullopt;
    return access.value(element);
}

std::optional<QString> placeholderValue(Accessibility& access, const AccessibleRef& element)
{
    if (!element)
        return std::nullopt;
    return access.placeholder(element);
}

std::optional<QString> realValue(Accessibility& access, const AccessibleRef& element)
{
    std::optional<QString> v = value(access, element);
    if (!v)
        return std::nullopt;
    const std::optional<QString> placeholder = placeholderValue(access, element);
    if (placeholder && !placeholder->isEmpty() && *placeholder == *v)
        return QString();
    return v;
}

bool exposesValue(Accessibility& access, const AccessibleRef& element)
{
    return element && access.exposesValue(element);
}

bool landed(const QString& after, const std::optional<QString>& before, const QString& insert)
{
    if (before) {
        const qsizetype growth = after.size() - before->size();
        if (insert.size() <= 1 ? growth >= 1 : growth >= insert.size() / 2)
            return true;
    }
    return containsText(after, insert) && (!before || !containsText(*before, insert));
}

namespace {

// The text as a field that rewrites what it is given may show it: curly
// quotes, dashes and bullets as their plain forms, any run of spaces and
// line breaks (an indent) as one space, case folded.
QString asWritten(QString text)
{
    // Compatibility forms first: "…" is "...", a no-break space a space.
    text = typedForm(text).normalized(QString::NormalizationForm_KC).toCaseFolded();
    static const QString singleQuotes = QStringLiteral("\u2018\u2019\u201a\u201b\u2032`\u00b4");
    static const QString doubleQuotes = QStringLiteral("\u201c\u201d\u201e\u201f\u2033\u00ab\u00bb");
    static const QString dashes = QStringLiteral("\u2010\u2011\u2012\u2013\u2014\u2015\u2212");
    static const QString bullets = QStringLiteral("\u2022\u25e6\u25aa\u2023\u2043\u2219\u00b7");
    QString out;
    out.reserve(text.size());
    for (const QChar c : std::as_const(text)) {
        QChar mapped = c;
        if (singleQuotes.contains(c))
            mapped = QLatin1Char('\'');
        else if (doubleQuotes.contains(c))
            mapped = QLatin1Char('"');
        else if (dashes.contains(c) || bullets.contains(c))
            mapped = QLatin1Char('-');
        else if (c.isSpace())
            mapped = QLatin1Char(' ');
        // A run of spaces (an indent, a line break and the indent after it)
        // is one; so is a run of hyphens ("--" written as a dash).
        const bool run = mapped == QLatin1Char(' ') || mapped == QLatin1Char('-');
        if (run && !out.isEmpty() && out.back() == mapped)
            continue;
        out.append(mapped);
    }
    return out.trimmed();
}

} // namespace

bool typedInWhole(const QString& after, const std::optional<QString>& before, const QString& typed)
{
    const QString needle = asWritten(typed);
    if (needle.isEmpty())
        return false;
    const auto count = [&needle](const QString& in) { return asWritten(in).count(needle); };
    return count(after) > (before ? count(*before) : 0);
}

QCoro::Task<Evidence> pasteEvidence(Accessibility& access, AccessibleRef element,
                                    std::optional<QString> before, QString insert,
                                    std::function<bool()> fetched, std::function<bool()> announced)
{
    const auto taken = [&fetched] { return !fetched || fetched(); };
    // A field that shows nothing, before or now, cannot confirm anything by
    // its text; its own change events then stand in for it.
    const auto blank = [&before](const std::optional<QString>& now) {
        return before.value_or(QString()).isEmpty() && (!now || now->isEmpty());
    };
    const auto changeSeen = [&announced] { return announced && announced(); };

    constexpr int reads = int(std::size(verificationWaitsMs)) - 1;
    bool checkedField = false;
    for (int i = 0; i <= reads; ++i) {
        if (taken()) {
            // Taken off the clipboard, but nothing to read it back from.
            if (!element)
                co_return Evidence::unconfirmed;
            if (!checkedField) {
                if (!exposesValue(access, element))
                    co_return Evidence::unconfirmed;
                checkedField = true;
            }
            // All of it, as the field may write it: a part is not the text.
            const auto now = realValue(access, element);
            if (now && typedInWhole(*now, before, insert))
                co_return Evidence::landed;
            if (blank(now) && changeSeen())
                co_return Evidence::landed;
        }
        if (i < reads) {
            auto pause = QCoro::sleepFor(std::chrono::milliseconds(verificationWaitsMs[i]));
            co_await pause;
        }
    }
    auto lastPause = QCoro::sleepFor(std::chrono::milliseconds(verificationWaitsMs[reads]));
    co_await lastPause;
    // Nobody asked for the text: the keys went somewhere that takes no paste.
    if (!taken())
        co_return Evidence::notLanded;
    if (!element || (!checkedField && !exposesValue(access, element)))
        co_return Evidence::unconfirmed;
    const auto after = realValue(access, element);
    if (blank(after) && changeSeen())
        co_return Evidence::landed;
    co_return lateVerdict(before, after);
}

Evidence lateVerdict(const std::optional<QString>& before, const std::optional<QString>& after)
{
    if (!after)
        return Evidence::unconfirmed;
    const QString was = before.value_or(QString());
    if (was.isEmpty() && after->isEmpty())
        return Evidence::unconfirmed;
    if (*after == was)
        return Evidence::notLanded;
    return Evidence::unconfirmed;
}

bool insertionConfirmed(const std::optional<QString>& before, const std::optional<QString>& after,
                        const QString& insert)
{
    return after && landed(*after, before, insert);
}

std::optional<Splice> axSpliceAtCaret(Accessibility& access, const AccessibleRef& element, const QString& insert)
{
    if (!element)
        return std::nullopt;
    std::optional<QString> current = access.value(element);
    std::optional<TextRange> range = access.selectedRange(element);
    if (!current || !range)
        return std::nullopt;
    // A field showing its placeholder is empty: the new text replaces it all.
    TextRange write = *range;
    const std::optional<QString> placeholder = access.placeholder(element);
    if (placeholder && !placeholder->isEmpty() && *placeholder == *current) {
        write = TextRange {0, int(current->size())};
        current = QString();
        range = TextRange {};
    }
    if (range->location < 0 || range->length < 0 || current->size() < range->location + range->length)
        return std::nullopt;
    if (!access.replaceText(element, write, insert))
        return std::nullopt;
    access.setCaret(element, range->location + int(insert.size()));
    return Splice {current->left(range->location), current->mid(range->location + range->length)};
}

std::optional<LearnContext> learnContext(Accessibility& access, const AccessibleRef& element, const QString& inserted)
{
    const std::optional<QString> v = realValue(access, element);
    if (!v || v->isEmpty())
        return std::nullopt;
    const std::optional<TextRange> range = access.selectedRange(element);
    if (!range)
        return std::nullopt;
    const qsizetype caret = range->location;
    const qsizetype n = inserted.size();
    if (n <= 0 || caret < n || v->size() < caret || lineBreaksAsNewline(v->mid(caret - n, n)) != lineBreaksAsNewline(inserted))
        return std::nullopt;
    // The words as the field holds them: its own line separators included.
    return LearnContext {element, v->left(caret - n), v->mid(caret - n, n), v->mid(caret)};
}

std::optional<LearnContext> webLearnContext(Accessibility& access, const AccessibleRef& element, const QString& inserted)
{
    const std::optional<QString> v = realValue(access, element);
    if (!v || v->isEmpty())
        return std::nullopt;
    const QString needle = lineBreaksAsNewline(TextUtil::trimmed(inserted));
    if (needle.isEmpty())
        return std::nullopt;
    const qsizetype at = lineBreaksAsNewline(*v).lastIndexOf(needle);
    if (at < 0)
        return std::nullopt;
    return LearnContext {element, v->left(at), v->mid(at, needle.size()), v->mid(at + needle.size())};
}

QString selectedText(const Services& s, const std::optional<RunningApp>& app)
{
    const std::optional<RunningApp> target = app ? app : s.windows->frontmostApp();
    const AccessibleRef element = focusedElement(s, target);
    if (!element)
        return {};
    return TextUtil::trimmed(s.access->selectedText(element).value_or(QString()));
}

QSet<qint64>& axEnabledPids()
{
    static QSet<qint64> pids;
    return pids;
}

void enableEnhancedAccessibility(const Services& s, const std::optional<RunningApp>& app)
{
    const std::optional<RunningApp> target = app ? app : s.windows->frontmostApp();
    if (!target || axEnabledPids().contains(target->pid))
        return;
    axEnabledPids().insert(target->pid);
    s.access->switchOn();
}

} // namespace Paster
