#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QQmlEngine>
#include <QStringList>

// A list of short text rows for the Training screen: each row holds one text
// per role, in the order of the role names given at construction (the term
// chips, the learned corrections, the field picker's options).
class TrainingRows : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    TrainingRows(const QList<QByteArray>& roles, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(rows_.size()); }
    const QList<QStringList>& rows() const { return rows_; }
    void setRows(const QList<QStringList>& rows);

Q_SIGNALS:
    void countChanged();

private:
    QList<QByteArray> roles_;
    QList<QStringList> rows_;
};
