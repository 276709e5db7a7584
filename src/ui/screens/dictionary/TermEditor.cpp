#include "ui/screens/dictionary/TermEditor.h"

#include "text/TextUtil.h"
#include "vocabulary/Vocabulary.h"

#include <algorithm>

namespace {

QString spacesTrimmed(const QString& text)
{
    return TextUtil::trimmed(text, TextUtil::isSpaceOrTab);
}

qsizetype indexOf(const QList<VocabTerm>& list, const QString& term)
{
    const QString lowered = TextUtil::toLower(term);
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (TextUtil::toLower(list[i].term) == lowered)
            return i;
    }
    return -1;
}

} // namespace

void TermEditor::setOriginal(const QString& v)
{
    original_ = v;
    Q_EMIT originalChanged();
}

void TermEditor::setTerm(const QString& v)
{
    if (v == term_)
        return;
    term_ = v;
    Q_EMIT termChanged();
    setProblem({});
}

void TermEditor::setVariants(const QString& v)
{
    if (v == variants_)
        return;
    variants_ = v;
    Q_EMIT variantsChanged();
    setProblem({});
}

bool TermEditor::canSave() const
{
    return !spacesTrimmed(term_).isEmpty();
}

void TermEditor::setProblem(const QString& v)
{
    if (v == problem_)
        return;
    problem_ = v;
    Q_EMIT problemChanged();
}

QStringList TermEditor::pieces(const QString& line)
{
    QStringList out;
    for (const QString& piece : line.split(u',', Qt::SkipEmptyParts)) {
        const QString p = spacesTrimmed(piece);
        if (!p.isEmpty())
            out.append(p);
    }
    return out;
}

int TermEditor::maxLength()
{
    return int(Vocabulary::maxTermLength);
}

QString TermEditor::lengthProblem(const QString& term, const QStringList& variants)
{
    const auto tooLong = [](const QString& s) { return TextUtil::graphemeCount(s) > Vocabulary::maxTermLength; };
    if (tooLong(term))
        return tr("A word can be at most %1 characters long.").arg(maxLength());
    if (std::any_of(variants.begin(), variants.end(), tooLong))
        return tr("A sounds-like spelling can be at most %1 characters long.").arg(maxLength());
    return {};
}

bool TermEditor::save()
{
    if (!canSave())
        return false;
    const QString spelling = spacesTrimmed(term_);
    if (const QString why = lengthProblem(spelling, pieces(variants_)); !why.isEmpty()) {
        setProblem(why);
        return false;
    }
    const QList<VocabTerm> before = Vocabulary::load();
    const qsizetype at = indexOf(before, original_);
    if (at < 0) {
        setProblem(tr("\u201c%1\u201d is no longer in your dictionary, so the change was not saved.").arg(original_));
        return false;
    }
    const qsizetype other = indexOf(before, spelling);
    if (other >= 0 && other != at) {
        setProblem(tr("\u201c%1\u201d is already in your dictionary. Edit that entry instead, or pick another spelling.")
                       .arg(before[other].term));
        return false;
    }
    const QStringList variants = pieces(variants_);
    Vocabulary::edit(original_, term_, variants);
    // Read back: the store writes nothing when the file cannot be written.
    const QList<VocabTerm> after = Vocabulary::load();
    const qsizetype now = indexOf(after, spelling);
    if (now < 0 || after[now].term != spelling) {
        setProblem(tr("Couldn\u2019t save the change to your dictionary."));
        return false;
    }
    setProblem({});
    return true;
}
