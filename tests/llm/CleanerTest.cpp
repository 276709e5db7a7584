// The cleanup pipeline against the scripted model.
#include "llm/Cleaner.h"

#include "llm/ScriptedModel.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace {

class CleanerPipeline : public ScriptedModelTest {
protected:
    Cleaner::Outcome clean(const QString& text, const QString& mode = QStringLiteral("polished-paragraph"))
    {
        const Cleaner cleaner{mode, QString(), QStringLiteral("auto")};
        return QCoro::waitFor(cleaner.cleanup(text, Cleaner::Context{}));
    }

    QStringList prompts() const
    {
        QStringList out;
        for (const auto& request : model->requests())
            out.append(request.prompt);
        return out;
    }
};

} // namespace

TEST_F(CleanerPipeline, AcceptedRewriteIsEditedOrUnchanged)
{
    model->queueAnswer(QStringLiteral("So we should move the deadline to Friday."));
    const auto edited = clean(QStringLiteral("um so we should uh move the deadline to friday"));
    EXPECT_EQ(edited.text, QStringLiteral("So we should move the deadline to Friday."));
    EXPECT_FALSE(edited.guarded);
    EXPECT_EQ(edited.verdict, QStringLiteral("edited"));
    EXPECT_FALSE(edited.rejected);

    model->queueAnswer(QStringLiteral("We moved the file server."));
    const auto same = clean(QStringLiteral("We moved the file server."));
    EXPECT_EQ(same.verdict, QStringLiteral("unchanged"));
}

TEST_F(CleanerPipeline, RepairsBeforeJudging)
{
    model->queueAnswer(QStringLiteral("Sure, here is the cleaned text:\n\"Can I send the report to the team?\""));
    const auto outcome = clean(QStringLiteral("can you send the report to the team"));
    EXPECT_EQ(outcome.text, QStringLiteral("Can you send the report to the team?"));
    EXPECT_EQ(outcome.verdict, QStringLiteral("edited (pronoun restored)"));
}

TEST_F(CleanerPipeline, GuardsKeepTheSpeakersWords)
{
    const QString raw = QStringLiteral("what time is the meeting tomorrow?");
    struct Case {
        QString answer;
        QString verdict;
    };
    const Case cases[] = {
        {QStringLiteral("The meeting is at 10 am tomorrow."), QStringLiteral("guard: answered")},
        {QStringLiteral("ok\nok\nok\nok"), QStringLiteral("guard: degenerate")},
    };
    for (const Case& c : cases) {
        model->queueAnswer(c.answer);
        const auto outcome = clean(raw);
        EXPECT_EQ(outcome.text, raw);
        EXPECT_TRUE(outcome.guarded);
        EXPECT_EQ(outcome.verdict, c.verdict);
        EXPECT_EQ(outcome.rejected, c.answer);
    }

    const QString clause = QStringLiteral("send the report tomorrow and call the bank");
    model->queueAnswer(QStringLiteral("Send the report tomorrow."));
    EXPECT_EQ(clean(clause).verdict, QStringLiteral("guard: drops clause"));

    const QString summary = QStringLiteral("the vendor called about the firewall renewal and said pricing goes up next "
                                           "quarter unless we sign before the end of the month");
    model->queueAnswer(QStringLiteral("The vendor called about the firewall renewal."));
    EXPECT_EQ(clean(summary).verdict, QStringLiteral("guard: drops content"));

    const QString two = QStringLiteral("We moved the file server and the print server to the new rack on Friday. "
                                       "The backup ran slow again.");
    model->queueAnswer(QStringLiteral("We moved the file server and the print server to the new rack on Friday."));
    EXPECT_EQ(clean(two).verdict, QStringLiteral("guard: drops sentence"));
}

