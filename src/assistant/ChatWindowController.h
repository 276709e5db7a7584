#pragma once

#include "assistant/ChatSession.h"

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>

// Owns the "Ask AI" window and its conversation. The window is made on
// first use, centred once, and only hidden when closed: the conversation
// and a reply being generated carry on, and the session object ends a
// dictation into it. Main thread.
class ChatWindowController : public QObject {
    Q_OBJECT
    Q_PROPERTY(ChatSession* chat READ chat CONSTANT)

public:
    explicit ChatWindowController(QObject* parent = nullptr);

    ChatSession* chat() { return &chat_; }
    // The window, once it has been made.
    QWindow* window() const { return window_; }

    // The window's dictate button and its closing; set by the session object.
    std::function<void()> onDictate;
    std::function<void()> onClosed;

    // Shows the window; starts an empty conversation only when none is shown.
    void openEmpty();
    // Shows an Ask answer as a conversation the user can continue, in place
    // of the one shown.
    void openSeeded(const QString& instructionDisplay, const QString& modelPrompt, const QString& answer,
        bool selection);

    // The window's "New chat" and dictate buttons.
    Q_INVOKABLE void newChat();
    Q_INVOKABLE void dictate();
    // The user closed the window (its close button, Ctrl+W).
    Q_INVOKABLE void closed();

private:
    void ensureWindow();

    ChatSession chat_;
    QPointer<QWindow> window_;
};
