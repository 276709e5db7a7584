#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>
#include <QString>
#include <QVariant>

// A short read-only list of figures on the statistics screen: tiles, record
// chips, bars and correction rows. Each row has a `label`, a shown `value`,
// a `count` with the `maxCount` its bar is scaled against, a second text
// (`detail`), a `symbol`, a colour role (`tone`) and a `change` in per cent
// (undefined when there is nothing to compare).
class StatRowList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The statistics screen hands these out.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { LabelRole = Qt::UserRole + 1, ValueRole, CountRole, MaxCountRole, DetailRole, SymbolRole, ToneRole,
        ChangeRole };
    struct Row {
        QString label;
        QString value;
        qint64 count = 0;
        qint64 maxCount = 0;
        QString detail;
        QString symbol;
        QString tone;
        QVariant change;
        bool operator==(const Row&) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(rows_.size()); }
    const QList<Row>& rows() const { return rows_; }
    // Replaces the rows; an equal list changes nothing and notifies nothing.
    void setRows(const QList<Row>& rows);

Q_SIGNALS:
    void countChanged();

private:
    QList<Row> rows_;
};
