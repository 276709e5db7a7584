#include "vocabulary/WordPacks.h"

#include "text/TextUtil.h"
#include "vocabulary/FieldTerms.h"
#include "vocabulary/Vocabulary.h"

#include <QSet>

namespace WordPacks {

namespace {

QString trimmedPiece(const QString& s)
{
    return TextUtil::trimmed(s, TextUtil::isSpaceOrTab);
}

} // namespace

QList<VocabTerm> parse(const QString& text)
{
    QList<VocabTerm> out;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype bar = line.indexOf(u'|');
        QStringList pieces;
        if (bar < 0) {
            pieces = {line};
        } else {
            if (bar > 0)
                pieces.append(line.left(bar));
            if (bar + 1 < line.size())
                pieces.append(line.mid(bar + 1));
        }
        if (pieces.isEmpty())
            continue;
        const QString term = trimmedPiece(pieces[0]);
        if (term.isEmpty())
            continue;
        QStringList variants;
        if (pieces.size() > 1) {
            for (const QString& part : pieces[1].split(u',')) {
                const QString v = trimmedPiece(part);
                if (!v.isEmpty())
                    variants.append(v);
            }
        }
        out.append({term, variants, QStringLiteral("pack"), 0, 0});
    }
    return out;
}

const QList<WordPack>& all()
{
    static const QList<WordPack> packs = [] {
        QList<WordPack> list;
        for (const FieldTerms::PackText& p : FieldTerms::packTexts()) {
            list.append({QString::fromUtf8(p.id), QString::fromUtf8(p.name), QString::fromUtf8(p.symbol),
                         parse(QString::fromUtf8(p.text))});
        }
        return list;
    }();
    return packs;
}

QList<VocabTerm> merged(const QList<VocabTerm>& user, const QStringList& packIDs)
{
    if (packIDs.isEmpty())
        return user;
    QSet<QString> keys;
    QSet<QString> spellings;
    for (const VocabTerm& t : user) {
        keys.insert(Vocabulary::closeKey(t.term));
        spellings.insert(TextUtil::toLower(t.term));
        for (const QString& v : t.variants)
            spellings.insert(TextUtil::toLower(v));
    }
    const QSet<QString> enabled(packIDs.begin(), packIDs.end());
    QList<VocabTerm> out = user;
    for (const WordPack& p : all()) {
        if (!enabled.contains(p.id))
            continue;
        for (const VocabTerm& entry : p.entries) {
            const QString key = Vocabulary::closeKey(entry.term);
            const QString lowered = TextUtil::toLower(entry.term);
            if (keys.contains(key) || spellings.contains(lowered))
                continue;
            QStringList kept;
            for (const QString& v : entry.variants) {
                if (!spellings.contains(TextUtil::toLower(v)))
                    kept.append(v);
            }
            out.append({entry.term, kept, QStringLiteral("pack"), 0, 0});
            keys.insert(key);
            spellings.insert(lowered);
            for (const QString& v : kept)
                spellings.insert(TextUtil::toLower(v));
        }
    }
    return out;
}

QStringList toggled(const QString& id, bool on, const QStringList& current)
{
    QSet<QString> set(current.begin(), current.end());
    if (on)
        set.insert(id);
    else
        set.remove(id);
    QStringList out;
    for (const WordPack& p : all()) {
        if (set.contains(p.id))
            out.append(p.id);
    }
    return out;
}

std::optional<WordPack> pack(const QString& id)
{
    for (const WordPack& p : all()) {
        if (p.id == id)
            return p;
    }
    return std::nullopt;
}

} // namespace WordPacks
