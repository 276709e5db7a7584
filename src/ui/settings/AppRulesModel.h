#pragma once

#include "llm/AppStyleRule.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQmlIntegration>

// The per-application style rules as the Cleanup page lists them, in file
// order. Replaced whole by the list each store operation returns.
class AppRulesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Cleanup page's rules")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { BundleIDRole = Qt::UserRole + 1, AppNameRole, ModeRole };

    explicit AppRulesModel(QObject* parent = nullptr);

    const QList<AppStyleRule>& rules() const { return rules_; }
    void replace(const QList<AppStyleRule>& rules);
    int count() const { return int(rules_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<AppStyleRule> rules_;
};
