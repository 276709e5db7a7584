#pragma once

#include "assistant/ChatMessage.h"

#include <QAbstractListModel>
#include <QList>

// The conversation as a list for the chat window, oldest first.
class ChatMessageList : public QAbstractListModel {
    Q_OBJECT

public:
    enum Roles { IdRole = Qt::UserRole + 1, IsUserRole, TextRole };

    using QAbstractListModel::QAbstractListModel;

    const QList<ChatMessage>& messages() const { return messages_; }
    void append(const ChatMessage& message);
    void reset(const QList<ChatMessage>& messages);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<ChatMessage> messages_;
};
