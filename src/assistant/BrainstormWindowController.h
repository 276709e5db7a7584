#pragma once

#include "assistant/BrainstormSession.h"

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>

// Owns the "Brainstorm" window and its text. The window is made on first
// use, centred once, and only hidden when closed: a polish carries on, and
// the session object ends a dictation into it. Main thread.
class BrainstormWindowController : public QObject {
    Q_OBJECT
    Q_PROPERTY(BrainstormSession* session READ session CONSTANT)

public:
    explicit BrainstormWindowController(QObject* parent = nullptr);

    BrainstormSession* session() { return &session_; }
    QWindow* window() const { return window_; }

    // The window's dictate button and its closing; set by the session object.
    std::function<void()> onDictate;
    std::function<void()> onClosed;

    // Shows the window; the text is never reset by opening.
    void open();

    // The window's Dictate / Stop button.
    Q_INVOKABLE void dictate();
    // The user closed the window (its close button, Ctrl+W).
    Q_INVOKABLE void closed();

private:
    void ensureWindow();

    BrainstormSession session_;
    QPointer<QWindow> window_;
};
