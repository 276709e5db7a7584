// The Ask AI conversation on the scripted model: what the model is asked,
// what the window shows, and the replies that must not land.
#include "assistant/ChatSession.h"
#include "assistant/ChatWindowController.h"
#include "llm/ScriptedModel.h"
#include "platform/DesktopTarget.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Role = ChatSession::Message::Role;

QList<std::pair<Role, QString>> shown(const ChatSession& chat)
{
    QList<std::pair<Role, QString>> out;
    for (const auto& m : chat.messages())
        out.append({m.role, m.text});
    return out;
}

} // namespace

class ChatSessionTest : public ScriptedModelTest {
protected:
    void send(const QString& text) { QCoro::waitFor(chat.send(text)); }
    ChatSession chat;
};

TEST_F(ChatSessionTest, AnswersInOneConversationWithTheSettingsOfTheChat)
{
    chat.startEmpty();
    ASSERT_TRUE(chat.available());
    model->queueAnswer(QStringLiteral("\n\n  Hello there.  \n"));
    model->queueAnswer(QStringLiteral("Sure, a short one."));
    send(QStringLiteral("  hi  "));
    send(QStringLiteral("tell me a story"));

    EXPECT_EQ(shown(chat), (QList<std::pair<Role, QString>>{{Role::user, "hi"}, {Role::assistant, "Hello there."},
                               {Role::user, "tell me a story"}, {Role::assistant, "Sure, a short one."}}));
    const auto requests = model->requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].prompt, QStringLiteral("hi"));
    EXPECT_EQ(requests[0].session, requests[1].session); // one model session carries the chat
    EXPECT_EQ(requests[0].transcript.instructions, ChatSession::instructions);
    EXPECT_EQ(requests[1].transcript.turns.size(), 1);
    EXPECT_EQ(requests[0].options.temperature, 0.5);
    EXPECT_EQ(requests[0].options.maximumResponseTokens, 2000);
    EXPECT_FALSE(chat.thinking());
}

TEST_F(ChatSessionTest, RepliesThatCannotBeShown)
{
    chat.startEmpty();
    struct Case {
        const char* name;
        std::function<void()> script;
        QString expected;
    };
    const QList<Case> cases = {
        {"blank", [&] { model->queueAnswer(QStringLiteral(" \n\n ")); }, ChatSession::noAnswerText},
        {"degenerate", [&] { model->queueAnswer(QStringLiteral("ok\nok\nok\nok")); },
         ChatSession::noAnswerText},
        {"failed", [&] { model->queueError(QStringLiteral("out of context")); }, ChatSession::failedText},
        // One answer too long, not a conversation too long.
        {"cut off", [&] { model->queueCutOff(QStringLiteral("Once upon a")); }, ChatSession::cutOffText},
    };
    for (const Case& c : cases) {
        c.script();
        send(QStringLiteral("question"));
        ASSERT_FALSE(chat.messages().isEmpty());
        EXPECT_EQ(chat.messages().last().text, c.expected) << c.name;
        EXPECT_FALSE(chat.thinking()) << c.name;
    }
    // Blank messages are not sent at all.
    const auto before = chat.messages().size();
    send(QStringLiteral(" \n\t "));
    EXPECT_EQ(chat.messages().size(), before);
    EXPECT_EQ(model->requests().size(), cases.size());
}

TEST_F(ChatSessionTest, WithoutTheModelEveryMessageGetsTheUnavailableText)
{
    model->setUnavailable(QStringLiteral("not downloaded"));
    chat.startEmpty();
    EXPECT_FALSE(chat.available());
    EXPECT_FALSE(chat.hasModelSession());
    QSignalSpy thinking(&chat, &ChatSession::thinkingChanged);
    send(QStringLiteral("hello"));
    EXPECT_EQ(shown(chat),
        (QList<std::pair<Role, QString>>{{Role::user, "hello"}, {Role::assistant, ChatSession::unavailableText}}));
    EXPECT_EQ(thinking.count(), 0);
    EXPECT_TRUE(model->requests().isEmpty());

    // Seeded while unavailable: the two bubbles show all the same.
    chat.startSeeded(QStringLiteral("summarize this"), QStringLiteral("summarize this"), QStringLiteral("A summary."),
        false);
    EXPECT_EQ(chat.messages().size(), 2);
    EXPECT_FALSE(chat.hasModelSession());
}

