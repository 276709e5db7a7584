#include "ui/screens/stats/StatRowList.h"

int StatRowList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant StatRowList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size())
        return {};
    const Row& r = rows_[index.row()];
    switch (role) {
    case LabelRole:
        return r.label;
    case ValueRole:
        return r.value;
    case CountRole:
        return r.count;
    case MaxCountRole:
        return r.maxCount;
    case DetailRole:
        return r.detail;
    case SymbolRole:
        return r.symbol;
    case ToneRole:
        return r.tone;
    case ChangeRole:
        return r.change;
    default:
        return {};
    }
}

QHash<int, QByteArray> StatRowList::roleNames() const
{
    return {{LabelRole, "label"}, {ValueRole, "value"}, {CountRole, "count"}, {MaxCountRole, "maxCount"},
        {DetailRole, "detail"}, {SymbolRole, "symbol"}, {ToneRole, "tone"}, {ChangeRole, "change"}};
}

void StatRowList::setRows(const QList<Row>& rows)
{
    if (rows == rows_)
        return;
    const bool sameCount = rows.size() == rows_.size();
    if (sameCount && !rows.isEmpty()) {
        rows_ = rows;
        Q_EMIT dataChanged(index(0), index(int(rows_.size()) - 1));
        return;
    }
    beginResetModel();
    rows_ = rows;
    endResetModel();
    if (!sameCount)
        Q_EMIT countChanged();
}
