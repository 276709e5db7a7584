#pragma once

#include "app/AssistantWindows.h"

// The two assistant sessions without their windows: the texts and flags are
// kept, nothing is shown, and no dictate button or window exists to call
// the actions.
class WindowlessAssistant : public AssistantWindows {
public:
    QString chatDraft() const override { return chatDraft_; }
    void setChatDraft(const QString& draft) override { chatDraft_ = draft; }
    bool chatDictating() const override { return chatDictating_; }
    void setChatDictating(bool dictating) override { chatDictating_ = dictating; }
    bool chatTranscribing() const override { return chatTranscribing_; }
    void setChatTranscribing(bool transcribing) override { chatTranscribing_ = transcribing; }
    void setOnChatDictate(std::function<void()> action) override { onChatDictate_ = std::move(action); }
    void setOnChatClosed(std::function<void()>) override { }
    void openSeededChat(const QString&, const QString&, const QString&, bool) override { }
    void openEmptyChat() override { }

    QString brainstormText() const override { return brainstormText_; }
    void setBrainstormText(const QString& text) override { brainstormText_ = text; }
    bool brainstormDictating() const override { return brainstormDictating_; }
    void setBrainstormDictating(bool dictating) override { brainstormDictating_ = dictating; }
    bool brainstormTranscribing() const override { return brainstormTranscribing_; }
    void setBrainstormTranscribing(bool transcribing) override { brainstormTranscribing_ = transcribing; }
    void setOnBrainstormDictate(std::function<void()> action) override { onBrainstormDictate_ = std::move(action); }
    void setOnBrainstormClosed(std::function<void()>) override { }
    void openBrainstorm() override { }

private:
    QString chatDraft_;
    bool chatDictating_ = false;
    bool chatTranscribing_ = false;
    std::function<void()> onChatDictate_;
    QString brainstormText_;
    bool brainstormDictating_ = false;
    bool brainstormTranscribing_ = false;
    std::function<void()> onBrainstormDictate_;
};
