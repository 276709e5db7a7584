#include "assistant/ChatMessageList.h"

void ChatMessageList::append(const ChatMessage& message)
{
    beginInsertRows({}, int(messages_.size()), int(messages_.size()));
    messages_.append(message);
    endInsertRows();
}

void ChatMessageList::reset(const QList<ChatMessage>& messages)
{
    beginResetModel();
    messages_ = messages;
    endResetModel();
}

int ChatMessageList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(messages_.size());
}

QVariant ChatMessageList::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChatMessage& m = messages_.at(index.row());
    switch (role) {
    case IdRole:
        return m.id.toString(QUuid::WithoutBraces);
    case IsUserRole:
        return m.role == ChatMessage::Role::user;
    case TextRole:
    case Qt::DisplayRole:
        return m.text;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatMessageList::roleNames() const
{
    return {{IdRole, "messageId"}, {IsUserRole, "isUser"}, {TextRole, "text"}};
}
