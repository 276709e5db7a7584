// The Training screen over a session of fakes: the interview's term
// collection and saving, the field picker, and the read-aloud practice —
// checking and learning a reading, undoing it, and skipping a line while it
// records, while it is checked and during the pause after.
#include "app/DictationModel.h"
#include "app/SessionFakes.h"
#include "storage/Config.h"
#include "ui/screens/training/TrainingScreenModel.h"
#include "vocabulary/Vocabulary.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

using Phase = TrainingScreenModel::Phase;

std::optional<VocabTerm> find(const QString& term)
{
    for (const VocabTerm& t : Vocabulary::load()) {
        if (t.term == term)
            return t;
    }
    return std::nullopt;
}

QStringList column(const TrainingRows& rows, int role)
{
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out.append(rows.data(rows.index(r), Qt::UserRole + role).toString());
    return out;
}

QStringList passage()
{
    QStringList lines {QStringLiteral("Make sure PostgreSQL is set up correctly."),
                       QStringLiteral("Let's circle back on Thursday.")};
    for (int i = 2; i < TrainingScreenModel::lineCount; ++i)
        lines.append(QStringLiteral("Practice line number %1.").arg(i + 1));
    return lines;
}

class TrainingScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearDataFolder();
        model = std::make_unique<DictationModel>(fakes.services());
        drainEvents();
        screen.setSession(model.get());
        screen.setExtract([this](QString text) -> QCoro::Task<std::optional<QStringList>> {
            asked.append(text);
            auto passing = passGate(&extractGate);
            co_await passing;
            const std::optional<QStringList> found = extracted.value(asked.size() - 1, std::nullopt);
            co_return found;
        });
        screen.setGenerate([this](int count) -> QCoro::Task<QStringList> {
            generated.append(count);
            auto passing = passGate(&generateGate);
            co_await passing;
            const QStringList lines = passage();
            co_return lines;
        });
        screen.setPause([this](std::chrono::milliseconds ms) -> QCoro::Task<> {
            pauses.append(int(ms.count()));
            auto passing = passGate(&pauseGate);
            co_await passing;
        });
    }

    // Prepares a passage from the opening card and waits for it.
    void startPractice()
    {
        screen.beginGenerated();
        drainEvents();
        ASSERT_EQ(screen.phase(), Phase::session);
    }

    // Records a reading of the current line and stops it; the check and
    // its pause then run as the gates allow.
    void read(const QString& heard)
    {
        fakes.engine->text = heard;
        screen.record();
        ASSERT_TRUE(screen.recording());
        screen.record();
        drainEvents();
    }

    FakeSession fakes;
    std::unique_ptr<DictationModel> model;
    TrainingScreenModel screen;
    QStringList asked;
    QList<std::optional<QStringList>> extracted;
    QList<int> generated;
    QList<int> pauses;
    SessionGate extractGate;
    SessionGate generateGate;
    SessionGate pauseGate;
};

} // namespace

