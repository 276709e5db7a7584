#pragma once

#include <QString>

#include <functional>

// What the dictation session needs of the Ask AI chat and the Brainstorm
// windows: the text it dictates into, their dictating flags and their
// dictate buttons. Main thread. This is the seam the assistant subsystem
// fills; until then WindowlessAssistant answers.
class AssistantWindows {
public:
    virtual ~AssistantWindows() = default;

    virtual QString chatDraft() const = 0;
    virtual void setChatDraft(const QString& draft) = 0;
    virtual bool chatDictating() const = 0;
    virtual void setChatDictating(bool dictating) = 0;
    virtual void setOnChatDictate(std::function<void()> action) = 0;
    // Shows an answer as a chat that the user can continue.
    virtual void openSeededChat(const QString& instructionDisplay, const QString& modelPrompt,
        const QString& answer, bool selection) = 0;

    virtual QString brainstormText() const = 0;
    virtual void setBrainstormText(const QString& text) = 0;
    virtual bool brainstormDictating() const = 0;
    virtual void setBrainstormDictating(bool dictating) = 0;
    virtual void setOnBrainstormDictate(std::function<void()> action) = 0;

    // The tray menu's rows: a new conversation unless one is shown; the
    // Brainstorm window with its text.
    virtual void openChatEmpty() { }
    virtual void openBrainstorm() { }
};
