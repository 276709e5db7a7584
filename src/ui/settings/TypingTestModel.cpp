#include "ui/settings/TypingTestModel.h"

#include "text/TextUtil.h"

#include <QJsonValue>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr double charactersPerWord = 5;
// Below this the time since the first keystroke says nothing about speed.
constexpr double shortestTiming = 0.4;

// The characters of a text, each in its composed form, so canonically
// equivalent spellings compare equal.
QStringList characters(const QString& text)
{
    QStringList out;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype end = TextUtil::graphemeEnd(text, i);
        out.append(text.mid(i, end - i).normalized(QString::NormalizationForm_C));
        i = end;
    }
    return out;
}

double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int anyIndex(int bound)
{
    return int(QRandomGenerator::global()->bounded(bound));
}

} // namespace

TypingTestModel::TypingTestModel(QObject* parent)
    : TypingTestModel(steadySeconds, anyIndex, parent)
{
}

TypingTestModel::TypingTestModel(Clock clock, RandomIndex random, QObject* parent)
    : QObject(parent)
    , clock_(std::move(clock))
    , random_(std::move(random))
{
    passage_ = pickPassage();
}

const QStringList& TypingTestModel::passages()
{
    static const QStringList list {
        QStringLiteral("The quick brown fox jumps over the lazy dog while the whole team ships the new release this "
                       "Friday afternoon."),
        QStringLiteral("Please review the attached proposal and send me your feedback before the meeting so we can "
                       "finalize the budget today."),
        QStringLiteral("Voice dictation saves real time, but only when the words come out right, so we tune the model "
                       "to how you actually speak."),
    };
    return list;
}

int TypingTestModel::characterCount(const QString& text)
{
    return int(TextUtil::graphemeCount(text));
}

int TypingTestModel::matchingCharacters(const QString& passage, const QString& typed)
{
    const QStringList want = characters(passage);
    const QStringList got = characters(typed);
    const qsizetype reach = std::min(want.size(), got.size());
    int correct = 0;
    for (qsizetype i = 0; i < reach; ++i) {
        if (want[i] == got[i])
            ++correct;
    }
    return correct;
}

QString TypingTestModel::pickPassage() const
{
    const QStringList& list = passages();
    const int i = random_ ? random_(int(list.size())) : 0;
    return list.value(i, list.first());
}

void TypingTestModel::setModel(DictationModel* model)
{
    if (model_ == model)
        return;
    model_ = model;
    Q_EMIT modelChanged();
}

void TypingTestModel::setTyped(const QString& typed)
{
    if (typed == typed_)
        return;
    typed_ = typed;
    Q_EMIT typedChanged();
    tick();
}

void TypingTestModel::setWpm(int wpm)
{
    wpm_ = wpm;
    Q_EMIT wpmChanged();
}

void TypingTestModel::setAccuracy(int accuracy)
{
    accuracy_ = accuracy;
    Q_EMIT accuracyChanged();
}

void TypingTestModel::tick()
{
    // The clock starts with the first keystroke, not when the sheet opens.
    if (!start_ && !typed_.isEmpty())
        start_ = clock_();
    if (!start_)
        return;
    const double elapsed = clock_() - *start_;
    const int typedCount = characterCount(typed_);
    const int correct = matchingCharacters(passage_, typed_);

    setAccuracy(typedCount == 0 ? 100 : int(std::lround(double(correct) * 100.0 / double(typedCount))));
    // Only matching characters count toward the speed.
    if (elapsed > shortestTiming) {
        // (correct / 5) words in (elapsed / 60) minutes.
        const double perMinute = double(correct) * 60.0 / (charactersPerWord * elapsed);
        setWpm(int(std::clamp(std::trunc(perMinute), 0.0, double(maximumWpm))));
    }
    if (typedCount >= characterCount(passage_))
        end();
}

void TypingTestModel::end()
{
    if (wpm_ < minimumWpm)
        setWpm(minimumWpm);
    finished_ = true;
    Q_EMIT finishedChanged();
}

void TypingTestModel::finish()
{
    // The readings stay those of the last keystroke: a pause before pressing
    // "Finish" does not lower the speed.
    if (typed_.isEmpty() || finished_)
        return;
    end();
}

void TypingTestModel::nudgeDown()
{
    if (finished_)
        setWpm(std::max(wpm_ - 1, minimumWpm));
}

void TypingTestModel::nudgeUp()
{
    if (finished_)
        setWpm(std::min(wpm_ + 1, maximumWpm));
}

void TypingTestModel::reset()
{
    typed_.clear();
    Q_EMIT typedChanged();
    start_.reset();
    setWpm(0);
    setAccuracy(100);
    finished_ = false;
    Q_EMIT finishedChanged();
    passage_ = pickPassage();
    Q_EMIT passageChanged();
    tick();
}

void TypingTestModel::use()
{
    if (!finished_ || !model_)
        return;
    model_->update(QStringLiteral("typingWpm"), QJsonValue(qint64(wpm_)));
}
