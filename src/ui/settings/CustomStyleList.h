#pragma once

#include "llm/CleanupStyle.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQmlIntegration>

// The saved custom styles as the style editor lists them, in file order.
class CustomStyleList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The style editor's list")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { StyleIdRole = Qt::UserRole + 1, NameRole, PromptRole, PreviewRole };

    explicit CustomStyleList(QObject* parent = nullptr);

    const QList<CleanupStyle>& styles() const { return styles_; }
    void replace(const QList<CleanupStyle>& styles);
    int count() const { return int(styles_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<CleanupStyle> styles_;
};
