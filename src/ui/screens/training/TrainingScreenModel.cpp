#include "ui/screens/training/TrainingScreenModel.h"

#include "app/DictationModel.h"
#include "llm/ModelCleanup.h"
#include "text/TextUtil.h"
#include "vocabulary/Onboarding.h"
#include "vocabulary/Training.h"
#include "vocabulary/Vocabulary.h"

#include <QCoroTimer>
#include <QJsonValue>
#include <QMetaEnum>
#include <QSet>

namespace {

const QString check = QStringLiteral("\u2713");

QString plural(int n, const QString& one, const QString& many)
{
    return n == 1 ? one : many.arg(n);
}

} // namespace

TrainingScreenModel::TrainingScreenModel(QObject* parent)
    : QObject(parent)
    , extract_([](QString text) { return ModelCleanup::extractTerms(std::move(text)); })
    , generate_([](int count) { return Training::generate(count); })
    , pause_([](std::chrono::milliseconds ms) { return QCoro::sleepFor(ms); })
    , fieldOptions_({QByteArrayLiteral("label"), QByteArrayLiteral("value")}, this)
    , terms_({QByteArrayLiteral("term")}, this)
    , learned_({QByteArrayLiteral("term"), QByteArrayLiteral("variant")}, this)
    , answers_(questionCount(), QString())
{
    showFieldOptions();
}

const QList<TrainingScreenModel::Question>& TrainingScreenModel::questions()
{
    static const QList<Question> table {
        {tr("First \u2014 what field or industry do you work in?"),
         tr("e.g. IT services, real estate, healthcare, law"), false},
        {tr("Which tools, apps, or products do you use by name?"),
         tr("e.g. ConnectWise, N-central, QuickBooks \u2014 separate with commas"), true},
        {tr("Any people, clients, or companies you mention often?"),
         tr("Names Vocelle should always spell right"), true},
        {tr("Any acronyms or special terms in your work?"), tr("e.g. SLA, RMM, EBITDA"), true},
    };
    return table;
}

void TrainingScreenModel::setSession(DictationModel* session)
{
    if (session_ == session)
        return;
    if (session_)
        disconnect(session_, nullptr, this, nullptr);
    session_ = session;
    if (session_) {
        connect(session_, &DictationModel::sessionChanged, this, &TrainingScreenModel::recordingChanged);
        connect(session_, &DictationModel::configChanged, this, &TrainingScreenModel::showFieldOptions);
    }
    showFieldOptions();
    Q_EMIT sessionChanged();
    Q_EMIT recordingChanged();
}

QString TrainingScreenModel::phaseName() const
{
    return QString::fromLatin1(QMetaEnum::fromType<Phase>().valueToKey(int(phase_)));
}

void TrainingScreenModel::setPhase(Phase phase)
{
    if (phase == phase_)
        return;
    phase_ = phase;
    Q_EMIT phaseChanged();
}

// ---- the field picker ------------------------------------------------------

void TrainingScreenModel::showFieldOptions()
{
    const QString stored = session_ ? session_->config().industry : QString();
    QList<QStringList> rows;
    bool known = false;
    for (const Industry& industry : Onboarding::industries()) {
        rows.append({industry.name, industry.id});
        known = known || industry.id == stored;
    }
    if (session_ && !known)
        rows.append({stored.isEmpty() ? tr("Not set") : stored, stored});
    fieldOptions_.setRows(rows);
    Q_EMIT fieldChanged();
}

int TrainingScreenModel::fieldIndex() const
{
    if (!session_)
        return -1;
    const QString stored = session_->config().industry;
    const QList<QStringList>& rows = fieldOptions_.rows();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].value(1) == stored)
            return i;
    }
    return -1;
}

void TrainingScreenModel::chooseField(const QString& value)
{
    if (session_)
        session_->update(QStringLiteral("industry"), QJsonValue(value));
}

// ---- the interview ---------------------------------------------------------

QString TrainingScreenModel::questionTitle() const
{
    return questions().value(qIndex_).title;
}

QString TrainingScreenModel::questionPlaceholder() const
{
    return questions().value(qIndex_).placeholder;
}

bool TrainingScreenModel::questionExtracts() const
{
    return questions().value(qIndex_).extracts;
}

void TrainingScreenModel::setAnswer(const QString& text)
{
    if (qIndex_ < 0 || qIndex_ >= answers_.size() || answers_[qIndex_] == text)
        return;
    answers_[qIndex_] = text;
    Q_EMIT interviewChanged();
}

void TrainingScreenModel::setExtracting(bool on)
{
    extracting_ = on;
    Q_EMIT extractingChanged();
}

