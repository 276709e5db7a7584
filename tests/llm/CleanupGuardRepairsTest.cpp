// The repairs of the rewrite and of the raw transcript.
#include "llm/CleanupGuard.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* input;
    const char* expected;
};

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(CleanupGuard, StripAnswerWrapper)
{
    const Case cases[] = {
        {"Sure, here is the cleaned text:\n\"Meet at noon.\"", "Meet at noon."},
        {"Okay, I will call you at noon: bring the notes.", "Okay, I will call you at noon: bring the notes."},
        {"  Here's the corrected text:  ", "Here's the corrected text:"},
        {"The cleaned text: meet at noon.", "The cleaned text: meet at noon."},   // no opener
        {"Certainly! I've tidied it up\nWe ship on Monday.", "We ship on Monday."},
        {"Sure, here is the rewritten version of what you said, tidied and formatted for your email to the team:\nHi.",
         "Sure, here is the rewritten version of what you said, tidied and formatted for your email to the team:\nHi."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanupGuard::stripAnswerWrapper(s(c.input)), s(c.expected)) << c.input;
}

TEST(CleanupGuard, StripEchoPrefix)
{
    const QString raw = QStringLiteral("meet at noon");
    EXPECT_EQ(CleanupGuard::stripEchoPrefix(QStringLiteral("Here is my polished version of what you dictated. Meet at noon."), raw),
              QStringLiteral("Meet at noon."));
    // Two made-up sentences in a row both go.
    EXPECT_EQ(CleanupGuard::stripEchoPrefix(
                  QStringLiteral("Here is my polished version of what you dictated. I have removed every filler word "
                                 "for you! Meet at noon."), raw),
              QStringLiteral("Meet at noon."));
    // Five distinct words are too few to judge.
    EXPECT_EQ(CleanupGuard::stripEchoPrefix(QStringLiteral("Here is your polished text. Meet at noon."), raw),
              QStringLiteral("Here is your polished text. Meet at noon."));
    EXPECT_EQ(CleanupGuard::stripEchoPrefix(QStringLiteral(" Here is my polished version of what you dictated "), raw),
              QStringLiteral("Here is my polished version of what you dictated"));
    // The speaker's own first sentence stays.
    const QString said = QStringLiteral("the vendor finally shipped the replacement switch today. we install it tonight");
    EXPECT_EQ(CleanupGuard::stripEchoPrefix(QStringLiteral("The vendor finally shipped the replacement switch today. We install it tonight."), said),
              QStringLiteral("The vendor finally shipped the replacement switch today. We install it tonight."));
}

TEST(CleanupGuard, RestorePerson)
{
    struct Row {
        const char* raw;
        const char* cleaned;
        const char* expected;
    };
    const Row rows[] = {
        {"I will send it", "You will send it.", "I will send it."},
        {"can you send it", "Can I send it?", "Can you send it?"},
        {"you were late", "I was late.", "You were late."},
        {"tell them your plan", "Tell them my plan.", "Tell them your plan."},
        {"so I'm sure you'll like it", "I'm sure I'll like it.", "I'm sure you'll like it."},
        {"i think you’re right", "I think I'm right.", "I think you’re right."},
        {"we said you were late", "We said I was late.", "We said you were late."},
        // Three words or sides of different length are left alone.
        {"you were not late", "I was never late.", "I was never late."},
        {"you are going", "I'm going.", "I'm going."},
        {"send it now", "Send it now.", "Send it now."},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CleanupGuard::restorePerson(s(r.raw), s(r.cleaned)), s(r.expected)) << r.raw;
}

TEST(CleanupGuard, WithoutTakeBacks)
{
    const Case cases[] = {
        {"Meet at noon. Scratch that. Meet at one.", "Meet at one."},
        {"Scratch that. Call the bank.", "Call the bank."},
        {"We met. It rained. We left. We ate. Scratch that. We stayed.", "We met. We stayed."},
        {"Send it Monday, scratch that, send it Tuesday.", "Tuesday."},
        {"Line one\nline two", "Line one\nline two"},
        {"The demo is Friday never mind it's Thursday", "Thursday"},
        {"Order the blue chairs. Forget that. Order the red ones.", "Order the red ones."},
        {"That's wrong", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanupGuard::withoutTakeBacks(s(c.input)), s(c.expected)) << c.input;
}

TEST(CleanupGuard, IsPauseCapital)
{
    for (const char* word : {"Then", "Monday,", "\"Hello", "Émile"})
        EXPECT_TRUE(CleanupGuard::isPauseCapital(s(word))) << word;
    for (const char* word : {"I", "NASA", "I'm", "3pm", "then", "", "I'll,", "--"})
        EXPECT_FALSE(CleanupGuard::isPauseCapital(s(word))) << word;
}
