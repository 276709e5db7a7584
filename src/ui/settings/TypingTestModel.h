#pragma once

#include "app/DictationModel.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>

#include <functional>
#include <optional>

// The typing-speed test: the user copies one fixed passage, and the speed in
// words per minute and the accuracy follow every change of the typed text.
// The attempt ends by itself when the typed text is as long as the passage
// (or on "Finish"); the result can be nudged and is stored as the user's
// typing speed only on "Use".
//
// Characters are what a reader sees as one (grapheme clusters), compared
// case-sensitively, with canonically equivalent spellings equal ("é" typed
// as e + combining accent matches a precomposed "é"). A word is 5 characters.
class TypingTestModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DictationModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString passage READ passage NOTIFY passageChanged)
    Q_PROPERTY(QString typed READ typed WRITE setTyped NOTIFY typedChanged)
    Q_PROPERTY(int wpm READ wpm NOTIFY wpmChanged)
    Q_PROPERTY(int accuracy READ accuracy NOTIFY accuracyChanged)
    Q_PROPERTY(bool finished READ finished NOTIFY finishedChanged)

public:
    // Seconds on a clock that only moves forward.
    using Clock = std::function<double()>;
    // A whole number in 0 ..< bound, each equally likely.
    using RandomIndex = std::function<int(int bound)>;

    static constexpr int minimumWpm = 10;
    static constexpr int maximumWpm = 250;

    explicit TypingTestModel(QObject* parent = nullptr);
    TypingTestModel(Clock clock, RandomIndex random, QObject* parent = nullptr);
    // Tests and the screenshots fix the clock and the dice of a test the
    // sheet made; reset() then picks a passage with the new dice.
    void setClock(Clock clock) { clock_ = std::move(clock); }
    void setRandom(RandomIndex random) { random_ = std::move(random); }

    // The passages, one of which each attempt copies.
    static const QStringList& passages();
    // The number of characters of a text.
    static int characterCount(const QString& text);
    // The positions, from the first character on and as far as both texts
    // reach, at which the two texts have matching characters.
    static int matchingCharacters(const QString& passage, const QString& typed);

    DictationModel* model() const { return model_; }
    void setModel(DictationModel* model);
    QString passage() const { return passage_; }
    QString typed() const { return typed_; }
    // Every change runs tick().
    void setTyped(const QString& typed);
    int wpm() const { return wpm_; }
    int accuracy() const { return accuracy_; }
    bool finished() const { return finished_; }

    // Recomputes the readings from the typed text and the time since its
    // first keystroke; finishes when the whole length is typed.
    void tick();
    // Ends the attempt with the readings of the last keystroke.
    Q_INVOKABLE void finish();
    // Moves the result by one, within 10 ... 250; only after the attempt.
    Q_INVOKABLE void nudgeDown();
    Q_INVOKABLE void nudgeUp();
    // A fresh attempt with a passage picked again.
    Q_INVOKABLE void reset();
    // Stores the result as the typing speed; the sheet then closes.
    Q_INVOKABLE void use();

Q_SIGNALS:
    void modelChanged();
    void passageChanged();
    void typedChanged();
    void wpmChanged();
    void accuracyChanged();
    void finishedChanged();

private:
    QString pickPassage() const;
    void setWpm(int wpm);
    void setAccuracy(int accuracy);
    void end();

    Clock clock_;
    RandomIndex random_;
    QPointer<DictationModel> model_;
    QString passage_;
    QString typed_;
    std::optional<double> start_;
    int wpm_ = 0;
    int accuracy_ = 100;
    bool finished_ = false;
};
