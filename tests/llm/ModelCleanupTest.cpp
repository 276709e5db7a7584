// Every request of the language-model client against the scripted model.
#include "llm/ModelCleanup.h"

#include "storage/Config.h"
#include "llm/ModelCleanupServices.h"
#include "fakes/FakeLanguageModel.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Kind = LanguageModelSession::Response::Kind;

class ModelCleanupRequests : public ::testing::Test {
protected:
    void SetUp() override
    {
        model = std::make_shared<FakeLanguageModel>();
        LanguageModel::setSystemDefault(model);
        ModelCleanup::dropKeptSessions();
    }
    void TearDown() override
    {
        ModelCleanup::dropKeptSessions();
        LanguageModel::setSystemDefault(nullptr);
    }

    ModelCleanup::Reply reply(const QString& text, const QString& mode = QStringLiteral("polished-paragraph"),
                              AppTone tone = AppTone::Neutral)
    {
        return QCoro::waitFor(ModelCleanup::reply(text, mode, QString(), QStringLiteral("auto"), {tone}));
    }

    // The session now held as the warm cleanup session: the last one pre-warmed.
    int warmSessionId() const
    {
        int id = 0;
        for (const auto& s : model->sessions())
            if (s.prewarms > 0 && s.transcript.turns.size() == 14)
                id = s.id;
        return id;
    }

    std::shared_ptr<FakeLanguageModel> model;
};

} // namespace

TEST_F(ModelCleanupRequests, ReplyIsTheTrimmedAnswerWithTheModesOptions)
{
    model->queueAnswer(QStringLiteral("  Send it to Boston.\n\n"));
    model->queueAnswer(QStringLiteral("Plain."));
    const auto polished = reply(QStringLiteral(" send it to boston "));
    const auto plain = reply(QStringLiteral("plain"), QStringLiteral("plain-transcript"));

    EXPECT_TRUE(polished.ok);
    EXPECT_EQ(polished.text, QStringLiteral("Send it to Boston."));
    EXPECT_TRUE(plain.ok);
    const auto requests = model->requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].prompt, QStringLiteral(" send it to boston "));
    EXPECT_EQ(requests[0].options.temperature, 0.1);
    EXPECT_EQ(requests[0].options.maximumResponseTokens, 1600);
    EXPECT_EQ(requests[1].options.temperature, 0.0);
    EXPECT_EQ(requests[0].transcript.turns.size(), 14);
}

TEST_F(ModelCleanupRequests, ReplyFailuresAreReasonsAndStillLeaveAWarmSession)
{
    struct Case {
        std::function<void(FakeLanguageModel&)> script;
        QString reason;
    };
    const Case cases[] = {
        {[](FakeLanguageModel& m) { m.queueRefusal(QStringLiteral("Guardrail violation: unsafe content")); },
         QStringLiteral("error: Guardrail violation: unsafe content")},
        {[](FakeLanguageModel& m) { m.queueError(QStringLiteral("the context is full")); },
         QStringLiteral("error: the context is full")},
        {[](FakeLanguageModel& m) { m.queueCutOff(QStringLiteral("Send it to the Bos")); },
         QStringLiteral("error: the answer was cut off at the token limit")},
        {[](FakeLanguageModel& m) { m.queueAnswer(QStringLiteral(" \n \n")); }, QStringLiteral("empty")},
    };
    for (const Case& c : cases) {
        ModelCleanup::dropKeptSessions();
        c.script(*model);
        const auto result = reply(QStringLiteral("send it to the boston office"));
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.text, c.reason);
        EXPECT_TRUE(ModelCleanup::hasWarmSession()) << c.reason.toStdString();
    }
}

