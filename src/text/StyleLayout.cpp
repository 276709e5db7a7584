#include "text/StyleLayout.h"

#include "text/OutputFormat.h"
#include "text/Regex.h"
#include "text/TextUtil.h"

#include <QStringList>

namespace {

const Regex& greeting()
{
    static const Regex re(QString::fromUtf8(
        R"(^((?:Hi|Hello|Hey|Dear|Good morning|Good afternoon|Good evening)(?: (?:there|all|everyone|team|folks|[A-Z][\p{L}'’\-]+(?: [A-Z][\p{L}'’\-]+)?))?)[,.!]\s+(?=\S))"));
    return re;
}

const Regex& signOff()
{
    static const Regex re(QString::fromUtf8(
        R"((?<=[.!?])\s+(Thanks(?: again| so much| a lot)?|Thank you(?: so much| again)?|Many thanks|Best(?: regards| wishes)?|Kind regards|Warm regards|Regards|Cheers|Sincerely|Talk soon|Speak soon)(?:([,.!])?\s+([A-Z][\p{L}'’\-]+(?: [A-Z][\p{L}'’\-]+)?))?[.!]?\s*$)"));
    return re;
}

const Regex& newTopic()
{
    static const Regex re(QStringLiteral(
        R"((?<=[.!?]) (?=(?:Also|Separately|One more thing|On another note|On a different note),? ))"));
    return re;
}

QString oneLine(const QString& text)
{
    QStringList kept;
    for (const QString& piece : TextUtil::split(text, TextUtil::isLineBreak)) {
        const QString line = TextUtil::trimmed(piece, TextUtil::isSpaceOrTab);
        if (!line.isEmpty())
            kept.append(line);
    }
    return OutputFormat::droppingTrailingPeriod(kept.join(QLatin1Char(' ')));
}

} // namespace

std::optional<StyleLayout> StyleLayout::fromRawValue(const QString& rawValue)
{
    for (const StyleLayout layout : allCases()) {
        if (layout.rawValue() == rawValue)
            return layout;
    }
    return std::nullopt;
}

const QList<StyleLayout>& StyleLayout::allCases()
{
    static const QList<StyleLayout> cases { Kind::email, Kind::chat, Kind::oneLine };
    return cases;
}

QString StyleLayout::rawValue() const
{
    switch (m_kind) {
    case Kind::email:
        return QStringLiteral("email");
    case Kind::chat:
        return QStringLiteral("chat");
    case Kind::oneLine:
        return QStringLiteral("one-line");
    }
    return {};
}

QString StyleLayout::apply(const QString& text) const
{
    switch (m_kind) {
    case Kind::email:
        return email(text);
    case Kind::chat:
        return OutputFormat::droppingTrailingPeriod(text);
    case Kind::oneLine:
        return oneLine(text);
    }
    return text;
}

QString StyleLayout::email(const QString& input)
{
    QString text = TextUtil::trimmed(input);
    if (text.isEmpty())
        return input;

    // The sign-off goes on its own lines after an empty line.
    if (const auto m = signOff().firstMatch(text)) {
        const QString closing = m->matched(3)
            ? m->captured(1) + QStringLiteral(",\n") + m->captured(3)
            : TextUtil::trimmed(m->captured(0));
        text = text.left(m->start()) + QStringLiteral("\n\n") + closing;
    }

    // A single-line body gets a paragraph for each new topic.
    const qsizetype bodyEnd = [&] {
        const qsizetype p = text.indexOf(QLatin1String("\n\n"));
        return p < 0 ? text.size() : p;
    }();
    const QString body = text.left(bodyEnd);
    if (!body.contains(QLatin1Char('\n')))
        text = newTopic().replaceAll(body, QStringLiteral("\n\n")) + text.mid(bodyEnd);

    if (const auto m = greeting().firstMatch(text))
        return m->captured(1) + QStringLiteral(",\n\n") + TextUtil::upperCharacterAt(text.mid(m->end()), 0);
    return text;
}
