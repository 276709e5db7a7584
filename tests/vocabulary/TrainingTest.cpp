#include "vocabulary/Training.h"

#include "storage/Config.h"
#include "fakes/FakeLanguageModel.h"
#include "llm/ModelCleanup.h"
#include "vocabulary/Onboarding.h"
#include "vocabulary/Vocabulary.h"

#include "VocabularyFixture.h"

#include <QCoro/QCoroTask>

namespace {

class TrainingPractice : public VocabularyFixture {
protected:
    void SetUp() override
    {
        VocabularyFixture::SetUp();
        model = std::make_shared<FakeLanguageModel>();
        LanguageModel::setSystemDefault(model);
        ModelCleanup::dropKeptSessions();
    }
    void TearDown() override
    {
        LanguageModel::setSystemDefault(nullptr);
        VocabularyFixture::TearDown();
    }
    std::shared_ptr<FakeLanguageModel> model;
};

VocabTerm entry(const char* term, const char* source)
{
    return {QString::fromUtf8(term), {}, QString::fromUtf8(source), 0, 0};
}

} // namespace



using OnboardingSeed = TrainingPractice;

TEST_F(TrainingPractice, NewUserPractisesTheBasePhrases)
{
    Config::set(QStringLiteral("industry"), QStringLiteral("general"));
    const QStringList passages = QCoro::waitFor(::Training::generate(12));
    EXPECT_EQ(passages, ::Training::basePhrases());
    EXPECT_TRUE(model->requests().isEmpty());
}

TEST_F(TrainingPractice, PassagesUseTheTermsThenTemplatesThenPhrases)
{
    Config::set(QStringLiteral("industry"), QStringLiteral("legal"));
    Vocabulary::add(QStringLiteral("Kubernetes"), {}, QStringLiteral("manual"));
    Vocabulary::add(QStringLiteral("GitHub"), {}, QStringLiteral("manual"));
    model->queueAnswer(QStringLiteral("We moved the cluster to Kubernetes last week."));
    model->queueRefusal();
    model->queueAnswer(QStringLiteral("I'm sorry, I cannot use plaintiff."));
    model->queueAnswer(QStringLiteral("The defendant arrived late."));
    model->queueError(QStringLiteral("boom"));
    model->queueAnswer(QStringLiteral("We need the subpoena today."));

    const QStringList passages = QCoro::waitFor(::Training::generate(12));
    ASSERT_EQ(passages.size(), 12);
    EXPECT_EQ(passages[0], QStringLiteral("We moved the cluster to Kubernetes last week."));
    EXPECT_EQ(passages[1], QStringLiteral("The GitHub configuration looks good to me."));
    EXPECT_EQ(passages[2], QStringLiteral("Let's review the plaintiff settings this week."));
    EXPECT_EQ(passages[3], QStringLiteral("The defendant arrived late."));
    EXPECT_EQ(passages[4], QStringLiteral("The deposition configuration looks good to me."));
    EXPECT_EQ(passages[5], QStringLiteral("We need the subpoena today."));
    EXPECT_EQ(passages.mid(6), ::Training::basePhrases().mid(0, 6));
    EXPECT_EQ(model->requests().size(), 6);
}

TEST_F(TrainingPractice, CalibrationTargets)
{
    const QList<VocabTerm> vocab {entry("auto one", "auto"), entry(" escrow ", "manual"), entry("x", "manual"),
                                  entry("ESCROW", "auto")};
    EXPECT_EQ(::Training::calibrationTargets(vocab, Onboarding::terms(QStringLiteral("realestate")), 12),
              (QStringList {"escrow", "auto one", "MLS", "appraisal", "contingency", "amortization"}));
    EXPECT_EQ(::Training::calibrationTargets(vocab, {QStringLiteral("zzz")}, 1), QStringList {"escrow"});
    EXPECT_EQ(::Training::padded({}, 3).size(), 3);
    EXPECT_EQ(::Training::padded(QStringList(20, QStringLiteral("s")), 12).size(), 20);
}

TEST_F(TrainingPractice, TermsFromAnAnswer)
{
    EXPECT_EQ(::Training::naiveTerms(QStringLiteral("Salesforce and HubSpot & Marketo/CRM")),
              (QStringList {"Salesforce", "HubSpot", "Marketo", "CRM"}));
    EXPECT_EQ(::Training::naiveTerms(QStringLiteral("\"Jira\"; jira, X, one two three four five, (Confluence).")),
              (QStringList {"Jira", "Confluence"}));
}

TEST_F(TrainingPractice, AssessingAReading)
{
    EXPECT_EQ(::Training::normalize(QStringLiteral("Don't  stop!")), QStringLiteral("don t stop"));
    const auto empty = ::Training::assess(QStringLiteral("  "), QStringLiteral("Don't stop!"));
    EXPECT_FALSE(empty.accurate);
    EXPECT_FALSE(empty.learned);
    EXPECT_TRUE(::Training::assess(QStringLiteral("don't stop"), QStringLiteral("Don't stop!")).accurate);
    // Not accurate, so the dictionary may learn from it.
    const auto dont = ::Training::assess(QStringLiteral("dont stop"), QStringLiteral("Don't stop!"));
    EXPECT_FALSE(dont.accurate);
    ASSERT_TRUE(dont.learned);
    EXPECT_EQ(dont.learned->variant, QStringLiteral("dont"));

    const auto taught = ::Training::assess(QStringLiteral("Make sure my sequel is set up correctly."),
                                           QStringLiteral("Make sure MySQL is set up correctly."));
    EXPECT_FALSE(taught.accurate);
    ASSERT_TRUE(taught.learned);
    EXPECT_EQ(taught.learned->term, QStringLiteral("MySQL"));
    EXPECT_EQ(Vocabulary::load().last().variants, QStringList {"my sequel"});
}

TEST_F(OnboardingSeed, IndustriesAndSeedWords)
{
    const auto& table = Onboarding::industries();
    ASSERT_EQ(table.size(), 9);
    EXPECT_EQ(table.first().terms.size(), 28);
    EXPECT_EQ(table.last().id, QStringLiteral("general"));
    EXPECT_TRUE(Onboarding::terms(QStringLiteral("general")).isEmpty());
    EXPECT_TRUE(Onboarding::terms(QStringLiteral("nope")).isEmpty());
    EXPECT_EQ(Onboarding::terms(QStringLiteral("legal")).first(), QStringLiteral("plaintiff"));

    Onboarding::seedWords(QStringLiteral("Kubernetes, k8s\n X ,,"));
    const auto list = Vocabulary::load();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].term, QStringLiteral("Kubernetes"));
    EXPECT_EQ(list[1].term, QStringLiteral("k8s"));
    EXPECT_EQ(list[1].source, QStringLiteral("manual"));
}