TEST_F(ModelCleanupRequests, UnavailableModelFailsWithoutSessions)
{
    model->setUnavailable(QStringLiteral("the on-device model is not downloaded yet"));
    const auto result = reply(QStringLiteral("hello"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.text, QStringLiteral("unavailable: the on-device model is not downloaded yet"));

    ModelCleanup::prewarm(QStringLiteral("polished-paragraph"), QString(), QStringLiteral("auto"));
    ModelCleanup::prewarmListShaping();
    ModelCleanup::warmUp();
    EXPECT_FALSE(QCoro::waitFor(ModelCleanup::markOnDevice(QStringLiteral("a, b, c"))).has_value());
    EXPECT_FALSE(QCoro::waitFor(ModelCleanup::markWorkLog(QStringLiteral("did a, did b"))).has_value());
    EXPECT_FALSE(QCoro::waitFor(ModelCleanup::ask(QStringLiteral("hi"), QString())).has_value());
    EXPECT_FALSE(QCoro::waitFor(ModelCleanup::extractTerms(QStringLiteral("Quorvel"))).has_value());
    EXPECT_FALSE(QCoro::waitFor(ModelCleanup::generateSentence(QStringLiteral("Quorvel"))).has_value());
    EXPECT_TRUE(model->sessions().isEmpty());
    EXPECT_TRUE(model->requests().isEmpty());
    EXPECT_FALSE(ModelCleanup::hasWarmSession());
    EXPECT_FALSE(ModelCleanup::hasMarkSession());
}

TEST_F(ModelCleanupRequests, NeutralRepliesTakeTheWarmSessionOfTheirKey)
{
    ModelCleanup::prewarm(QStringLiteral("polished-paragraph"), QString(), QStringLiteral("auto"));
    const int first = warmSessionId();
    ASSERT_EQ(first, 1);
    EXPECT_EQ(model->sessions()[0].prewarms, 1);

    model->setResponder([](const FakeLanguageModel::Request&) { return FakeLanguageModel::Response::answer("Ok."); });
    reply(QStringLiteral("one"));
    reply(QStringLiteral("two"));
    const auto requests = model->requests();
    EXPECT_EQ(requests[0].session, first);
    EXPECT_EQ(requests[1].session, 2);   // stored when the first finished
    EXPECT_EQ(warmSessionId(), 3);
    EXPECT_EQ(model->sessions().size(), 3);
}

TEST_F(ModelCleanupRequests, OtherTonesAndKeysSeedTheirOwnSession)
{
    model->setResponder([](const FakeLanguageModel::Request&) { return FakeLanguageModel::Response::answer("Ok."); });
    ModelCleanup::prewarm(QStringLiteral("polished-paragraph"), QString(), QStringLiteral("auto"));

    reply(QStringLiteral("casual"), QStringLiteral("polished-paragraph"), AppTone::Casual);
    auto requests = model->requests();
    EXPECT_EQ(requests.last().session, 2);
    EXPECT_TRUE(requests.last().transcript.instructions.contains(QStringLiteral("TONE: This is a casual message")));
    EXPECT_EQ(warmSessionId(), 3);
    EXPECT_FALSE(model->sessions()[2].transcript.instructions.contains(QStringLiteral("TONE:")));

    reply(QStringLiteral("other key"), QStringLiteral("plain-transcript"));
    requests = model->requests();
    EXPECT_EQ(requests.last().session, 4);
    EXPECT_EQ(ModelCleanup::heldWarmKey(), ModelCleanup::warmKey(QStringLiteral("plain-transcript"), QString(),
                                                                 QStringLiteral("auto")));
}

// A prefill asks with the history the cleanup of the same text asks with,
// whatever the style and tone, so the model finds its tokens evaluated.
TEST_F(ModelCleanupRequests, PrefillUsesTheHistoryOfTheCleanupRequest)
{
    model->setResponder([](const FakeLanguageModel::Request&) { return FakeLanguageModel::Response::answer("Ok."); });
    const QString heard = QStringLiteral("so we moved the file");
    const std::pair<const char*, AppTone> cases[] = {
        {"polished-paragraph", AppTone::Neutral}, {"polished-paragraph", AppTone::Formal},
        {"plain-transcript", AppTone::Casual}};
    for (const auto& [mode, tone] : cases) {
        ModelCleanup::prewarm(QStringLiteral("polished-paragraph"), QString(), QStringLiteral("auto"));
        ModelCleanup::prefill(heard, QString::fromLatin1(mode), QString(), QStringLiteral("auto"), {tone});
        reply(heard + QStringLiteral(" server"), QString::fromLatin1(mode), tone);
        const auto sessions = model->sessions();
        const auto prefilled = std::find_if(sessions.rbegin(), sessions.rend(),
                                            [](const auto& s) { return !s.prefills.isEmpty(); });
        ASSERT_NE(prefilled, sessions.rend()) << mode;
        EXPECT_EQ(prefilled->prefills, QStringList{heard}) << mode;
        const FakeLanguageModel::Request asked = model->requests().last();
        EXPECT_EQ(prefilled->transcript.instructions, asked.transcript.instructions) << mode;
        ASSERT_EQ(prefilled->transcript.turns.size(), asked.transcript.turns.size()) << mode;
        for (qsizetype i = 0; i < asked.transcript.turns.size(); ++i) {
            EXPECT_EQ(prefilled->transcript.turns[i].prompt, asked.transcript.turns[i].prompt) << mode;
            EXPECT_EQ(prefilled->transcript.turns[i].response, asked.transcript.turns[i].response) << mode;
        }
    }

    model->setUnavailable(QStringLiteral("not downloaded"));
    const qsizetype before = model->sessions().size();
    ModelCleanup::prefill(heard, QStringLiteral("polished-paragraph"), QString(), QStringLiteral("auto"), {});
    EXPECT_EQ(model->sessions().size(), before);
}

TEST_F(ModelCleanupRequests, ConcurrentRepliesEachGetTheirOwnSessionAndTheLastToFinishKeepsTheSlot)
{
    model->setResponder([](const FakeLanguageModel::Request& r) {
        return FakeLanguageModel::Response::answer(r.prompt.toUpper());
    });
    model->holdReplies(true);
    ModelCleanup::prewarm(QStringLiteral("polished-paragraph"), QString(), QStringLiteral("auto"));

    auto a = ModelCleanup::reply(QStringLiteral("a"), QStringLiteral("polished-paragraph"), QString(),
                                 QStringLiteral("auto"), {AppTone::Neutral});
    auto b = ModelCleanup::reply(QStringLiteral("b"), QStringLiteral("time-entry"), QString(), QStringLiteral("auto"),
                                 {AppTone::Neutral});
    ASSERT_EQ(model->heldCount(), 2);
    EXPECT_NE(model->requests()[0].session, model->requests()[1].session);

    model->release(1);   // b first
    EXPECT_EQ(QCoro::waitFor(b).text, QStringLiteral("B"));
    model->release(0);
    EXPECT_EQ(QCoro::waitFor(a).text, QStringLiteral("A"));
    EXPECT_EQ(ModelCleanup::heldWarmKey(), ModelCleanup::warmKey(QStringLiteral("polished-paragraph"), QString(),
                                                                 QStringLiteral("auto")));
}

TEST_F(ModelCleanupRequests, WarmUpCleansTheFixedSentenceInTheStoredStyle)
{
    Config::set(QStringLiteral("cleanupMode"), QStringLiteral("plain-transcript"));
    Config::set(QStringLiteral("spellingVariant"), QStringLiteral("en-GB"));
    model->holdReplies(true);
    model->queueAnswer(QStringLiteral("Warming up."));
    ModelCleanup::warmUp();
    ASSERT_EQ(model->heldCount(), 1);
    const auto request = model->requests().first();
    EXPECT_EQ(request.prompt, QStringLiteral("Warming up the cleanup model so the first dictation is fast."));
    EXPECT_EQ(request.options.temperature, 0.0);
    EXPECT_TRUE(request.transcript.instructions.contains(QStringLiteral("British English")));
    model->releaseAll();
    for (int i = 0; i < 200 && ModelCleanup::heldWarmKey().isEmpty(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(ModelCleanup::heldWarmKey(), ModelCleanup::warmKey(QStringLiteral("plain-transcript"), QString(),
                                                                 QStringLiteral("en-GB")));
    QFile::remove(Config::path());
}

TEST_F(ModelCleanupRequests, ListMarkingUsesAndRefillsItsKeptSession)
{
    ModelCleanup::prewarmListShaping();
    ASSERT_TRUE(ModelCleanup::hasMarkSession());
    model->queueAnswer(QStringLiteral(" a, || b, || and c \n"));
    model->queueError(QStringLiteral("decoding failed"));
    model->queueAnswer(QStringLiteral("   "));

    EXPECT_EQ(QCoro::waitFor(ModelCleanup::markOnDevice(QStringLiteral("a, b, and c"))), QStringLiteral("a, || b, || and c"));
    EXPECT_FALSE(QCoro::waitFor(ModelCleanup::markOnDevice(QStringLiteral("x"))).has_value());
    EXPECT_TRUE(ModelCleanup::hasMarkSession());
    EXPECT_FALSE(QCoro::waitFor(ModelCleanup::markOnDevice(QStringLiteral("y"))).has_value());

    const auto requests = model->requests();
    EXPECT_EQ(requests[0].session, 1);
    EXPECT_EQ(requests[1].session, 2);
    EXPECT_EQ(requests[0].options.temperature, 0.0);
    EXPECT_EQ(requests[0].options.maximumResponseTokens, 1600);
    EXPECT_EQ(requests[0].transcript.turns.size(), 10);
    EXPECT_EQ(model->sessions()[1].prewarms, 1);
}

TEST_F(ModelCleanupRequests, WorkLogMarkingSeedsAFreshSessionEveryTime)
{
    model->queueCutOff(QStringLiteral("|| Reset the"));
    model->queueAnswer(QStringLiteral("|| Reset the password, || closed the ticket."));
    EXPECT_FALSE(QCoro::waitFor(ModelCleanup::markWorkLog(QStringLiteral("Reset the password, closed the ticket."))));
    EXPECT_EQ(QCoro::waitFor(ModelCleanup::markWorkLog(QStringLiteral("Reset the password, closed the ticket."))),
              QStringLiteral("|| Reset the password, || closed the ticket."));
    const auto sessions = model->sessions();
    ASSERT_EQ(sessions.size(), 2);
    EXPECT_EQ(sessions[0].transcript.turns.size(), 7);
    EXPECT_EQ(sessions[0].prewarms + sessions[1].prewarms, 0);
    EXPECT_FALSE(ModelCleanup::hasMarkSession());
}

TEST_F(ModelCleanupRequests, AskPromptsWithOrWithoutSelection)
{
    model->queueAnswer(QStringLiteral("Shorter."));
    model->queueAnswer(QStringLiteral("Hello there."));
    model->queueAnswer(QStringLiteral("ok\nok\nok\nok"));
    EXPECT_EQ(QCoro::waitFor(ModelCleanup::ask(QStringLiteral("shorten it"), QStringLiteral(" "))),
              QStringLiteral("Shorter."));
    EXPECT_EQ(QCoro::waitFor(ModelCleanup::ask(QStringLiteral("say hello"), QString())), QStringLiteral("Hello there."));
    EXPECT_FALSE(QCoro::waitFor(ModelCleanup::ask(QStringLiteral("repeat"), QString())).has_value());

    const auto requests = model->requests();
    EXPECT_EQ(requests[0].prompt, QStringLiteral("SELECTED TEXT:\n \n\nINSTRUCTION:\nshorten it"));
    EXPECT_TRUE(requests[0].transcript.instructions.startsWith(QStringLiteral("You are a concise writing assistant.")));
    EXPECT_TRUE(requests[0].transcript.turns.isEmpty());
    EXPECT_EQ(requests[1].prompt, QStringLiteral("say hello"));
    EXPECT_TRUE(requests[1].transcript.instructions.startsWith(
        QStringLiteral("You are a concise writing and answering assistant.")));
    EXPECT_EQ(requests[1].options.temperature, 0.4);
    EXPECT_EQ(requests[1].options.maximumResponseTokens, 2000);
}

TEST_F(ModelCleanupRequests, DraftingAndPolishingBuildTheirPrompts)
{
    EXPECT_FALSE(QCoro::waitFor(ModelCleanup::draftStyleInstructions(QStringLiteral(" \n"), QString())));
    EXPECT_FALSE(QCoro::waitFor(ModelCleanup::polishBrainstorm(QStringLiteral("\n  "))));
    EXPECT_TRUE(model->requests().isEmpty());

    model->queueAnswer(QStringLiteral("Keep it short."));
    model->queueAnswer(QStringLiteral("Keep it short.\nUse bullets."));
    model->queueRefusal();
    model->queueAnswer(QStringLiteral("Tidy text."));
    EXPECT_EQ(QCoro::waitFor(ModelCleanup::draftStyleInstructions(QStringLiteral(" short notes "), QStringLiteral("  "))),
              QStringLiteral("Keep it short."));
    EXPECT_TRUE(QCoro::waitFor(ModelCleanup::draftStyleInstructions(QStringLiteral("bullets"), QStringLiteral(" Keep it short. "))));
    EXPECT_FALSE(QCoro::waitFor(ModelCleanup::polishBrainstorm(QStringLiteral("so um ideas"))));
    EXPECT_EQ(QCoro::waitFor(ModelCleanup::polishBrainstorm(QStringLiteral("  so um ideas \n"))), QStringLiteral("Tidy text."));

    const auto r = model->requests();
    EXPECT_EQ(r[0].prompt, QStringLiteral("Write instructions for this kind of writing:\nshort notes"));
    EXPECT_EQ(r[1].prompt, QStringLiteral("CURRENT INSTRUCTIONS:\n Keep it short. \n\nREVISE them so they also satisfy:\n"
                                          "bullets\n\nOutput the full revised instructions."));
    EXPECT_EQ(r[1].options.maximumResponseTokens, 400);
    EXPECT_EQ(r[3].prompt, QStringLiteral("so um ideas"));
    EXPECT_EQ(r[3].options.temperature, 0.3);
    EXPECT_TRUE(r[3].transcript.instructions.startsWith(QStringLiteral("You are an editor.")));
}

TEST_F(ModelCleanupRequests, ExtractTermsCleansDeduplicatesAndTellsNothingFoundFromFailure)
{
    EXPECT_EQ(QCoro::waitFor(ModelCleanup::extractTerms(QStringLiteral(" \n"))), QStringList{});
    model->queueAnswer(QStringLiteral("1. Quorvel\n- quorvel\n\u2022 Tessaline (beta)\nX\n\nModel 3"));
    model->queueAnswer(QStringLiteral(" none "));
    model->queueError(QStringLiteral("timeout"));
    EXPECT_EQ(QCoro::waitFor(ModelCleanup::extractTerms(QStringLiteral("We use Quorvel."))),
              (QStringList{QStringLiteral("Quorvel"), QStringLiteral("Tessaline (beta"), QStringLiteral("Model")}));
    EXPECT_EQ(QCoro::waitFor(ModelCleanup::extractTerms(QStringLiteral("plain words"))), QStringList{});
    EXPECT_FALSE(QCoro::waitFor(ModelCleanup::extractTerms(QStringLiteral("plain words"))).has_value());
    EXPECT_EQ(model->requests()[0].options.maximumResponseTokens, 300);
    EXPECT_EQ(model->requests()[0].options.temperature, 0.1);
}

TEST_F(ModelCleanupRequests, GenerateSentenceRejectsRefusalsLongAnswersAndMissingTerms)
{
    const QString words21 = QStringLiteral("a b c d e f g h i j k l m n o p q r s t u");
    struct Case {
        QString answer;
        bool kept;
    };
    const Case cases[] = {
        {QStringLiteral("We moved the ledger to QUORVEL last week."), true},
        {QStringLiteral("I Can't use Quorvel here."), false},
        {words21 + QStringLiteral(" quorvel"), true},                      // 22 words
        {words21 + QStringLiteral(" v quorvel"), false},                   // 23 words
        {QStringLiteral("We moved the ledger last week."), false},
    };
    for (const Case& c : cases) {
        model->queueAnswer(c.answer);
        EXPECT_EQ(QCoro::waitFor(ModelCleanup::generateSentence(QStringLiteral("Quorvel"))).has_value(), c.kept)
            << c.answer.toStdString();
    }
    const auto request = model->requests().first();
    EXPECT_EQ(request.prompt, QStringLiteral("Term: Quorvel"));
    EXPECT_EQ(request.options.temperature, 0.6);
    EXPECT_FALSE(request.options.maximumResponseTokens.has_value());
}

TEST_F(ModelCleanupRequests, SessionServicesGoThroughTheClient)
{
    ModelCleanupServices services;
    EXPECT_EQ(LanguageModel::systemDefault(), model);
    services.prewarm(QStringLiteral("polished-paragraph"), QString(), QStringLiteral("auto"));
    services.prewarmListShaping();
    EXPECT_TRUE(ModelCleanup::hasWarmSession());
    EXPECT_TRUE(ModelCleanup::hasMarkSession());
    model->queueAnswer(QStringLiteral("Hi."));
    model->queueAnswer(QStringLiteral("a || b"));
    EXPECT_EQ(QCoro::waitFor(services.ask(QStringLiteral("say hi"), QString())), QStringLiteral("Hi."));
    EXPECT_EQ(QCoro::waitFor(services.markWorkLog(QStringLiteral("a b"))), QStringLiteral("a || b"));

    const auto other = std::make_shared<FakeLanguageModel>();
    ModelCleanupServices installing(other);
    EXPECT_EQ(LanguageModel::systemDefault(), other);
}