void TrainingScreenModel::startInterview()
{
    qIndex_ = 0;
    answers_ = QStringList(questionCount(), QString());
    industryAnswer_.clear();
    setTerms({});
    setNewTerm({});
    Q_EMIT interviewChanged();
    setPhase(Phase::interview);
}

void TrainingScreenModel::advanceInterview()
{
    if (extracting_)
        return;
    const Question question = questions().value(qIndex_);
    const QString answer = answers_.value(qIndex_);
    if (!question.extracts) {
        industryAnswer_ = answer;
        Q_EMIT interviewChanged();
        stepInterview();
        return;
    }
    if (TextUtil::trimmed(answer).isEmpty()) {
        stepInterview();
        return;
    }
    setExtracting(true);
    [](QPointer<TrainingScreenModel> self, Extract extract, QString answer) -> QCoro::Task<> {
        QCoro::Task<std::optional<QStringList>> asking = extract(answer);
        const std::optional<QStringList> found = co_await std::move(asking);
        if (!self)
            co_return;
        // No answer from the model: a plain split of what was typed.
        self->mergeTerms(found ? *found : Training::naiveTerms(answer));
        self->setExtracting(false);
        self->stepInterview();
    }(QPointer<TrainingScreenModel>(this), extract_, answer);
}

void TrainingScreenModel::stepInterview()
{
    if (qIndex_ < questionCount() - 1) {
        ++qIndex_;
        Q_EMIT interviewChanged();
    } else {
        setPhase(Phase::review);
    }
}

void TrainingScreenModel::back()
{
    if (qIndex_ < 1)
        return;
    --qIndex_;
    Q_EMIT interviewChanged();
}

void TrainingScreenModel::setTerms(const QStringList& terms)
{
    termList_ = terms;
    QList<QStringList> rows;
    for (const QString& t : terms)
        rows.append({t});
    terms_.setRows(rows);
    Q_EMIT termsChanged();
}

void TrainingScreenModel::mergeTerms(const QStringList& candidates)
{
    QSet<QString> seen;
    for (const QString& t : termList_)
        seen.insert(TextUtil::toLower(t));
    QStringList terms = termList_;
    for (const QString& candidate : candidates) {
        const QString t = TextUtil::trimmed(candidate);
        if (TextUtil::graphemeCount(t) < 2)
            continue;
        const QString key = TextUtil::toLower(t);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        terms.append(t);
    }
    if (terms != termList_)
        setTerms(terms);
}

QString TrainingScreenModel::learningLine() const
{
    const int n = int(termList_.size());
    return plural(n, tr("Learning 1 term"), tr("Learning %1 terms"));
}

QString TrainingScreenModel::reviewLine() const
{
    if (!industryAnswer_.isEmpty())
        return tr("Field: %1. Add or remove any terms, then build your reading practice.").arg(industryAnswer_);
    return tr("Add or remove any terms, then build your reading practice.");
}

void TrainingScreenModel::setNewTerm(const QString& text)
{
    if (text == newTerm_)
        return;
    newTerm_ = text;
    Q_EMIT newTermChanged();
}

bool TrainingScreenModel::canAddTerm() const
{
    return !TextUtil::trimmed(newTerm_, TextUtil::isSpaceOrTab).isEmpty();
}

void TrainingScreenModel::addTerm()
{
    const QString t = TextUtil::trimmed(newTerm_);
    if (TextUtil::graphemeCount(t) < 2)
        return;
    mergeTerms({t});
    setNewTerm({});
}

void TrainingScreenModel::removeTerm(const QString& term)
{
    QStringList terms = termList_;
    terms.removeAll(term);
    if (terms != termList_)
        setTerms(terms);
}

void TrainingScreenModel::commit()
{
    for (const QString& term : termList_)
        Vocabulary::add(term, {}, QStringLiteral("manual"));
    const QString field = TextUtil::trimmed(industryAnswer_);
    if (!field.isEmpty() && session_)
        session_->update(QStringLiteral("industry"), QJsonValue(field));
}

void TrainingScreenModel::saveWithoutPractice()
{
    if (generating_)
        return;
    commit();
    learnedPairs_.clear();
    showLearned();
    setPhase(Phase::summary);
}

// ---- the practice ----------------------------------------------------------

void TrainingScreenModel::setGenerating(bool on)
{
    generating_ = on;
    Q_EMIT generatingChanged();
}

void TrainingScreenModel::setWorking(bool on)
{
    working_ = on;
    Q_EMIT workingChanged();
}

void TrainingScreenModel::setFeedback(const QString& text)
{
    feedback_ = text;
    Q_EMIT feedbackChanged();
}

void TrainingScreenModel::buildPractice()
{
    if (generating_)
        return;
    commit();
    prepare();
}

void TrainingScreenModel::beginGenerated()
{
    if (generating_)
        return;
    prepare();
}

