// The typing-speed test's view model on a clock and a dice the test holds:
// what counts as a matching character, the readings after each keystroke,
// how an attempt ends, the nudges, a fresh attempt and storing the result.
#include "app/DictationModel.h"
#include "app/SessionFakes.h"
#include "storage/Config.h"
#include "ui/settings/TypingTestModel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

const QString fox = TypingTestModel::passages().at(0);

class TypingTest : public ::testing::Test {
protected:
    void SetUp() override { clearDataFolder(); }
    void TearDown() override { clearDataFolder(); }

    // A test whose dice show `rolls` in turn (then the last one again).
    std::unique_ptr<TypingTestModel> make(QList<int> rolls = {0})
    {
        auto next = std::make_shared<qsizetype>(0);
        return std::make_unique<TypingTestModel>([this] { return now; },
            [rolls, next](int bound) {
                const int roll = rolls.value(std::min(*next, rolls.size() - 1));
                ++*next;
                EXPECT_EQ(bound, 3);
                return roll;
            });
    }
    double now = 1000;
};

TEST_F(TypingTest, PassagesArePlainSentencesOfKnownLength)
{
    const QStringList& passages = TypingTestModel::passages();
    ASSERT_EQ(passages.size(), 3);
    EXPECT_EQ(TypingTestModel::characterCount(passages[0]), 109);
    EXPECT_EQ(TypingTestModel::characterCount(passages[1]), 117);
    EXPECT_EQ(TypingTestModel::characterCount(passages[2]), 120);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(make({i})->passage(), passages[i]);
}

TEST_F(TypingTest, CharactersAreWhatAReaderSeesAsOne)
{
    const struct {
        const char* why;
        QString passage;
        QString typed;
        int typedCount;
        int matching;
    } cases[] = {
        {"plain", "The quick", "The quick", 9, 9},
        {"case differs", "The quick", "the Quick", 9, 7},
        {"decomposed accent typed for a composed one", QString::fromUtf8("caf\u00e9 cr\u00e8me"),
         QString::fromUtf8("cafe\u0301 cre\u0300me"), 10, 10},
        {"composed typed for a decomposed one", QString::fromUtf8("e\u0301t\u00e9"), QString::fromUtf8("\u00e9te\u0301"), 3,
         3},
        {"a different accent", QString::fromUtf8("caf\u00e9"), QString::fromUtf8("caf\u00e8"), 4, 3},
        {"a bare letter is not the accented one", QString::fromUtf8("cafe\u0301s"), "cafes", 5, 4},
        {"Hangul jamo against the syllable", QString::fromUtf8("\uac00!"), QString::fromUtf8("\u1100\u1161!"), 2, 2},
        {"emoji with joiners is one character", QString::fromUtf8("a\U0001F469\u200D\U0001F4BB b"),
         QString::fromUtf8("a\U0001F469\u200D\U0001F4BB b"), 4, 4},
        {"a flag is one character", QString::fromUtf8("\U0001F1EB\U0001F1F7x"), QString::fromUtf8("\U0001F1EB\U0001F1F7x"),
         2, 2},
        {"half of a joined emoji does not match", QString::fromUtf8("\U0001F469\u200D\U0001F4BBz"),
         QString::fromUtf8("\U0001F469z"), 2, 1},
        {"each position by itself: a wrong first character", "abcdef", "xbcdef", 6, 5},
        {"a skipped character shifts the rest", "abcdef", "acdef", 5, 1},
        {"extra characters are typed, not correct", "abc", "abcdef", 6, 3},
        {"nothing typed", "abc", "", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TypingTestModel::characterCount(c.typed), c.typedCount) << c.why;
        EXPECT_EQ(TypingTestModel::matchingCharacters(c.passage, c.typed), c.matching) << c.why;
    }
}

TEST_F(TypingTest, ReadingsFollowEachKeystroke)
{
    // Keystrokes of one attempt on the fox passage: seconds since the first,
    // the box's content, and what the sheet then shows.
    const struct {
        const char* why;
        double at;
        QString typed;
        int wpm;
        int accuracy;
    } steps[] = {
        {"the first keystroke starts the clock", 0, "T", 0, 100},
        {"too soon to time", 0.4, "Th", 0, 100},
        {"a wrong letter lowers the accuracy at once", 0.4, "Thx", 0, 67},
        {"timed once past 0.4 s, only correct characters count", 0.5, "Thxq", 48, 50},
        // 10 of 11 correct at 6 s: 2 words in a tenth of a minute.
        {"speed from correct characters", 6, "The quick x", 20, 91},
        // 13 correct at 7 s: 22.28... cut to 22.
        {"cut toward zero", 7, "The quick bro", 22, 100},
        // 1 of 8: 12.5 % rounds away from zero.
        {"halves round up", 7.5, "Txxxxxxx", 1, 13},
        // 3 of 8: 37.5 %.
        {"and again", 8, "Thexxxxx", 4, 38},
        {"all deleted: accuracy back to 100, speed to 0, the clock keeps running", 9, "", 0, 100},
        // 15 correct at 10 s since the first keystroke.
        {"typing again does not restart the clock", 10, "The quick brown", 18, 100},
    };
    auto test = make({0});
    ASSERT_EQ(test->passage(), fox);
    const double t0 = 50;
    for (const auto& s : steps) {
        now = t0 + s.at;
        test->setTyped(s.typed);
        EXPECT_EQ(test->wpm(), s.wpm) << s.why;
        EXPECT_EQ(test->accuracy(), s.accuracy) << s.why;
        EXPECT_FALSE(test->finished()) << s.why;
    }
}

