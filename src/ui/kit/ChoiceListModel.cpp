#include "ui/kit/ChoiceListModel.h"

int ChoiceListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(choices_.size());
}

QVariant ChoiceListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Choice& c = choices_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole: return c.label;
    case ValueRole: return c.value;
    case DetailRole: return c.detail;
    case AvailableRole: return c.available;
    default: return {};
    }
}

QHash<int, QByteArray> ChoiceListModel::roleNames() const
{
    return {{LabelRole, "label"}, {ValueRole, "value"}, {DetailRole, "detail"}, {AvailableRole, "available"}};
}

void ChoiceListModel::setChoices(const QList<Choice>& choices)
{
    if (choices == choices_)
        return;
    const bool sameCount = choices.size() == choices_.size();
    beginResetModel();
    choices_ = choices;
    endResetModel();
    ++revision_;
    if (!sameCount)
        Q_EMIT countChanged();
    Q_EMIT choicesChanged();
}

int ChoiceListModel::indexOfValue(const QString& value) const
{
    for (qsizetype i = 0; i < choices_.size(); ++i) {
        if (choices_.at(i).value == value)
            return int(i);
    }
    return -1;
}

QString ChoiceListModel::labelAt(int row) const
{
    return row >= 0 && row < choices_.size() ? choices_.at(row).label : QString();
}

QString ChoiceListModel::valueAt(int row) const
{
    return row >= 0 && row < choices_.size() ? choices_.at(row).value : QString();
}
