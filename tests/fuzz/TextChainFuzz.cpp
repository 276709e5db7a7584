// Feeds arbitrary UTF-8 through the transcript transforms, each alone and
// chained in the order a dictation runs them, and checks that they return
// well-formed text. Crashes, sanitizer reports and hangs are libFuzzer's.
//
// Input: one byte of switches, then the transcript as UTF-8.
//   bits 0-1  style layout: none, "email", "chat", "one-line"
//   bit 2     lower-case first letter
//   bit 3     no trailing period
//   bit 4     spoken punctuation on
//   bit 5     the cleanup ran (no quick tidy)
//   bit 6     the "time-entry" style
//   bit 7     the style wants lists
//
// The pure list-shaping and time-entry functions also run on the text alone
// and on a marking made from it ("||" after every ", " and sentence end).

#include "text/ListShaper.h"
#include "text/OutputFormat.h"
#include "text/QuickTidy.h"
#include "text/RestartRepair.h"
#include "text/Snippets.h"
#include "text/SpokenMarks.h"
#include "text/SpokenPunctuation.h"
#include "text/StyleLayout.h"
#include "text/TimeEntry.h"

#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

namespace {

struct Settings {
    std::optional<StyleLayout> layout;
    bool lowercaseFirst = false;
    bool noTrailingPeriod = false;
    bool spokenPunctuation = false;
    bool cleanupRan = false;
    bool timeEntry = false;
    bool lists = false;
};

Settings settingsFrom(uint8_t switches)
{
    Settings s;
    switch (switches & 3) {
    case 1: s.layout = StyleLayout(StyleLayout::Kind::email); break;
    case 2: s.layout = StyleLayout(StyleLayout::Kind::chat); break;
    case 3: s.layout = StyleLayout(StyleLayout::Kind::oneLine); break;
    default: break;
    }
    s.lowercaseFirst = switches & 4;
    s.noTrailingPeriod = switches & 8;
    s.spokenPunctuation = switches & 16;
    s.cleanupRan = switches & 32;
    s.timeEntry = switches & 64;
    s.lists = switches & 128;
    return s;
}

const QList<Snippet>& snippets()
{
    static const QList<Snippet> list {
        { QStringLiteral("sig"), QStringLiteral("Best,\nAna") },
        { QStringLiteral("my address"), QStringLiteral("1 Main St $1 \\ (x)") },
        { QStringLiteral("#home"), QStringLiteral("~/") },
        { QStringLiteral("a.b*(c"), QStringLiteral("sig") },
        { QString::fromUtf8("café"), QString::fromUtf8("☕️") },
    };
    return list;
}

struct Stage {
    const char* name;
    // Whether the stage runs for these settings; null: always.
    bool (*enabled)(const Settings&);
    std::function<QString(const QString&, const Settings&)> run;
};

// The transforms in processing order. New transforms go in their place here.
const QList<Stage>& chain()
{
    static const QList<Stage> stages {
        { "RestartRepair", nullptr, [](const QString& t, const Settings&) { return RestartRepair::apply(t); } },
        // The list rules that need no model, as the cleanup runs them.
        { "ListShaper.rules", [](const Settings& s) { return s.lists && s.cleanupRan; },
            [](const QString& t, const Settings&) {
                if (ListShaper::isBulleted(t))
                    return t;
                if (auto run = ListShaper::announcedRun(t))
                    return *run;
                return ListShaper::workLog(t).value_or(t);
            } },
        { "SpokenMarks.slash", nullptr, [](const QString& t, const Settings&) { return SpokenMarks::slash(t); } },
        { "SpokenMarks.period", nullptr, [](const QString& t, const Settings&) { return SpokenMarks::period(t); } },
        { "SpokenPunctuation", [](const Settings& s) { return s.spokenPunctuation; },
            [](const QString& t, const Settings&) { return SpokenPunctuation::apply(t); } },
        { "QuickTidy", [](const Settings& s) { return !s.cleanupRan; },
            [](const QString& t, const Settings&) { return QuickTidy::apply(t); } },
        { "Snippets.expand", nullptr, [](const QString& t, const Settings&) { return Snippets::expand(t, snippets()); } },
        { "OutputFormat.lowercasingFirst", [](const Settings& s) { return s.lowercaseFirst; },
            [](const QString& t, const Settings&) {
                static const QSet<QString> kept = OutputFormat::Options::properNounsFrom({ "New York", "Ana" });
                return OutputFormat::lowercasingFirst(t, kept);
            } },
        { "OutputFormat.droppingTrailingPeriod", [](const Settings& s) { return s.noTrailingPeriod; },
            [](const QString& t, const Settings&) { return OutputFormat::droppingTrailingPeriod(t); } },
        { "StyleLayout", [](const Settings& s) { return s.layout.has_value(); },
            [](const QString& t, const Settings& s) { return s.layout->apply(t); } },
        { "TimeEntry.layout", [](const Settings& s) { return s.timeEntry; },
            [](const QString& t, const Settings&) { return TimeEntry::layout(t); } },
    };
    return stages;
}

bool hasLoneSurrogate(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return true;
    }
    return false;
}