TEST_F(TypingTest, TheAttemptEndsWhenTheWholeLengthIsTyped)
{
    const int n = TypingTestModel::characterCount(fox);
    const struct {
        const char* why;
        QString typed;
        double after; // seconds after a first keystroke
        int wpm;
        int accuracy;
    } cases[] = {
        {"pasted at once: untimed, raised to the floor", fox, 0, 10, 100},
        {"longer than the passage: the extra is typed, not correct", fox + "xxxx", 0, 10,
         int(std::lround(100.0 * n / (n + 4)))},
        // 108 of 109 correct in 30 s: 43.2 wpm.
        {"a wrong first character", "t" + fox.mid(1), 30, 43, int(std::lround(100.0 * (n - 1) / n))},
        {"too fast is held at 250", fox, 1, 250, 100},
        {"too slow is raised to 10", fox, 600, 10, 100},
    };
    for (const auto& c : cases) {
        auto test = make({0});
        QSignalSpy finished(test.get(), &TypingTestModel::finishedChanged);
        if (c.after > 0) {
            now = 0;
            test->setTyped(QStringLiteral("x"));
        }
        now = c.after;
        test->setTyped(c.typed);
        EXPECT_TRUE(test->finished()) << c.why;
        EXPECT_EQ(finished.count(), 1) << c.why;
        EXPECT_EQ(test->wpm(), c.wpm) << c.why;
        EXPECT_EQ(test->accuracy(), c.accuracy) << c.why;
    }
    // One character short is still running.
    auto test = make({0});
    test->setTyped(fox.chopped(1));
    EXPECT_FALSE(test->finished());
}

TEST_F(TypingTest, FinishEarlyKeepsTheReadingsOfTheLastKeystroke)
{
    auto test = make({0});
    test->finish();
    EXPECT_FALSE(test->finished()) << "nothing typed: nothing to finish";

    now = 0;
    test->setTyped(QStringLiteral("T"));
    now = 6;
    test->setTyped(QStringLiteral("The quick x")); // 20 wpm, 91 %
    now = 60; // a long pause before pressing the button
    test->finish();
    EXPECT_TRUE(test->finished());
    EXPECT_EQ(test->wpm(), 20);
    EXPECT_EQ(test->accuracy(), 91);

    // A slow start is raised to the floor.
    auto slow = make({0});
    now = 0;
    slow->setTyped(QStringLiteral("T"));
    now = 30;
    slow->setTyped(QStringLiteral("Th")); // 0.8 wpm
    EXPECT_EQ(slow->wpm(), 0);
    slow->finish();
    EXPECT_EQ(slow->wpm(), 10);
}

TEST_F(TypingTest, NudgesStayWithinTenAndTwoHundredFifty)
{
    auto test = make({0});
    test->nudgeUp();
    EXPECT_EQ(test->wpm(), 0) << "no nudging while the attempt runs";

    test->setTyped(fox); // finished at 10
    ASSERT_TRUE(test->finished());
    test->nudgeDown();
    EXPECT_EQ(test->wpm(), 10);
    test->nudgeUp();
    test->nudgeUp();
    EXPECT_EQ(test->wpm(), 12);
    test->nudgeDown();
    EXPECT_EQ(test->wpm(), 11);
    for (int i = 0; i < 300; ++i)
        test->nudgeUp();
    EXPECT_EQ(test->wpm(), 250);
    test->nudgeDown();
    EXPECT_EQ(test->wpm(), 249);
}

TEST_F(TypingTest, TryAgainStartsAFreshAttempt)
{
    auto test = make({0, 2});
    now = 0;
    test->setTyped(QStringLiteral("x"));
    now = 20;
    test->setTyped(QStringLiteral("x") + fox.mid(1));
    ASSERT_TRUE(test->finished());
    test->nudgeUp();

    QSignalSpy typed(test.get(), &TypingTestModel::typedChanged);
    test->reset();
    EXPECT_EQ(typed.count(), 1);
    EXPECT_EQ(test->typed(), QString());
    EXPECT_EQ(test->wpm(), 0);
    EXPECT_EQ(test->accuracy(), 100);
    EXPECT_FALSE(test->finished());
    EXPECT_EQ(test->passage(), TypingTestModel::passages().at(2)) << "a passage picked again";

    // The clock starts again with the next first keystroke.
    now = 100;
    test->setTyped(QStringLiteral("V"));
    now = 106;
    test->setTyped(QStringLiteral("Voice dict")); // 10 correct in 6 s
    EXPECT_EQ(test->wpm(), 20);
}

TEST_F(TypingTest, UseStoresTheResultAsTheTypingSpeed)
{
    FakeSession fakes;
    DictationModel session(fakes.services());
    auto test = make({1});
    test->setModel(&session);

    test->use();
    EXPECT_FALSE(Config::raw().contains(QStringLiteral("typingWpm"))) << "nothing to store before the attempt ends";

    now = 0;
    test->setTyped(QStringLiteral("P"));
    now = 40;
    test->setTyped(TypingTestModel::passages().at(1)); // 117 in 40 s: 35.1 wpm
    ASSERT_TRUE(test->finished());
    EXPECT_EQ(test->wpm(), 35);
    test->nudgeUp();
    test->use();
    EXPECT_EQ(Config::raw().value(QStringLiteral("typingWpm")).toInteger(), 36);
    EXPECT_EQ(session.config().typingWpm, 36);
}

} // namespace
