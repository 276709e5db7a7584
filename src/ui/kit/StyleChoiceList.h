#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>
#include <QString>

// The cleanup styles a menu offers: mode and display name, in menu order.
class StyleChoiceList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by a screen's model")

public:
    enum Role { ModeRole = Qt::UserRole + 1, NameRole };
    struct Choice {
        QString mode;
        QString name;
    };

    using QAbstractListModel::QAbstractListModel;

    void setChoices(const QList<Choice>& choices);
    const QList<Choice>& choices() const { return choices_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Choice> choices_;
};
