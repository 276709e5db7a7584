#include "ui/screens/history/EditSheetModel.h"

#include "vocabulary/Vocabulary.h"

void EditSheetModel::setModel(DictationModel* model)
{
    model_ = model;
    load();
}

void EditSheetModel::setEntryId(const QString& id)
{
    entryId_ = id;
    load();
}

void EditSheetModel::load()
{
    raw_.clear();
    text_.clear();
    if (model_) {
        for (const HistoryEntry& e : model_->history()) {
            if (e.id == entryId_) {
                raw_ = e.raw;
                text_ = e.text;
                break;
            }
        }
    }
    learned_.reset();
    Q_EMIT entryChanged();
    Q_EMIT textChanged();
    Q_EMIT learnedChanged();
    setError(QString());
}

void EditSheetModel::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    Q_EMIT textChanged();
}

void EditSheetModel::setError(const QString& error)
{
    error_ = error;
    Q_EMIT errorChanged();
}

EditSheetModel::SaveResult EditSheetModel::save()
{
    if (!model_ || !canSave())
        return SaveResult::StayOpen;
    using Kind = DictationModel::EditOutcome::Kind;
    const DictationModel::EditOutcome outcome = model_->editEntry(entryId_, text_);
    switch (outcome.kind) {
    case Kind::missing:
        setError(tr("This dictation is no longer in your history, so the change wasn\u2019t saved."));
        return SaveResult::StayOpen;
    case Kind::notSaved:
        setError(tr("Couldn\u2019t save the change to your history. Your text is still here \u2014 try again."));
        return SaveResult::StayOpen;
    case Kind::unchanged:
    case Kind::saved:
        break;
    }
    setError(QString());
    if (!outcome.learned)
        return SaveResult::Close;
    learned_ = outcome.learned;
    Q_EMIT learnedChanged();
    return SaveResult::ShowLearned;
}

void EditSheetModel::undo()
{
    if (!learned_)
        return;
    Vocabulary::removeVariant(learned_->first, learned_->second);
    learned_.reset();
    Q_EMIT learnedChanged();
}
