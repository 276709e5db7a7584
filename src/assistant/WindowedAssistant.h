#pragma once

#include "app/AssistantWindows.h"
#include "assistant/BrainstormWindowController.h"
#include "assistant/ChatWindowController.h"

// The two assistant windows behind the session object's seam: the Ask AI
// chat and the Brainstorm editor, each owned by its controller for the life
// of the process. Main thread.
class WindowedAssistant final : public AssistantWindows {
public:
    ChatWindowController& chatWindow() { return chatWindow_; }
    BrainstormWindowController& brainstormWindow() { return brainstormWindow_; }

    QString chatDraft() const override { return chatWindow_.chat()->draft(); }
    void setChatDraft(const QString& draft) override { chatWindow_.chat()->setDraft(draft); }
    bool chatDictating() const override { return chatWindow_.chat()->dictating(); }
    void setChatDictating(bool dictating) override { chatWindow_.chat()->setDictating(dictating); }
    bool chatTranscribing() const override { return chatWindow_.chat()->transcribing(); }
    void setChatTranscribing(bool transcribing) override { chatWindow_.chat()->setTranscribing(transcribing); }
    void setOnChatDictate(std::function<void()> action) override { chatWindow_.onDictate = std::move(action); }
    void setOnChatClosed(std::function<void()> action) override { chatWindow_.onClosed = std::move(action); }
    void openSeededChat(const QString& instructionDisplay, const QString& modelPrompt, const QString& answer,
        bool selection) override
    {
        chatWindow_.openSeeded(instructionDisplay, modelPrompt, answer, selection);
    }
    void openEmptyChat() override { chatWindow_.openEmpty(); }

    QString brainstormText() const override { return brainstormWindow_.session()->text(); }
    void setBrainstormText(const QString& text) override { brainstormWindow_.session()->setText(text); }
    bool brainstormDictating() const override { return brainstormWindow_.session()->dictating(); }
    void setBrainstormDictating(bool dictating) override { brainstormWindow_.session()->setDictating(dictating); }
    bool brainstormTranscribing() const override { return brainstormWindow_.session()->transcribing(); }
    void setBrainstormTranscribing(bool transcribing) override
    {
        brainstormWindow_.session()->setTranscribing(transcribing);
    }
    void setOnBrainstormDictate(std::function<void()> action) override
    {
        brainstormWindow_.onDictate = std::move(action);
    }
    void setOnBrainstormClosed(std::function<void()> action) override
    {
        brainstormWindow_.onClosed = std::move(action);
    }
    void openBrainstorm() override { brainstormWindow_.open(); }

private:
    // Their sessions are read through const members of the seam.
    mutable ChatWindowController chatWindow_;
    mutable BrainstormWindowController brainstormWindow_;
};
