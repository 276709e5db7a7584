#include "ui/settings/CustomStyleList.h"

CustomStyleList::CustomStyleList(QObject* parent)
    : QAbstractListModel(parent)
{
}

void CustomStyleList::replace(const QList<CleanupStyle>& styles)
{
    if (styles == styles_)
        return;
    const bool sameRows = styles.size() == styles_.size()
        && std::equal(styles.begin(), styles.end(), styles_.begin(),
                      [](const CleanupStyle& a, const CleanupStyle& b) { return a.id == b.id; });
    if (sameRows) {
        styles_ = styles;
        Q_EMIT dataChanged(index(0), index(int(styles_.size()) - 1));
        return;
    }
    beginResetModel();
    styles_ = styles;
    endResetModel();
    Q_EMIT countChanged();
}

int CustomStyleList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(styles_.size());
}

QVariant CustomStyleList::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CleanupStyle& s = styles_.at(index.row());
    switch (role) {
    case StyleIdRole:
        return s.id;
    case NameRole:
    case Qt::DisplayRole:
        return s.name;
    case PromptRole:
        return s.prompt;
    case PreviewRole:
        return s.prompt.isEmpty() ? tr("No instructions yet") : s.prompt;
    default:
        return {};
    }
}

QHash<int, QByteArray> CustomStyleList::roleNames() const
{
    return {{StyleIdRole, "styleId"}, {NameRole, "name"}, {PromptRole, "prompt"}, {PreviewRole, "preview"}};
}
