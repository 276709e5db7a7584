#include "app/WindowTakes.h"

#include <algorithm>
#include <optional>

namespace {

bool endsInSpace(const QString& s)
{
    return s.endsWith(QLatin1Char(' ')) || s.endsWith(QLatin1Char('\n'));
}

// `rest` after `head`, with one space between them where words meet.
QString joined(const QString& head, QString rest)
{
    if (rest.startsWith(QLatin1Char(' ')) && (head.isEmpty() || endsInSpace(head)))
        rest.remove(0, 1);
    else if (!rest.isEmpty() && !rest.front().isSpace() && !head.isEmpty() && !endsInSpace(head))
        return head + QLatin1Char(' ') + rest;
    return head + rest;
}

} // namespace

QString WindowTakes::spaced(const QString& text)
{
    return text.isEmpty() || endsInSpace(text) ? text : text + QLatin1Char(' ');
}

QList<WindowTakes::Take>::iterator WindowTakes::find(quint64 id)
{
    return std::find_if(takes_.begin(), takes_.end(), [id](const Take& t) { return t.id == id; });
}

quint64 WindowTakes::begin(const QString& boxText)
{
    const QString base = spaced(boxText);
    takes_.append({++newest_, base, base});
    return newest_;
}

QString WindowTakes::base(quint64 id) const
{
    for (const Take& t : takes_) {
        if (t.id == id)
            return t.base;
    }
    return {};
}

void WindowTakes::ended(quint64 id, const QString& shown)
{
    if (const auto it = find(id); it != takes_.end())
        it->shown = shown;
}

void WindowTakes::drop(quint64 id)
{
    if (const auto it = find(id); it != takes_.end())
        takes_.erase(it);
}

QString WindowTakes::arrived(quint64 id, const QString& words, const QString& box)
{
    const auto it = find(id);
    if (it == takes_.end())
        return box;
    const Take take = *it;
    takes_.erase(it);
    const QString text = take.base + words;
    // Later takes that began from this one's preview begin from its words.
    const auto replaced = [&](const QString& s) {
        return s.startsWith(take.shown) ? std::optional(joined(text, s.mid(take.shown.size()))) : std::nullopt;
    };
    for (Take& later : takes_) {
        if (later.id < id)
            continue;
        const QString oldBase = later.base;
        if (const auto base = replaced(oldBase)) {
            later.base = spaced(*base);
            if (later.shown.startsWith(oldBase))
                later.shown = later.base + later.shown.mid(oldBase.size());
        }
    }
    if (id == newest_)
        return text;
    return replaced(box).value_or(box);
}