// The model downloaded while the window is open: the window says so at once
// and the chat goes on with it, and follows it going away again.
TEST_F(ChatSessionTest, FollowsTheModelComingAndGoingWhileOpen)
{
    model->setUnavailable(QStringLiteral("not downloaded"));
    chat.startEmpty();
    chat.setDraft(QStringLiteral("hello"));
    ASSERT_FALSE(chat.available());
    EXPECT_FALSE(chat.canSend());
    QSignalSpy canSend(&chat, &ChatSession::canSendChanged);

    model->setAvailable();
    EXPECT_TRUE(chat.available());
    EXPECT_TRUE(chat.canSend());
    EXPECT_GE(canSend.count(), 1);
    model->queueAnswer(QStringLiteral("Hi."));
    chat.submit();
    ASSERT_TRUE(spinUntil([&] { return chat.messages().size() == 2 && !chat.thinking(); }, 5000));
    EXPECT_EQ(shown(chat), (QList<std::pair<Role, QString>>{{Role::user, "hello"}, {Role::assistant, "Hi."}}));
    EXPECT_EQ(model->requests().value(0).transcript.instructions, ChatSession::instructions);

    model->setUnavailable(QStringLiteral("the file is damaged"));
    EXPECT_FALSE(chat.available());
    chat.setDraft(QStringLiteral("more"));
    EXPECT_FALSE(chat.canSend());
}

TEST_F(ChatSessionTest, SeededFromAnAskContinuesThatExchange)
{
    const QString prompt = QStringLiteral("SELECTED TEXT:\nthe quarterly numbers\n\nINSTRUCTION:\nwhat does this mean");
    chat.setDraft(QStringLiteral("half-typed"));
    chat.startSeeded(QStringLiteral("what does this mean"), prompt, QStringLiteral("It means growth."), true);
    EXPECT_EQ(shown(chat), (QList<std::pair<Role, QString>>{{Role::user, "what does this mean"},
                               {Role::assistant, "It means growth."}}));
    EXPECT_EQ(chat.draft(), QStringLiteral("half-typed"));

    model->queueAnswer(QStringLiteral("Revenue went up."));
    send(QStringLiteral("say more"));
    const auto request = model->requests().value(0);
    EXPECT_EQ(request.transcript.instructions, ChatSession::instructions + ChatSession::selectionNote);
    ASSERT_EQ(request.transcript.turns.size(), 1);
    EXPECT_EQ(request.transcript.turns[0].prompt, prompt);
    EXPECT_EQ(request.transcript.turns[0].response, QStringLiteral("It means growth."));

    EXPECT_EQ(ChatSession::seededTranscript(prompt, QStringLiteral("a"), false).instructions, ChatSession::instructions);
}

TEST_F(ChatSessionTest, NewChatDropsTheReplyStillAwaited)
{
    chat.startEmpty();
    model->holdReplies(true);
    model->queueAnswer(QStringLiteral("An answer to the old chat."));
    chat.setDraft(QStringLiteral("first question"));
    chat.submit();
    EXPECT_TRUE(chat.draft().isEmpty());
    ASSERT_TRUE(spinUntil([&] { return model->heldCount() == 1; }, 5000));
    EXPECT_TRUE(chat.thinking());
    EXPECT_FALSE(chat.canSend());

    // Sending while thinking is ignored and the draft stays.
    chat.setDraft(QStringLiteral("second"));
    chat.submit();
    EXPECT_EQ(chat.draft(), QStringLiteral("second"));

    chat.startEmpty();
    EXPECT_FALSE(chat.thinking());
    model->releaseAll();
    spinFor(100);
    EXPECT_TRUE(chat.messages().isEmpty());
    EXPECT_FALSE(chat.thinking());
}

TEST_F(ChatSessionTest, MessagesAreTheirOwn)
{
    const auto a = ChatSession::Message::make(Role::user, QStringLiteral("same"));
    const auto b = ChatSession::Message::make(Role::user, QStringLiteral("same"));
    EXPECT_NE(a, b);
    EXPECT_EQ(a, a);
}

TEST_F(ChatSessionTest, OpeningTheWindowKeepsAConversation)
{
    ChatWindowController controller;
    int dictated = 0;
    controller.onDictate = [&] { ++dictated; };
    controller.openEmpty();
    EXPECT_TRUE(controller.chat()->available());
    model->queueAnswer(QStringLiteral("Hi!"));
    QCoro::waitFor(controller.chat()->send(QStringLiteral("hello")));
    controller.openEmpty();
    EXPECT_EQ(controller.chat()->messages().size(), 2);

    controller.openSeeded(QStringLiteral("q"), QStringLiteral("q"), QStringLiteral("a"), false);
    EXPECT_EQ(shown(*controller.chat()),
        (QList<std::pair<Role, QString>>{{Role::user, "q"}, {Role::assistant, "a"}}));
    controller.newChat();
    EXPECT_TRUE(controller.chat()->messages().isEmpty());
    controller.dictate();
    EXPECT_EQ(dictated, 1);
}
