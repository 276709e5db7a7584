#pragma once

#include "assistant/ChatMessage.h"
#include "assistant/ChatMessageList.h"
#include "llm/ModelTranscript.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

class LanguageModelSession;

// The Ask AI conversation with the on-device model. The model session
// carries the whole conversation, so each message is answered in the
// context of the earlier turns; what the window shows (`messages`) is kept
// apart from it. Nothing is stored on disk. Main thread only; every
// assignment of a published member notifies.
class ChatSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(ChatMessageList* messageList READ messageList CONSTANT)
    Q_PROPERTY(int messageCount READ messageCount NOTIFY messagesChanged)
    Q_PROPERTY(bool thinking READ thinking NOTIFY thinkingChanged)
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(bool dictating READ dictating WRITE setDictating NOTIFY dictatingChanged)
    // From the end of a dictation until its final words are in the draft.
    Q_PROPERTY(bool transcribing READ transcribing WRITE setTranscribing NOTIFY transcribingChanged)
    // The composer may send the draft now.
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)

public:
    using Message = ChatMessage;

    // The instructions of every conversation, and the note added when a
    // seeded conversation was about selected text.
    static const QString instructions;
    static const QString selectionNote;
    // Texts shown in place of a reply.
    static const QString unavailableText;
    static const QString failedText;
    static const QString cutOffText;
    static const QString noAnswerText;

    explicit ChatSession(QObject* parent = nullptr);
    ~ChatSession() override;

    const QList<Message>& messages() const { return list_.messages(); }
    ChatMessageList* messageList() { return &list_; }
    int messageCount() const { return int(list_.messages().size()); }
    bool thinking() const { return thinking_; }
    bool available() const { return available_; }
    QString draft() const { return draft_; }
    void setDraft(const QString& draft);
    bool dictating() const { return dictating_; }
    void setDictating(bool dictating);
    bool transcribing() const { return transcribing_; }
    void setTranscribing(bool transcribing);
    bool hasModelSession() const { return session_ != nullptr; }

    // A new, empty conversation.
    Q_INVOKABLE void startEmpty();
    // A conversation that continues a finished Ask request: the spoken
    // instruction and the answer as bubbles, the model primed as if it had
    // answered `modelPrompt` with `answer`.
    Q_INVOKABLE void startSeeded(const QString& instructionDisplay, const QString& modelPrompt,
        const QString& answer, bool selection);

    // Sends one message and appends the reply. Blank text, or a message
    // while a reply is awaited, is ignored.
    QCoro::Task<> send(QString text);

    bool canSend() const;
    // The composer's Return and send button: empties the draft and sends it.
    Q_INVOKABLE void submit();

    // The history a seeded conversation starts from.
    static ModelTranscript seededTranscript(const QString& modelPrompt, const QString& answer, bool selection);

Q_SIGNALS:
    void messagesChanged();
    void thinkingChanged();
    void availableChanged();
    void draftChanged();
    void dictatingChanged();
    void transcribingChanged();
    void canSendChanged();

private:
    void append(Message::Role role, const QString& text);
    void reset(const QList<Message>& messages);
    void setThinking(bool thinking);
    void setAvailable(bool available);
    // A start drops the reply still awaited, if any.
    void beginConversation();
    // The model came or went while the window is open.
    void followAvailability();

    ChatMessageList list_;
    bool thinking_ = false;
    bool available_ = false;
    QString draft_;
    bool dictating_ = false;
    bool transcribing_ = false;
    std::shared_ptr<LanguageModelSession> session_;
    quint64 conversation_ = 0; // counts starts; a reply for an earlier one is dropped
};
