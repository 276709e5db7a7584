// The Brainstorm text: how a long text is cut for the model, and what a
// polish does to the text, its progress and its flags.
#include "assistant/BrainstormSession.h"
#include "llm/OnDeviceLanguageModel.h"
#include "llm/ScriptedModel.h"
#include "platform/DesktopTarget.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

QString letters(int n, QChar c = QLatin1Char('a'))
{
    return QString(n, c);
}

// A sentence of exactly n characters ending in a full stop.
QString sentence(int n)
{
    return letters(n - 1) + QLatin1Char('.');
}

QList<int> lengths(const QStringList& chunks)
{
    QList<int> out;
    for (const QString& c : chunks)
        out.append(int(c.size()));
    return out;
}

} // namespace

TEST(BrainstormSession, ChunksAlongParagraphsAndSentences)
{
    struct Case {
        const char* name;
        QString text;
        QList<int> expected;
    };
    const QList<Case> cases = {
        {"a paragraph of exactly the limit stays whole", letters(5500), {5500}},
        {"paragraphs that fit together share a chunk", letters(2749) + "\n\n" + letters(2749), {5500}},
        {"one character more and they part", letters(2750) + "\n\n" + letters(2750), {2750, 2750}},
        {"an unbroken run is cut at the limit", letters(12000), {5500, 5500, 1000}},
        {"sentences too long together are not packed", sentence(3000) + sentence(2600), {3000, 2600}},
        {"sentences that fit are packed without a separator", sentence(3000) + sentence(2500) + sentence(100),
         {5500, 100}},
        {"blank lines between paragraphs shrink to one", "one\n\n\n\n\n\n\n\ntwo", {8}},
        {"nothing but blanks gives the text back", "\n\n  \n\n", {6}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lengths(BrainstormSession::chunk(c.text, 5500)), c.expected) << c.name;

    EXPECT_EQ(BrainstormSession::chunk(QStringLiteral("one\n\n\n\n\n\ntwo"), 5500), QStringList{"one\n\ntwo"});
    // A line feed ends a sentence and stays with it; "…" and ";" do not.
    EXPECT_EQ(BrainstormSession::chunk(QStringLiteral("ab\ncd;ef\u2026gh!ij"), 4),
        (QStringList{"ab", "cd;e", "f\u2026gh", "!ij"}));
}

TEST(BrainstormSession, CountsCharactersAsTheReaderSeesThem)
{
    // "e" + combining acute is one character: 5500 of them fit one chunk,
    // though they take 11 000 UTF-16 units.
    const QString accented = QString(QStringLiteral("e\u0301")).repeated(5500);
    EXPECT_EQ(BrainstormSession::chunk(accented, 5500), QStringList{accented});
    // A cut never splits one: 5501 of them give 5500 and 1.
    const QStringList cut = BrainstormSession::chunk(accented + QStringLiteral("e\u0301"), 5500);
    ASSERT_EQ(cut.size(), 2);
    EXPECT_EQ(cut[0].size(), 11000);
    EXPECT_EQ(cut[1], QStringLiteral("e\u0301"));
}

class BrainstormPolish : public ScriptedModelTest {
protected:
    void SetUp() override
    {
        ScriptedModelTest::SetUp();
        session = std::make_unique<BrainstormSession>();
    }
    void polish() { QCoro::waitFor(session->polish()); }
    QStringList prompts() const
    {
        QStringList out;
        for (const auto& r : model->requests())
            out.append(r.prompt);
        return out;
    }

    std::unique_ptr<BrainstormSession> session;
};

TEST_F(BrainstormPolish, OnePassUpToTheLimitWithoutProgress)
{
    const QString body = letters(6500);
    session->setText(QStringLiteral("\n\n  ") + body + QStringLiteral("  \n"));
    QSignalSpy progress(session.get(), &BrainstormSession::progressChanged);
    QSignalSpy polishing(session.get(), &BrainstormSession::polishingChanged);
    model->queueAnswer(QStringLiteral("Clean text."));
    polish();
    EXPECT_EQ(prompts(), QStringList{body});
    EXPECT_EQ(session->text(), QStringLiteral("Clean text."));
    EXPECT_EQ(progress.count(), 1); // cleared at the end only
    EXPECT_FALSE(session->progress());
    EXPECT_EQ(polishing.count(), 2);
    EXPECT_FALSE(session->polishing());
}

TEST_F(BrainstormPolish, ChunkedPolishKeepsAFailedChunksOwnWords)
{
    // 12 000 letters: three chunks; the model fails on the second.
    const QString text = letters(5500, 'a') + letters(5500, 'b') + letters(1000, 'c');
    session->setText(text);
    QStringList shown;
    QObject::connect(session.get(), &BrainstormSession::progressChanged, [&] {
        if (session->progress())
            shown.append(*session->progress());
    });
    model->queueAnswer(QStringLiteral("  First.  "));
    model->queueError(QStringLiteral("model failed"));
    model->queueAnswer(QStringLiteral("Third."));
    polish();
    EXPECT_EQ(shown, (QStringList{"Organizing\u2026 part 1 of 3", "Organizing\u2026 part 2 of 3",
                                  "Organizing\u2026 part 3 of 3"}));
    EXPECT_EQ(prompts().size(), 3);
    EXPECT_EQ(session->text(), QStringLiteral("First.\n\n") + letters(5500, 'b') + QStringLiteral("\n\nThird."));
    EXPECT_FALSE(session->progress());
    EXPECT_FALSE(session->polishing());
}

TEST_F(BrainstormPolish, OverTheLimitButMostlyBlankIsOnePart)
{
    session->setText(QStringLiteral("first thought") + QString(7000, QLatin1Char('\n')) + QStringLiteral("second"));
    QStringList shown;
    QObject::connect(session.get(), &BrainstormSession::progressChanged, [&] {
        if (session->progress())
            shown.append(*session->progress());
    });
    model->queueAnswer(QStringLiteral("Two thoughts."));
    polish();
    EXPECT_EQ(shown, QStringList{"Organizing\u2026 part 1 of 1"});
    EXPECT_EQ(prompts(), QStringList{"first thought\n\nsecond"});
    EXPECT_EQ(session->text(), QStringLiteral("Two thoughts."));
}

TEST_F(BrainstormPolish, NothingHappensWithoutTextModelOrWhileRunning)
{
    // Blank text: not even the availability is looked at.
    session->setText(QStringLiteral(" \n\t \n"));
    QSignalSpy polishing(session.get(), &BrainstormSession::polishingChanged);
    const int checks = model->availabilityChecks();
    polish();
    EXPECT_EQ(polishing.count(), 0);
    EXPECT_EQ(model->availabilityChecks(), checks);

    // The model is gone: `available` turns false, the text stays.
    session->setText(QStringLiteral(" some words "));
    model->setUnavailable(QStringLiteral("not downloaded"));
    polish();
    EXPECT_FALSE(session->available());
    EXPECT_EQ(polishing.count(), 0);
    EXPECT_EQ(session->text(), QStringLiteral(" some words "));
    EXPECT_TRUE(model->requests().isEmpty());

    // A failed single pass leaves the text exactly as it was.
    model->setAvailable();
    model->queueError(QStringLiteral("model failed"));
    polish();
    EXPECT_TRUE(session->available());
    EXPECT_EQ(session->text(), QStringLiteral(" some words "));
    EXPECT_FALSE(session->polishing());

    // A second press while a polish runs starts nothing.
    model->holdReplies(true);
    model->queueAnswer(QStringLiteral("Some words."));
    session->startPolish();
    ASSERT_TRUE(spinUntil([&] { return model->heldCount() == 1; }, 5000));
    EXPECT_TRUE(session->polishing());
    EXPECT_FALSE(session->canPolish());
    session->startPolish();
    polish();
    spinFor(50);
    EXPECT_EQ(model->heldCount(), 1);
    model->releaseAll();
    EXPECT_TRUE(spinUntil([&] { return !session->polishing(); }, 5000));
    EXPECT_EQ(session->text(), QStringLiteral("Some words."));
}

// A polish that leaves the text as it was says so, and why; the note goes
// with the next change of the text.
TEST_F(BrainstormPolish, APolishThatChangesNothingSaysSo)
{
    session->setText(QStringLiteral(" some words "));
    model->queueError(QStringLiteral("model failed"));
    polish();
    EXPECT_EQ(session->notice(), BrainstormSession::failedNotice);
    session->setText(QStringLiteral("some words"));
    EXPECT_TRUE(session->notice().isEmpty());

    model->queueAnswer(QStringLiteral("some words"));
    polish();
    EXPECT_EQ(session->notice(), BrainstormSession::unchangedNotice);
    model->queueAnswer(QStringLiteral("Some words."));
    polish();
    EXPECT_EQ(session->text(), QStringLiteral("Some words."));
    EXPECT_TRUE(session->notice().isEmpty());
}

TEST_F(BrainstormPolish, WordCountAndPolishButton)
{
    struct Case {
        QString text;
        int words;
        bool canPolish;
    };
    const QList<Case> cases = {
        {"", 0, false},
        {"one two\nthree  four", 4, true},
        {" \n\u2003\n ", 0, false},
        {"naïve café\u00a0crème", 3, true},
    };
    for (const Case& c : cases) {
        session->setText(c.text);
        EXPECT_EQ(session->wordCount(), c.words) << c.text.toStdString();
        EXPECT_EQ(session->canPolish(), c.canPolish) << c.text.toStdString();
    }
    session->setText(QStringLiteral("words"));
    session->setDictating(true);
    EXPECT_FALSE(session->canPolish());
    // The recording is over but its final words are still to come.
    session->setDictating(false);
    session->setTranscribing(true);
    EXPECT_FALSE(session->canPolish());
    session->setTranscribing(false);
    EXPECT_TRUE(session->canPolish());
}

TEST_F(BrainstormPolish, PolishFollowsTheModelComingAndGoing)
{
    model->setUnavailable(QStringLiteral("not downloaded"));
    BrainstormSession later;
    later.setText(QStringLiteral("words"));
    EXPECT_FALSE(later.canPolish());
    QSignalSpy can(&later, &BrainstormSession::canPolishChanged);
    model->setAvailable();
    EXPECT_TRUE(later.available());
    EXPECT_TRUE(later.canPolish());
    EXPECT_EQ(can.count(), 1);
    model->setUnavailable(QStringLiteral("the file is damaged"));
    EXPECT_FALSE(later.canPolish());
}

// The model is not there when the window's session is made (it is still to
// be downloaded) and arrives later: Polish becomes possible as it does.
TEST(BrainstormSession, PolishFollowsTheModelArriving)
{
    const QString tiny = QStringLiteral(VOCELLE_TEST_MODELS_DIR "/llama-tiny.gguf");
    if (!QFile::exists(tiny))
        GTEST_SKIP() << "no tiny test model";
    QTemporaryDir folder;
    OnDeviceLanguageModel::Settings settings;
    settings.model.fileName = QStringLiteral("tiny.gguf");
    settings.model.path = QStringLiteral("llama-tiny.gguf");
    settings.model.size = 0; // not the published file: nothing pinned
    settings.model.sha256Hex.clear();
    settings.baseUrl = QUrl::fromLocalFile(QStringLiteral(VOCELLE_TEST_MODELS_DIR "/")).toString();
    settings.folder = folder.path();
    settings.threads = 2;
    auto model = std::make_shared<OnDeviceLanguageModel>(settings);
    LanguageModel::setSystemDefault(model);

    BrainstormSession session;
    session.setText(QStringLiteral("a few loose thoughts"));
    EXPECT_FALSE(session.available());
    EXPECT_FALSE(session.canPolish());
    model->download();
    EXPECT_TRUE(spinUntil([&] { return session.canPolish(); }, 10000));
    EXPECT_TRUE(session.available());

    LanguageModel::setSystemDefault(nullptr);
    spinUntil([&] { return !session.available(); }, 1000);
    EXPECT_FALSE(session.available());
}