// A long dictation (5,100 words) is checked by every guard, the clause and
// pronoun checks included; only far longer texts are kept without looking.
TEST(Cleaner, LongDictationsAreVettedWhole)
{
    // Sentence 150 may carry an extra clause, or a pronoun the rewrite turns round.
    auto dictation = [](bool spoken, const QString& extra) {
        QStringList out;
        for (int i = 0; i < 300; ++i) {   // 5,100 words spoken
            QString sentence = spoken
                ? QStringLiteral("um so we moved the the file server on tuesday night and the printers came back fine")
                : QStringLiteral("So we moved the file server on Tuesday night and the printers came back fine.");
            if (i == 150)
                sentence.replace(QStringLiteral("night"), QStringLiteral("night ") + extra);
            out += sentence.split(QLatin1Char(' '));
        }
        return out.join(QLatin1Char(' '));
    };
    const struct {
        QString raw;
        QString rewrite;
        bool accepted;
        QString verdict;   // the note when accepted
        QString text;      // a piece the accepted text holds
    } cases[] = {
        {dictation(true, QStringLiteral("as planned")), dictation(false, QStringLiteral("as planned")), true, QString(),
         QStringLiteral("Tuesday night as planned and")},
        {dictation(true, QStringLiteral("and i will call the bank about the mortgage paperwork")),
         dictation(false, QString()), false, QStringLiteral("guard: drops clause"), QString()},
        {dictation(true, QStringLiteral("as i said")), dictation(false, QStringLiteral("as you said")), true,
         QStringLiteral(" (pronoun restored)"), QStringLiteral("Tuesday night as i said and")},
    };
    for (const auto& c : cases) {
        const Cleaner::Vetted vetted = Cleaner::vet(c.raw, c.rewrite);
        EXPECT_EQ(vetted.accepted, c.accepted) << vetted.outcome.verdict.toStdString();
        EXPECT_EQ(c.accepted ? vetted.note : vetted.outcome.verdict, c.verdict);
        EXPECT_TRUE(vetted.text.contains(c.text));
    }

    // Above the cap (10,100 words each) the speaker's words are kept.
    QStringList words;
    for (int i = 0; i < 10100; ++i)
        words.append(QStringLiteral("word%1").arg(i));
    const QString huge = words.join(QLatin1Char(' '));
    words.remove(400, 6);
    const Cleaner::Vetted vetted = Cleaner::vet(huge, words.join(QLatin1Char(' ')));
    EXPECT_FALSE(vetted.accepted);
    EXPECT_EQ(vetted.outcome.verdict, QStringLiteral("guard: too long to check"));
    EXPECT_EQ(vetted.outcome.text, huge);
}

TEST_F(CleanerPipeline, FailuresKeepTheInput)
{
    const QString raw = QStringLiteral("send it to the boston office");
    model->queueError(QStringLiteral("the context is full"));
    EXPECT_EQ(clean(raw).verdict, QStringLiteral("model-failed: error: the context is full"));

    // A rewrite cut off at the token limit is never used.
    model->queueCutOff(QStringLiteral("Send it to the Bos"));
    const auto cut = clean(raw);
    EXPECT_EQ(cut.text, raw);
    EXPECT_FALSE(cut.guarded);
    EXPECT_EQ(cut.verdict, QStringLiteral("model-failed: error: the answer was cut off at the token limit"));

    model->setUnavailable(QStringLiteral("the on-device model is not downloaded yet"));
    const auto unavailable = clean(raw);
    EXPECT_EQ(unavailable.text, raw);
    EXPECT_EQ(unavailable.verdict, QStringLiteral("model-failed: unavailable: the on-device model is not downloaded yet"));
}

TEST_F(CleanerPipeline, RawModeAndShortDictationsSkipTheModel)
{
    model->setUnavailable(QStringLiteral("no model"));
    const auto raw = clean(QStringLiteral("um hello there everyone"), QStringLiteral("raw"));
    EXPECT_EQ(raw.verdict, QStringLiteral("raw-mode"));
    EXPECT_EQ(raw.text, QStringLiteral("um hello there everyone"));

    model->setAvailable();
    const auto two = clean(QStringLiteral(" call  mom "));
    EXPECT_EQ(two.verdict, QStringLiteral("skipped: under 3 words"));
    EXPECT_EQ(two.text, QStringLiteral(" call  mom "));
    EXPECT_TRUE(model->requests().isEmpty());

    model->queueAnswer(QStringLiteral("Call mom now."));
    EXPECT_EQ(clean(QStringLiteral("call mom now")).verdict, QStringLiteral("edited"));
}

TEST_F(CleanerPipeline, RefusalRetriesSentenceBySentence)
{
    const QString raw = QStringLiteral("Hi there. we need to move the the meeting. can you call the vendor about the renewal?");
    model->queueRefusal();
    model->queueAnswer(QStringLiteral("We need to move the meeting."));
    model->queueRefusal();
    const auto outcome = clean(raw);
    EXPECT_EQ(outcome.text, QStringLiteral("Hi there. We need to move the meeting. can you call the vendor about the renewal?"));
    EXPECT_FALSE(outcome.guarded);
    EXPECT_EQ(outcome.verdict, QStringLiteral("edited (refused whole; cleaned 1 of 3 sentences)"));
    // The two-word sentence is never sent.
    EXPECT_EQ(prompts(), (QStringList{raw, QStringLiteral("we need to move the the meeting."),
                                      QStringLiteral("can you call the vendor about the renewal?")}));
}

TEST_F(CleanerPipeline, SentenceRequestsRunTogetherAndMergeByIndex)
{
    const QString raw = QStringLiteral("the first thing is done. the second thing is done. the third thing is done.");
    model->queueRefusal();
    model->setResponder([](const FakeLanguageModel::Request& request) {
        QString text = request.prompt;
        text[0] = text[0].toUpper();
        return FakeLanguageModel::Response::answer(text);
    });
    model->holdReplies(true);
    const Cleaner cleaner{QStringLiteral("polished-paragraph"), QString(), QStringLiteral("auto")};
    QCoro::Task<Cleaner::Outcome> task = cleaner.cleanup(raw, Cleaner::Context{});
    ASSERT_EQ(model->heldCount(), 1);
    model->release();   // the refusal of the whole text
    for (int i = 0; i < 100 && model->heldCount() < 3; ++i)
        QCoreApplication::processEvents();
    // All three sentences are asked before any answers; they finish last first.
    ASSERT_EQ(model->heldCount(), 3);
    model->release(2);
    model->release(1);
    model->release(0);
    const Cleaner::Outcome outcome = QCoro::waitFor(std::move(task));
    EXPECT_EQ(outcome.text, QStringLiteral("The first thing is done. The second thing is done. The third thing is done."));
    EXPECT_EQ(outcome.verdict, QStringLiteral("edited (refused whole; cleaned 3 of 3 sentences)"));
}