TEST_F(TrainingScreen, InterviewCollectsTermsAndSavesThem)
{
    QAbstractItemModelTester tester(screen.terms(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(screen.phase(), Phase::intro);
    screen.startInterview();
    EXPECT_EQ(screen.phase(), Phase::interview);

    // The field of work goes in as typed and is never mined for terms.
    screen.setAnswer(QStringLiteral("  IT services"));
    screen.advanceInterview();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(screen.industryAnswer(), "  IT services");
    EXPECT_EQ(screen.qIndex(), 1);

    // Without the model the answer is split by commas.
    extracted = {std::nullopt, QStringList {"Acme Health", "x", "connectwise"}, QStringList {}};
    screen.setAnswer(QStringLiteral("ConnectWise, N-central"));
    screen.advanceInterview();
    EXPECT_EQ(screen.termList(), QStringList({"ConnectWise", "N-central"}));
    EXPECT_EQ(screen.learningLine(), "Learning 2 terms");

    // The model's terms join once, spelled as they first came; too short
    // ones are dropped.
    screen.setAnswer(QStringLiteral("Acme Health mostly"));
    screen.advanceInterview();
    EXPECT_EQ(screen.termList(), QStringList({"ConnectWise", "N-central", "Acme Health"}));

    // The model finding nothing is final: no split of the answer.
    EXPECT_TRUE(screen.lastQuestion());
    screen.setAnswer(QStringLiteral("SLA, RMM"));
    screen.advanceInterview();
    EXPECT_EQ(asked.size(), 3);
    EXPECT_EQ(screen.termList().size(), 3);
    EXPECT_EQ(screen.phase(), Phase::review);
    EXPECT_EQ(screen.reviewLine(),
        "Field:   IT services. Add or remove any terms, then build your reading practice.");

    // The add field: one character stays put; a repeat in another case
    // empties it and adds nothing.
    screen.setNewTerm(QStringLiteral(" k "));
    screen.addTerm();
    EXPECT_EQ(screen.newTerm(), " k ");
    screen.setNewTerm(QStringLiteral("  \t"));
    EXPECT_FALSE(screen.canAddTerm());
    screen.setNewTerm(QStringLiteral("acme health"));
    screen.addTerm();
    EXPECT_EQ(screen.newTerm(), "");
    EXPECT_EQ(screen.termList().size(), 3);
    screen.setNewTerm(QStringLiteral(" Datto RMM "));
    screen.addTerm();
    screen.removeTerm(QStringLiteral("N-central"));
    EXPECT_EQ(screen.termList(), QStringList({"ConnectWise", "Acme Health", "Datto RMM"}));

    screen.saveWithoutPractice();
    EXPECT_EQ(screen.phase(), Phase::summary);
    EXPECT_EQ(screen.summaryTitle(), "All set");
    for (const QString& term : screen.termList()) {
        const auto saved = find(term);
        ASSERT_TRUE(saved) << term.toStdString();
        EXPECT_EQ(saved->source, "manual");
        EXPECT_TRUE(saved->variants.isEmpty());
    }
    EXPECT_EQ(Config::decode(Config::raw()).industry, "IT services");
    EXPECT_EQ(model->config().industry, "IT services");

    // Starting again clears the answers and the terms.
    screen.done();
    screen.startInterview();
    EXPECT_TRUE(screen.termList().isEmpty());
    EXPECT_EQ(screen.answer(), "");
    EXPECT_EQ(screen.industryAnswer(), "");
}

TEST_F(TrainingScreen, BackWhileExtractingLeavesTheQuestionWhereNextWasPressed)
{
    screen.startInterview();
    screen.advanceInterview(); // blank field of work
    screen.setAnswer(QStringLiteral("Jira, Slack"));
    extractGate.closed = true;
    screen.advanceInterview();
    EXPECT_TRUE(screen.extracting());
    screen.advanceInterview(); // the button is disabled meanwhile
    EXPECT_EQ(asked.size(), 1);
    screen.back();
    EXPECT_EQ(screen.qIndex(), 0);
    extractGate.open();
    drainEvents();
    EXPECT_FALSE(screen.extracting());
    EXPECT_EQ(screen.qIndex(), 1);
    EXPECT_EQ(screen.termList(), QStringList({"Jira", "Slack"}));
}

TEST_F(TrainingScreen, FieldPickerShowsAndWritesTheStoredField)
{
    QAbstractItemModelTester tester(screen.fieldOptions(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const struct {
        QString stored;
        int options;
        QString selectedLabel;
    } cases[] = {
        {"general", 9, "General"},
        {"dev", 9, "Software"},
        {"", 10, "Not set"},
        {"IT services", 10, "IT services"},
    };
    for (const auto& c : cases) {
        model->update(QStringLiteral("industry"), QJsonValue(c.stored));
        EXPECT_EQ(screen.fieldOptions()->rowCount(), c.options) << c.stored.toStdString();
        ASSERT_GE(screen.fieldIndex(), 0);
        EXPECT_EQ(column(*screen.fieldOptions(), 0).value(screen.fieldIndex()), c.selectedLabel);
    }
    screen.chooseField(QStringLiteral("legal"));
    EXPECT_EQ(Config::decode(Config::raw()).industry, "legal");
    EXPECT_EQ(screen.phase(), Phase::intro);
}

TEST_F(TrainingScreen, PracticeLearnsAMishearingAndUndoesIt)
{
    Vocabulary::add(QStringLiteral("PostgreSQL"), {}, QStringLiteral("manual"));
    QAbstractItemModelTester tester(screen.learned(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    // Preparing runs once, however often it is asked for.
    generateGate.closed = true;
    screen.startInterview();
    screen.beginGenerated();
    screen.beginGenerated();
    EXPECT_TRUE(screen.generating());
    generateGate.open();
    drainEvents();
    EXPECT_EQ(generated, QList<int>({12}));
    EXPECT_EQ(screen.phase(), Phase::session); // from the interview, when the lines came
    EXPECT_EQ(screen.counter(), "Phrase 1 of 12");

    pauseGate.closed = true;
    read(QStringLiteral("Make sure post grass QL is set up correctly."));
    EXPECT_EQ(screen.feedback(), "Learned \u201cpost grass QL\u201d \u2192 \u201cPostgreSQL\u201d \u2713");
    EXPECT_TRUE(screen.feedbackDone());
    EXPECT_TRUE(screen.working());
    EXPECT_EQ(find("PostgreSQL")->variants, QStringList({"post grass QL"}));
    EXPECT_EQ(pauses, QList<int>({1300}));
    pauseGate.open();
    drainEvents();
    EXPECT_FALSE(screen.working());
    EXPECT_EQ(screen.index(), 1);
    EXPECT_EQ(screen.feedbackLine(), "Tap to record, read the line, then tap to stop.");

    pauseGate.closed = true;
    read(QStringLiteral("Let's circle back on Thursday."));
    EXPECT_EQ(screen.feedback(), "Already accurate \u2713");
    pauseGate.open();
    drainEvents();
    EXPECT_EQ(screen.index(), 2);

    while (screen.phase() == Phase::session)
        screen.skip();
    EXPECT_EQ(screen.index(), 12);
    EXPECT_EQ(screen.summaryTitle(), "Nice work \u2014 Vocelle is sharper now");
    EXPECT_EQ(screen.summaryLine(), "Learned 1 new correction, saved to your Dictionary.");
    EXPECT_EQ(column(*screen.learned(), 0), QStringList({"PostgreSQL"}));
    EXPECT_EQ(column(*screen.learned(), 1), QStringList({"post grass QL"}));

    screen.undo(0);
    EXPECT_EQ(screen.learned()->rowCount(), 0);
    EXPECT_TRUE(find("PostgreSQL")->variants.isEmpty());
    EXPECT_EQ(screen.summaryTitle(), "All set");
    EXPECT_EQ(screen.summaryLine(),
        "Your terms are saved to the Dictionary. Reading them back didn't surface any mishearings.");
}

TEST_F(TrainingScreen, SkippingWhileRecordingThrowsTheTakeAway)
{
    Vocabulary::add(QStringLiteral("PostgreSQL"), {}, QStringLiteral("manual"));
    startPractice();
    // What was said over the first line, which checked against the second
    // would pass for a mishearing of "Thursday".
    fakes.engine->text = QStringLiteral("Let's circle back on Thursdy.");
    screen.record();
    ASSERT_TRUE(screen.recording());
    screen.skip();
    drainEvents();
    EXPECT_FALSE(screen.recording());
    EXPECT_EQ(model->session(), DictationModel::SessionKind::idle);
    EXPECT_EQ(fakes.recorder->stops, 1);
    EXPECT_EQ(fakes.engine->fileCalls, 0);
    EXPECT_EQ(screen.index(), 1);
    EXPECT_FALSE(screen.working());
    EXPECT_EQ(screen.feedback(), "");
    EXPECT_EQ(screen.learned()->rowCount(), 0);
    EXPECT_EQ(find("PostgreSQL")->variants, QStringList());
    EXPECT_EQ(Vocabulary::load().size(), 1);
}

// Leaving the screen (it is made anew on every visit) throws its practice
// recording away: the microphone and the dictation shortcut are free again.
TEST_F(TrainingScreen, LeavingTheScreenEndsItsPracticeRecording)
{
    auto other = std::make_unique<TrainingScreenModel>();
    other->setSession(model.get());
    other->setGenerate([](int) -> QCoro::Task<QStringList> { co_return passage(); });
    other->beginGenerated();
    drainEvents();
    other->record();
    ASSERT_TRUE(model->isRecording());
    other.reset();
    EXPECT_EQ(model->session(), DictationModel::SessionKind::idle);
    EXPECT_FALSE(model->isRecording());
    EXPECT_EQ(fakes.recorder->stops, 1);
    EXPECT_FALSE(QFile::exists(fakes.recorder->lastFile));
    EXPECT_EQ(fakes.engine->fileCalls, 0);
    fakes.hotKeys->press(1);
    drainEvents();
    EXPECT_EQ(model->session(), DictationModel::SessionKind::dictation);

    // A recording some other place started is not this screen's to end.
    model->cancel();
    other = std::make_unique<TrainingScreenModel>();
    other->setSession(model.get());
    ASSERT_TRUE(model->trainStart());
    other.reset();
    EXPECT_EQ(model->session(), DictationModel::SessionKind::training);
}

TEST_F(TrainingScreen, SkippingWhileACheckRunsMovesOnOnce)
{
    startPractice();
    // Skipped while the reading is being checked, and during the pause.
    for (const bool duringPause : {false, true}) {
        const int from = screen.index();
        pauseGate.closed = true;
        fakes.engine->gate.closed = !duringPause;
        read(QStringLiteral("Something else entirely."));
        EXPECT_TRUE(screen.working());
        EXPECT_EQ(screen.feedback(), duringPause ? "Recorded \u2713" : "Checking\u2026");
        screen.skip();
        EXPECT_EQ(screen.index(), from + 1);
        fakes.engine->gate.open();
        drainEvents();
        pauseGate.open();
        drainEvents();
        EXPECT_FALSE(screen.working()) << duringPause;
        EXPECT_EQ(screen.index(), from + 1) << duringPause;
        EXPECT_EQ(screen.feedback(), "") << duringPause;
    }
}

TEST_F(TrainingScreen, SaysWhenTheMicIsBusyOrNothingWasHeard)
{
    startPractice();
    fakes.recorder->startSucceeds = false;
    screen.record();
    EXPECT_EQ(screen.feedback(), "Mic busy \u2014 finish your current dictation first.");
    EXPECT_FALSE(screen.recording());
    EXPECT_EQ(screen.index(), 0);

    fakes.recorder->startSucceeds = true;
    fakes.recorder->speechHeard = {16000, 0};
    pauseGate.closed = true;
    read(QStringLiteral("never transcribed"));
    EXPECT_EQ(screen.feedback(), "No speech heard \u2014 moving on");
    EXPECT_EQ(fakes.engine->fileCalls, 0);
    pauseGate.open();
    drainEvents();
    EXPECT_EQ(screen.index(), 1);

    // No speech model at all: the reading is not recorded, and says why.
    {
        FakeSession none;
        none.engine->loads = false;
        DictationModel missing(none.services());
        drainEvents();
        ASSERT_TRUE(missing.modelMissing());
        TrainingScreenModel other;
        other.setSession(&missing);
        other.record();
        EXPECT_FALSE(other.recording());
        EXPECT_EQ(none.recorder->starts, 0);
        EXPECT_EQ(other.feedback(), missing.modelHeadline());
    }

    // A recording started elsewhere shows here, and stopping it checks it
    // against the current line.
    fakes.recorder->speechHeard = {16000, 16000};
    fakes.engine->text = QStringLiteral("Let's circle back on Thursday.");
    ASSERT_TRUE(model->trainStart());
    EXPECT_TRUE(screen.recording());
    pauseGate.closed = true;
    screen.record();
    drainEvents();
    EXPECT_EQ(screen.feedback(), "Already accurate \u2713");
    pauseGate.open();
    drainEvents();
    EXPECT_EQ(screen.index(), 2);
}
