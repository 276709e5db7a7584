#include "assistant/ChatSession.h"

#include "platform/PlatformWording.h"
#include "llm/CleanupGuard.h"
#include "llm/LanguageModel.h"
#include "llm/LanguageModelSession.h"
#include "llm/ModelAvailability.h"
#include "text/TextUtil.h"

#include <QCoro/QCoroFuture>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(chatLog, "vocelle.chat", QtInfoMsg)

const QString ChatSession::instructions = QString::fromUtf8(PlatformWording::assistantInstructions);
const QString ChatSession::selectionNote = QStringLiteral(
    " The user started this chat about a passage of text they had selected; it is included in their first "
    "message for context.");
const QString ChatSession::unavailableText = QString::fromUtf8(PlatformWording::askAINeedsModel);
const QString ChatSession::failedText = QStringLiteral(
    "I couldn't continue \u2014 this conversation may have gotten too long for the on-device model. Start a new "
    "chat to keep going.");
const QString ChatSession::cutOffText = QStringLiteral(
    "My answer ran past the on-device model's length limit, so I stopped it. Try asking for a shorter answer.");
const QString ChatSession::noAnswerText = QStringLiteral("I didn't have a good answer for that \u2014 try rephrasing?");

namespace {

QString trimmedText(const QString& text)
{
    return TextUtil::trimmed(text, TextUtil::isWhitespace);
}

// Asking may start fetching the model, as opening the chat means wanting it.
bool modelAvailable(bool mayFetch)
{
    const std::shared_ptr<LanguageModel> model = LanguageModel::systemDefault();
    return (mayFetch ? model->availability() : model->currentAvailability()).available;
}

} // namespace

ChatSession::ChatSession(QObject* parent)
    : QObject(parent)
    , available_(modelAvailable(false))
{
    for (auto changed : {&ChatSession::availableChanged, &ChatSession::thinkingChanged, &ChatSession::dictatingChanged,
             &ChatSession::transcribingChanged, &ChatSession::draftChanged})
        connect(this, changed, this, &ChatSession::canSendChanged);
    connect(ModelAvailability::shared(), &ModelAvailability::changed, this, &ChatSession::followAvailability);
}

ChatSession::~ChatSession() = default;

void ChatSession::setDraft(const QString& draft)
{
    draft_ = draft;
    Q_EMIT draftChanged();
}

void ChatSession::setDictating(bool dictating)
{
    dictating_ = dictating;
    Q_EMIT dictatingChanged();
}

void ChatSession::setTranscribing(bool transcribing)
{
    transcribing_ = transcribing;
    Q_EMIT transcribingChanged();
}

void ChatSession::setThinking(bool thinking)
{
    thinking_ = thinking;
    Q_EMIT thinkingChanged();
}

void ChatSession::setAvailable(bool available)
{
    available_ = available;
    Q_EMIT availableChanged();
}

void ChatSession::append(Message::Role role, const QString& text)
{
    list_.append(Message::make(role, text));
    Q_EMIT messagesChanged();
}

void ChatSession::reset(const QList<Message>& messages)
{
    list_.reset(messages);
    Q_EMIT messagesChanged();
}

void ChatSession::beginConversation()
{
    ++conversation_;
    // The reply still awaited belongs to the conversation just dropped.
    if (thinking_)
        setThinking(false);
}

void ChatSession::followAvailability()
{
    const bool now = modelAvailable(false);
    if (now == available_)
        return;
    setAvailable(now);
    // A model downloaded while the window is open takes the conversation on
    // from here; what it answered before was only the window's own text.
    if (now && !session_)
        session_ = LanguageModel::systemDefault()->makeSession(instructions);
}

void ChatSession::startEmpty()
{
    beginConversation();
    setAvailable(modelAvailable(true));
    reset({});
    session_ = available_ ? LanguageModel::systemDefault()->makeSession(instructions) : nullptr;
}

ModelTranscript ChatSession::seededTranscript(const QString& modelPrompt, const QString& answer, bool selection)
{
    return ModelTranscript{selection ? instructions + selectionNote : instructions, {{modelPrompt, answer}}};
}

void ChatSession::startSeeded(const QString& instructionDisplay, const QString& modelPrompt, const QString& answer,
    bool selection)
{
    beginConversation();
    setAvailable(modelAvailable(true));
    reset({Message::make(Message::Role::user, instructionDisplay), Message::make(Message::Role::assistant, answer)});
    session_ = available_
        ? LanguageModel::systemDefault()->makeSession(seededTranscript(modelPrompt, answer, selection))
        : nullptr;
}

QCoro::Task<> ChatSession::send(QString text)
{
    const QString t = trimmedText(text);
    if (t.isEmpty() || thinking_)
        co_return;
    append(Message::Role::user, t);
    if (!session_) {
        append(Message::Role::assistant, unavailableText);
        co_return;
    }

    setThinking(true);
    const quint64 conversation = conversation_;
    const std::shared_ptr<LanguageModelSession> session = session_;
    QPointer<ChatSession> self(this);
    LanguageModelSession::Options options;
    options.temperature = 0.5;
    options.maximumResponseTokens = 2000;
    const QFuture<LanguageModelSession::Response> reply = session->respond(t, options);
    const LanguageModelSession::Response response = co_await reply;
    if (!self)
        co_return;
    if (conversation != conversation_) {
        // "New chat" was pressed meanwhile: the reply has no conversation to join.
        qCDebug(chatLog) << "dropped a reply to an earlier conversation";
        co_return;
    }
    if (response.kind == LanguageModelSession::Response::Kind::CutOff) {
        // One long answer, not a long conversation: the next message goes on as before.
        qCInfo(chatLog) << "the answer was cut off:" << response.error;
        append(Message::Role::assistant, cutOffText);
    } else if (response.kind != LanguageModelSession::Response::Kind::Answer) {
        qCInfo(chatLog) << "the model could not answer:" << response.error;
        append(Message::Role::assistant, failedText);
    } else {
        const QString a = trimmedText(response.text);
        append(Message::Role::assistant, !a.isEmpty() && !CleanupGuard::looksDegenerate(a) ? a : noAnswerText);
    }
    setThinking(false);
}

bool ChatSession::canSend() const
{
    return available_ && !thinking_ && !dictating_ && !transcribing_ && !trimmedText(draft_).isEmpty();
}

void ChatSession::submit()
{
    const QString t = trimmedText(draft_);
    // The final words of a dictation would land in the emptied field.
    if (t.isEmpty() || thinking_ || dictating_ || transcribing_)
        return;
    setDraft(QString());
    [](QPointer<ChatSession> self, QString text) -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> sending = self->send(std::move(text));
        co_await std::move(sending);
    }(QPointer<ChatSession>(this), t);
}
