#include "ui/screens/training/TrainingRows.h"

TrainingRows::TrainingRows(const QList<QByteArray>& roles, QObject* parent)
    : QAbstractListModel(parent)
    , roles_(roles)
{
}

int TrainingRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant TrainingRows::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int column = role - Qt::UserRole;
    const QStringList& row = rows_[index.row()];
    if (column < 0 || column >= roles_.size())
        return {};
    return column < row.size() ? row[column] : QString();
}

QHash<int, QByteArray> TrainingRows::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < roles_.size(); ++i)
        names.insert(Qt::UserRole + i, roles_[i]);
    return names;
}

void TrainingRows::setRows(const QList<QStringList>& rows)
{
    if (rows == rows_)
        return;
    const bool counted = rows.size() != rows_.size();
    beginResetModel();
    rows_ = rows;
    endResetModel();
    if (counted)
        Q_EMIT countChanged();
}
