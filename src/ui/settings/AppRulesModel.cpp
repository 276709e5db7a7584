#include "ui/settings/AppRulesModel.h"

AppRulesModel::AppRulesModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void AppRulesModel::replace(const QList<AppStyleRule>& rules)
{
    if (rules == rules_)
        return;
    const bool sameRows = rules.size() == rules_.size()
        && std::equal(rules.begin(), rules.end(), rules_.begin(),
                      [](const AppStyleRule& a, const AppStyleRule& b) { return a.bundleID == b.bundleID; });
    if (sameRows) {
        // Only modes or names changed: keep the rows (and an open picker).
        rules_ = rules;
        Q_EMIT dataChanged(index(0), index(int(rules_.size()) - 1));
        return;
    }
    beginResetModel();
    rules_ = rules;
    endResetModel();
    Q_EMIT countChanged();
}

int AppRulesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rules_.size());
}

QVariant AppRulesModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AppStyleRule& rule = rules_.at(index.row());
    switch (role) {
    case BundleIDRole:
        return rule.bundleID;
    case AppNameRole:
    case Qt::DisplayRole:
        return rule.appName;
    case ModeRole:
        return rule.mode;
    default:
        return {};
    }
}

QHash<int, QByteArray> AppRulesModel::roleNames() const
{
    return {{BundleIDRole, "bundleID"}, {AppNameRole, "appName"}, {ModeRole, "mode"}};
}
