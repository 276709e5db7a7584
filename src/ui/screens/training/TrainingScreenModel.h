#pragma once

#include "ui/screens/training/TrainingRows.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class DictationModel;

// The Training screen: a typed interview about the user's work whose answers
// become Dictionary terms, then a read-aloud practice whose mishearings are
// learned as "sounds like" variants, with a summary that can undo each one.
// Everything here is view state; the Dictionary and the settings change only
// through their stores and the session object.
class TrainingScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DictationModel* session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString phaseName READ phaseName NOTIFY phaseChanged)

    Q_PROPERTY(TrainingRows* fieldOptions READ fieldOptions CONSTANT)
    Q_PROPERTY(int fieldIndex READ fieldIndex NOTIFY fieldChanged)

    Q_PROPERTY(int qIndex READ qIndex NOTIFY interviewChanged)
    Q_PROPERTY(int questionCount READ questionCount CONSTANT)
    Q_PROPERTY(QString questionTitle READ questionTitle NOTIFY interviewChanged)
    Q_PROPERTY(QString questionPlaceholder READ questionPlaceholder NOTIFY interviewChanged)
    Q_PROPERTY(bool questionExtracts READ questionExtracts NOTIFY interviewChanged)
    Q_PROPERTY(bool lastQuestion READ lastQuestion NOTIFY interviewChanged)
    Q_PROPERTY(QString answer READ answer WRITE setAnswer NOTIFY interviewChanged)
    Q_PROPERTY(QString industryAnswer READ industryAnswer NOTIFY interviewChanged)
    Q_PROPERTY(bool extracting READ extracting NOTIFY extractingChanged)

    Q_PROPERTY(TrainingRows* terms READ terms CONSTANT)
    Q_PROPERTY(QString learningLine READ learningLine NOTIFY termsChanged)
    Q_PROPERTY(QString reviewLine READ reviewLine NOTIFY interviewChanged)
    Q_PROPERTY(QString newTerm READ newTerm WRITE setNewTerm NOTIFY newTermChanged)
    Q_PROPERTY(bool canAddTerm READ canAddTerm NOTIFY newTermChanged)

    Q_PROPERTY(bool generating READ generating NOTIFY generatingChanged)
    Q_PROPERTY(int index READ index NOTIFY practiceChanged)
    Q_PROPERTY(int phraseCount READ phraseCount NOTIFY practiceChanged)
    Q_PROPERTY(QString currentLine READ currentLine NOTIFY practiceChanged)
    Q_PROPERTY(QString counter READ counter NOTIFY practiceChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)
    Q_PROPERTY(QString feedback READ feedback NOTIFY feedbackChanged)
    Q_PROPERTY(QString feedbackLine READ feedbackLine NOTIFY feedbackChanged)
    Q_PROPERTY(bool feedbackDone READ feedbackDone NOTIFY feedbackChanged)

    Q_PROPERTY(TrainingRows* learned READ learned CONSTANT)
    Q_PROPERTY(QString summaryTitle READ summaryTitle NOTIFY learnedChanged)
    Q_PROPERTY(QString summaryLine READ summaryLine NOTIFY learnedChanged)