void TrainingScreenModel::prepare()
{
    setGenerating(true);
    [](QPointer<TrainingScreenModel> self, Generate generate) -> QCoro::Task<> {
        QCoro::Task<QStringList> making = generate(lineCount);
        const QStringList lines = co_await std::move(making);
        if (!self)
            co_return;
        self->setGenerating(false);
        self->phrases_ = lines;
        self->index_ = 0;
        ++self->lineTurn_;
        self->learnedPairs_.clear();
        self->showLearned();
        self->setFeedback({});
        Q_EMIT self->practiceChanged();
        self->setPhase(Phase::session);
    }(QPointer<TrainingScreenModel>(this), generate_);
}

QString TrainingScreenModel::counter() const
{
    return tr("Phrase %1 of %2").arg(index_ + 1).arg(phrases_.size());
}

bool TrainingScreenModel::recording() const
{
    return session_ && session_->session() == DictationModel::SessionKind::training;
}

QString TrainingScreenModel::feedbackLine() const
{
    return feedback_.isEmpty() ? tr("Tap to record, read the line, then tap to stop.") : feedback_;
}

bool TrainingScreenModel::feedbackDone() const
{
    return feedback_.contains(check);
}

void TrainingScreenModel::record()
{
    if (working_ || !session_)
        return;
    if (!recording()) {
        // Nothing could hear the line: say why rather than "No speech heard".
        if (session_->modelMissing()) {
            setFeedback(session_->modelHeadline());
            return;
        }
        setFeedback({});
        if (!session_->trainStart(this))
            setFeedback(tr("Mic busy \u2014 finish your current dictation first."));
        return;
    }
    setWorking(true);
    setFeedback(tr("Checking\u2026"));
    const QString expected = phrases_.value(index_);
    [](QPointer<TrainingScreenModel> self, QPointer<DictationModel> session, QString expected,
        quint64 turn) -> QCoro::Task<> {
        QCoro::Task<QString> stopping = session->trainStop();
        const QString transcript = co_await std::move(stopping);
        if (!self)
            co_return;
        const Training::Assessment result = Training::assess(transcript, expected);
        if (result.learned) {
            self->learnedPairs_.append({result.learned->term, result.learned->variant});
            self->showLearned();
            self->setFeedback(tr("Learned \u201c%1\u201d \u2192 \u201c%2\u201d \u2713")
                                  .arg(result.learned->variant, result.learned->term));
        } else if (result.accurate) {
            self->setFeedback(tr("Already accurate \u2713"));
        } else if (!TextUtil::trimmed(transcript).isEmpty()) {
            self->setFeedback(tr("Recorded \u2713"));
        } else {
            self->setFeedback(tr("No speech heard \u2014 moving on"));
        }
        QCoro::Task<> pausing = self->pause_(feedbackPause);
        co_await std::move(pausing);
        if (!self)
            co_return;
        self->setWorking(false);
        // Skipped meanwhile, or a new passage: the practice has moved on
        // already, and only this line's feedback is left to clear.
        if (self->lineTurn_ == turn)
            self->advance();
        else
            self->setFeedback({});
    }(QPointer<TrainingScreenModel>(this), session_, expected, lineTurn_);
}

void TrainingScreenModel::advance()
{
    setFeedback({});
    ++index_;
    ++lineTurn_;
    Q_EMIT practiceChanged();
    if (index_ >= phrases_.size())
        setPhase(Phase::summary);
}

void TrainingScreenModel::skip()
{
    if (session_ && recording())
        session_->trainDiscard();
    advance();
}

void TrainingScreenModel::showLearned()
{
    QList<QStringList> rows;
    for (const auto& [term, variant] : learnedPairs_)
        rows.append({term, variant});
    learned_.setRows(rows);
    Q_EMIT learnedChanged();
}

QString TrainingScreenModel::summaryTitle() const
{
    return learnedPairs_.isEmpty() ? tr("All set") : tr("Nice work \u2014 Vocelle is sharper now");
}

QString TrainingScreenModel::summaryLine() const
{
    const int n = int(learnedPairs_.size());
    if (n == 0)
        return tr("Your terms are saved to the Dictionary. Reading them back didn't surface any mishearings.");
    return plural(n, tr("Learned 1 new correction, saved to your Dictionary."),
        tr("Learned %1 new corrections, saved to your Dictionary."));
}

void TrainingScreenModel::undo(int row)
{
    if (row < 0 || row >= learnedPairs_.size())
        return;
    const auto [term, variant] = learnedPairs_.takeAt(row);
    Vocabulary::removeVariant(term, variant);
    showLearned();
}

void TrainingScreenModel::done()
{
    setPhase(Phase::intro);
}
