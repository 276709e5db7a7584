#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>
#include <QString>
#include <QVariant>

// A short list of choices for a picker or a set of rows: what is shown
// (`label`), what is stored (`value`), an optional longer text (`detail`)
// and whether the row's action can be taken (`available`).
class ChoiceListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Settings pages hand these out.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Goes up with every change of the list: bindings that look rows up
    // (indexOfValue, labelAt) read it to be evaluated again.
    Q_PROPERTY(int revision READ revision NOTIFY choicesChanged)

public:
    enum Role { LabelRole = Qt::UserRole + 1, ValueRole, DetailRole, AvailableRole };
    struct Choice {
        QString label;
        QString value;
        QString detail;
        bool available = true;
        bool operator==(const Choice&) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(choices_.size()); }
    int revision() const { return revision_; }
    const QList<Choice>& choices() const { return choices_; }
    // Replaces the list; an equal list changes nothing and notifies nothing.
    void setChoices(const QList<Choice>& choices);

    Q_INVOKABLE int indexOfValue(const QString& value) const;
    Q_INVOKABLE QString labelAt(int row) const;
    Q_INVOKABLE QString valueAt(int row) const;

Q_SIGNALS:
    void countChanged();
    void choicesChanged();

private:
    QList<Choice> choices_;
    int revision_ = 0;
};