// A transform must not split a character it was given whole.
void check(const char* stage, const QString& input, const QString& output)
{
    if (!hasLoneSurrogate(input) && hasLoneSurrogate(output)) {
        fprintf(stderr, "%s split a surrogate pair\n", stage);
        abort();
    }
}

void fail(const char* what)
{
    fprintf(stderr, "%s\n", what);
    abort();
}

// The text with "||" after every ", " and every sentence mark followed by a blank.
QString marking(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 4);
    for (qsizetype i = 0; i < text.size(); ++i) {
        out += text[i];
        const QChar c = text[i];
        if ((c == u',' || c == u'.' || c == u'!' || c == u'?') && i + 1 < text.size() && text[i + 1] == u' ')
            out += QStringLiteral(" ||");
    }
    return out;
}

void checkSegments(const QString& base, const std::optional<QStringList>& pieces)
{
    if (!pieces)
        return;
    if (pieces->size() < 2)
        fail("ListShaper::segments accepted fewer than two pieces");
    for (const QString& piece : *pieces) {
        if (piece.contains(QStringLiteral("||")))
            fail("ListShaper::segments kept a marker");
    }
    check("ListShaper::render", base, ListShaper::render(*pieces));
    check("ListShaper::renderWorkLog", base, ListShaper::renderWorkLog(*pieces));
    QStringList entries;
    for (const QString& piece : *pieces)
        entries += TimeEntry::entries(piece);
    check("TimeEntry::render", base, TimeEntry::render(entries));
}

void listShaping(const QString& text)
{
    ListShaper::wantsLists(QStringLiteral("polished-paragraph"), text);
    const bool bulleted = ListShaper::isBulleted(text);
    for (const QString& word : text.split(QLatin1Char(' ')))
        ListShaper::isPast(word);
    ListShaper::continuesTheClause(text);
    ListShaper::contentWords(text);
    ListShaper::announcesARun(text);
    ListShaper::isAnnouncement(text);
    if (bulleted && (ListShaper::mightBeWorkLog(text) || ListShaper::mightBeRundown(text)))
        fail("a bulleted text is offered for marking");
    if (const auto run = ListShaper::announcedRun(text))
        check("ListShaper::announcedRun", text, *run);
    if (const auto log = ListShaper::workLog(text)) {
        check("ListShaper::workLog", text, *log);
        for (const QString& line : log->split(QLatin1Char('\n'))) {
            if (!line.startsWith(QStringLiteral("- ")))
                fail("ListShaper::workLog made a line without \"- \"");
        }
    }

    const QString layout = TimeEntry::layout(text);
    check("TimeEntry::layout", text, layout);
    if (bulleted && layout != text)
        fail("TimeEntry::layout reshaped a bulleted text");
    TimeEntry::strippingLead(text);
    TimeEntry::tidy(text);
    TimeEntry::condense(text);

    const QString marked = marking(text);
    checkSegments(text, ListShaper::segments(text, marked, ListShaper::isWorkLog));
    checkSegments(text, ListShaper::segments(text, marked, ListShaper::hasItemEvidence));
    checkSegments(text, ListShaper::segments(text, marked, TimeEntry::believable));
    const QStringList pieces = marked.split(QStringLiteral("||"));
    ListShaper::isWorkLog(pieces);
    ListShaper::hasItemEvidence(pieces);
    TimeEntry::believable(pieces);
    check("ListShaper::render", text, ListShaper::render(pieces));
    check("ListShaper::renderWorkLog", text, ListShaper::renderWorkLog(pieces));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Settings settings = settingsFrom(size > 0 ? data[0] : 0);
    const QString raw = size > 1 ? QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)) : QString();

    for (const Stage& stage : chain())
        check(stage.name, raw, stage.run(raw, settings));
    listShaping(raw);

    QString text = raw;
    for (const Stage& stage : chain()) {
        if (stage.enabled && !stage.enabled(settings))
            continue;
        const QString next = stage.run(text, settings);
        check(stage.name, text, next);
        text = next;
    }
    return 0;
}