public:
    enum class Phase { intro, interview, review, session, summary };
    Q_ENUM(Phase)

    struct Question {
        QString title;
        QString placeholder;
        bool extracts = false;
    };

    // The number of practice lines asked for, and the pause after a check.
    static constexpr int lineCount = 12;
    static constexpr std::chrono::milliseconds feedbackPause {1300};

    // What the screen waits for; tests put in their own.
    using Extract = std::function<QCoro::Task<std::optional<QStringList>>(QString)>;
    using Generate = std::function<QCoro::Task<QStringList>(int)>;
    using Pause = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

    explicit TrainingScreenModel(QObject* parent = nullptr);

    void setExtract(Extract extract) { extract_ = std::move(extract); }
    void setGenerate(Generate generate) { generate_ = std::move(generate); }
    void setPause(Pause pause) { pause_ = std::move(pause); }

    DictationModel* session() const { return session_; }
    void setSession(DictationModel* session);
    Phase phase() const { return phase_; }
    // "intro", "interview", "review", "session" or "summary".
    QString phaseName() const;

    static const QList<Question>& questions();

    TrainingRows* fieldOptions() { return &fieldOptions_; }
    int fieldIndex() const;

    int qIndex() const { return qIndex_; }
    int questionCount() const { return int(questions().size()); }
    QString questionTitle() const;
    QString questionPlaceholder() const;
    bool questionExtracts() const;
    bool lastQuestion() const { return qIndex_ >= questionCount() - 1; }
    QString answer() const { return answers_.value(qIndex_); }
    void setAnswer(const QString& text);
    const QStringList& answers() const { return answers_; }
    QString industryAnswer() const { return industryAnswer_; }
    bool extracting() const { return extracting_; }

    TrainingRows* terms() { return &terms_; }
    QStringList termList() const { return termList_; }
    QString learningLine() const;
    QString reviewLine() const;
    QString newTerm() const { return newTerm_; }
    void setNewTerm(const QString& text);
    bool canAddTerm() const;

    bool generating() const { return generating_; }
    int index() const { return index_; }
    int phraseCount() const { return int(phrases_.size()); }
    const QStringList& phrases() const { return phrases_; }
    QString currentLine() const { return phrases_.value(index_); }
    QString counter() const;
    bool recording() const;
    bool working() const { return working_; }
    QString feedback() const { return feedback_; }
    QString feedbackLine() const;
    bool feedbackDone() const;

    TrainingRows* learned() { return &learned_; }
    QString summaryTitle() const;
    QString summaryLine() const;

    // The earlier questions of the interview, for the card above the current one.
    Q_INVOKABLE QString titleAt(int i) const { return questions().value(i).title; }
    Q_INVOKABLE QString answerAt(int i) const { return answers_.value(i); }

    Q_INVOKABLE void chooseField(const QString& value);

    Q_INVOKABLE void startInterview();
    Q_INVOKABLE void advanceInterview();
    Q_INVOKABLE void back();
    void mergeTerms(const QStringList& candidates);
    Q_INVOKABLE void addTerm();
    Q_INVOKABLE void removeTerm(const QString& term);
    void commit();
    Q_INVOKABLE void saveWithoutPractice();

    Q_INVOKABLE void buildPractice();
    Q_INVOKABLE void beginGenerated();
    Q_INVOKABLE void record();
    // "Skip this one": a take still recording is thrown away first, so it is
    // never checked against the next line.
    Q_INVOKABLE void skip();
    Q_INVOKABLE void undo(int row);
    Q_INVOKABLE void done();

Q_SIGNALS:
    void sessionChanged();
    void phaseChanged();
    void fieldChanged();
    void interviewChanged();
    void extractingChanged();
    void termsChanged();
    void newTermChanged();
    void generatingChanged();
    void practiceChanged();
    void recordingChanged();
    void workingChanged();
    void feedbackChanged();
    void learnedChanged();

private:
    void setPhase(Phase phase);
    void setExtracting(bool on);
    void setGenerating(bool on);
    void setWorking(bool on);
    void setFeedback(const QString& text);
    void setTerms(const QStringList& terms);
    void showLearned();
    void showFieldOptions();
    void stepInterview();
    void advance();
    void prepare();

    QPointer<DictationModel> session_;
    Extract extract_;
    Generate generate_;
    Pause pause_;
    TrainingRows fieldOptions_;
    TrainingRows terms_;
    TrainingRows learned_;

    Phase phase_ = Phase::intro;
    int qIndex_ = 0;
    QStringList answers_;
    QString industryAnswer_;
    QStringList termList_;
    bool extracting_ = false;
    QString newTerm_;
    QStringList phrases_;
    int index_ = 0;
    QList<std::pair<QString, QString>> learnedPairs_; // (term, variant)
    QString feedback_;
    bool working_ = false;
    bool generating_ = false;
    // Changes whenever the practice moves to another line or passage, so a
    // check that ends late does not move it on a second time.
    quint64 lineTurn_ = 0;
};
