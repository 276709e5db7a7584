#include "ui/kit/StyleChoiceList.h"

void StyleChoiceList::setChoices(const QList<Choice>& choices)
{
    beginResetModel();
    choices_ = choices;
    endResetModel();
}

int StyleChoiceList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(choices_.size());
}

QVariant StyleChoiceList::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Choice& c = choices_[index.row()];
    switch (role) {
    case ModeRole: return c.mode;
    case NameRole:
    case Qt::DisplayRole: return c.name;
    default: return {};
    }
}

QHash<int, QByteArray> StyleChoiceList::roleNames() const
{
    return {{ModeRole, "mode"}, {NameRole, "name"}};
}
