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

bool typedInWhole(const QString& after, const std::optional<QString>& before, const QString& typed)
{
    // Compared as typed: a field may keep a line break as any of its forms.
    const QString needle = typedForm(typed).normalized(QString::NormalizationForm_C);
    if (needle.isEmpty())
        return false;
    const auto count = [&needle](const QString& in) {
        return typedForm(in).normalized(QString::NormalizationForm_C).count(needle);
    };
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
            const auto now = realValue(access, element);
            if (now && landed(*now, before, insert))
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
    if (n <= 0 || caret < n || v->size() < caret || v->mid(caret - n, n) != inserted)
        return std::nullopt;
    return LearnContext {element, v->left(caret - n), inserted, v->mid(caret)};
}

std::optional<LearnContext> webLearnContext(Accessibility& access, const AccessibleRef& element, const QString& inserted)
{
    const std::optional<QString> v = realValue(access, element);
    if (!v || v->isEmpty())
        return std::nullopt;
    const QString needle = TextUtil::trimmed(inserted);
    if (needle.isEmpty())
        return std::nullopt;
    const qsizetype at = v->lastIndexOf(needle);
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
