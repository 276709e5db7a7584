#pragma once

#include <QString>
#include <QUuid>

// One bubble of the Ask AI conversation. Two messages are equal only when
// their ids are too.
struct ChatMessage {
    enum class Role { user, assistant };

    QUuid id;
    Role role = Role::user;
    QString text;

    // A new message with a fresh id.
    static ChatMessage make(Role role, const QString& text) { return {QUuid::createUuid(), role, text}; }

    friend bool operator==(const ChatMessage&, const ChatMessage&) = default;
};