TEST_F(CleanerPipeline, RefusalsThatCannotBeRetried)
{
    // One sentence, and seven sentences: no retry.
    model->queueRefusal(QStringLiteral("Unsafe content"));
    EXPECT_EQ(clean(QStringLiteral("please send the whole thing")).verdict,
              QStringLiteral("model-failed: error: Unsafe content"));

    QStringList seven;
    for (int i = 0; i < 7; ++i)
        seven.append(QStringLiteral("this is sentence %1.").arg(i));
    model->queueRefusal();
    EXPECT_TRUE(clean(seven.join(' ')).verdict.startsWith(QStringLiteral("model-failed: ")));
    EXPECT_EQ(model->requests().size(), 2);

    // Every sentence refused again: the whole refusal stands.
    model->queueRefusal();
    model->queueRefusal();
    model->queueRefusal();
    EXPECT_TRUE(clean(QStringLiteral("we moved it today. they said it works.")).verdict.startsWith(
        QStringLiteral("model-failed: error: guardrail")));
}

TEST_F(CleanerPipeline, RetriedTextThatTripsAGuardIsRejectedWithoutTheNote)
{
    const QString raw = QStringLiteral(
        "we moved the server on friday and then we called the bank about the loan. the backup finished late.");
    model->queueRefusal();
    model->queueAnswer(QStringLiteral("We moved the server on Friday."));   // passes the sentence's own checks
    model->queueRefusal();
    const auto outcome = clean(raw);
    EXPECT_TRUE(outcome.guarded);
    EXPECT_EQ(outcome.text, raw);
    EXPECT_EQ(outcome.verdict, QStringLiteral("guard: drops clause"));
    EXPECT_EQ(outcome.rejected, QStringLiteral("We moved the server on Friday. the backup finished late."));
}

TEST(Cleaner, NeedsCleanup)
{
    struct Case {
        const char* text;
        bool needs;
    };
    const Case cases[] = {
        {"so um we should go now", true},
        {"the the report is done", true},
        {"i said no, no way", true},
        {"first the email and second the call", true},
        {"please send the report", false},
        {"we should go now", false},
        {"one two three four five six seven eight nine ten eleven twelve", true},
        {"one two three four five six seven eight nine ten eleven twelve.", false},
        {"we can leave wait. then go", false},
        {"we can leave wait, then go", true},
        {"hmm", false},
        {"next we go and next we stop", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cleaner::needsCleanup(QString::fromUtf8(c.text)), c.needs) << c.text;
}

TEST(Cleaner, IsRefusal)
{
    EXPECT_TRUE(Cleaner::isRefusal(QStringLiteral("error: Guardrail violation")));
    EXPECT_TRUE(Cleaner::isRefusal(QStringLiteral("error: UNSAFE")));
    EXPECT_TRUE(Cleaner::isRefusal(QStringLiteral("error: sensitive content")));
    EXPECT_FALSE(Cleaner::isRefusal(QStringLiteral("error: the context is full")));
    EXPECT_FALSE(Cleaner::isRefusal(QStringLiteral("empty")));
}

TEST_F(CleanerPipeline, ShapingFollowsTheStyle)
{
    const QString raw = QStringLiteral("bring the following tent stove and map");
    const QString rewrite = QStringLiteral("Bring the following: tent, stove, and map.");
    model->queueAnswer(rewrite);
    const auto bullets = clean(raw, QStringLiteral("polished-bullets"));
    EXPECT_TRUE(bullets.verdict.startsWith(QStringLiteral("edited+list"))) << bullets.verdict.toStdString();
    EXPECT_EQ(bullets.text, QStringLiteral("Bring the following:\n- Tent\n- Stove\n- Map"));

    model->queueAnswer(rewrite);
    const auto paragraph = clean(raw, QStringLiteral("polished-paragraph"));
    EXPECT_EQ(paragraph.text, rewrite);
    EXPECT_EQ(paragraph.verdict, QStringLiteral("edited"));

    model->queueAnswer(QStringLiteral("Restarted the print spooler and cleared the queue."));
    const auto entry = clean(QStringLiteral("restarted the print spooler and cleared the queue"), QStringLiteral("time-entry"));
    EXPECT_FALSE(entry.guarded);
    EXPECT_NE(entry.text, QStringLiteral("Restarted the print spooler and cleared the queue."));
    EXPECT_TRUE(entry.verdict.startsWith(QStringLiteral("edited+list"))) << entry.verdict.toStdString();
}
