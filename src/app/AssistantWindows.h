#pragma once

#include <QString>

#include <functional>

// What the dictation session needs of the Ask AI chat and the Brainstorm
// windows: the text it dictates into, their dictating flags, their dictate
// buttons and their closing. Main thread. This is the seam the assistant
// subsystem fills; until then WindowlessAssistant answers.
class AssistantWindows {
public:
    virtual ~AssistantWindows() = default;

    virtual QString chatDraft() const = 0;
    virtual void setChatDraft(const QString& draft) = 0;
    virtual bool chatDictating() const = 0;
    virtual void setChatDictating(bool dictating) = 0;
    // The recording has ended and its final words are still to come.
    virtual bool chatTranscribing() const = 0;
    virtual void setChatTranscribing(bool transcribing) = 0;
    virtual void setOnChatDictate(std::function<void()> action) = 0;
    // What closing the window does, once the user has closed it.
    virtual void setOnChatClosed(std::function<void()> action) = 0;
    // Shows an answer as a chat that the user can continue.
    virtual void openSeededChat(const QString& instructionDisplay, const QString& modelPrompt,
        const QString& answer, bool selection) = 0;
    // Shows the Ask AI window in front, starting an empty chat when it has
    // no messages.
    virtual void openEmptyChat() = 0;

    virtual QString brainstormText() const = 0;
    virtual void setBrainstormText(const QString& text) = 0;
    virtual bool brainstormDictating() const = 0;
    virtual void setBrainstormDictating(bool dictating) = 0;
    // The recording has ended and its final words are still to come.
    virtual bool brainstormTranscribing() const = 0;
    virtual void setBrainstormTranscribing(bool transcribing) = 0;
    virtual void setOnBrainstormDictate(std::function<void()> action) = 0;
    virtual void setOnBrainstormClosed(std::function<void()> action) = 0;
    // Shows the Brainstorm window (made on first use) in front; its text stays.
    virtual void openBrainstorm() = 0;
};
