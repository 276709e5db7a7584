// Deciding whether a paste arrived, splicing at the caret and finding the
// inserted text in its field.
#include "fakes/FakeDesktop.h"
#include "insertion/Paster.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

using Paster::Evidence;

TEST(PasteVerification, LandedTest)
{
    struct Case {
        const char* after;
        std::optional<QString> before;
        const char* insert;
        bool landed;
    };
    const Case cases[] = {
        {"ab", QString("a"), "b", true},                      // one unit: any growth
        {"a", QString("a"), "b", false},
        {"abcde12345", QString("abcde"), "0123456789", true},  // ten units: growth of five
        {"abcd1234", QString("abcd"), "0123456789", false},
        {"hi hi", QString("hi"), "hi", true},                  // already there: growth decides
        {"hi", QString("hi"), "hi", false},
        {"xx hello", std::nullopt, "hello", true},             // no before value: contains
        {"xx", std::nullopt, "hello", false},
        {"", QString(""), "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Paster::landed(c.after, c.before, c.insert), c.landed) << c.after << " / " << c.insert;
}

TEST(PasteVerification, LateVerdict)
{
    EXPECT_EQ(Paster::lateVerdict(QString("a"), std::nullopt), Evidence::unconfirmed);
    EXPECT_EQ(Paster::lateVerdict(std::nullopt, QString("")), Evidence::unconfirmed);
    EXPECT_EQ(Paster::lateVerdict(QString(""), QString("")), Evidence::unconfirmed);
    EXPECT_EQ(Paster::lateVerdict(QString("abc"), QString("abc")), Evidence::notLanded);
    EXPECT_EQ(Paster::lateVerdict(std::nullopt, QString("abc")), Evidence::unconfirmed);
    EXPECT_EQ(Paster::lateVerdict(QString("abc"), QString("abd")), Evidence::unconfirmed);
    EXPECT_FALSE(Paster::insertionConfirmed(QString(""), std::nullopt, "a"));
    EXPECT_TRUE(Paster::insertionConfirmed(QString(""), QString("a"), "a"));
}

TEST(PasteVerification, EvidenceWithoutReadableFieldIsUnconfirmedAtOnce)
{
    FakeAccessibility access;
    auto field = access.addField(1, "abc");
    field->hasText = false;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(QCoro::waitFor(Paster::pasteEvidence(access, field, QString("abc"), "x")), Evidence::unconfirmed);
    EXPECT_EQ(QCoro::waitFor(Paster::pasteEvidence(access, {}, QString("abc"), "x")), Evidence::unconfirmed);
    EXPECT_LT(clock.elapsed(), 50);
}

TEST(PasteVerification, EvidenceFollowsTheSchedule)
{
    FakeAccessibility access;
    auto field = access.addField(1, "abc");
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(QCoro::waitFor(Paster::pasteEvidence(access, field, QString("abc"), "xyz")), Evidence::notLanded);
    EXPECT_GE(clock.elapsed(), 1400); // 1460 ms nominal, timers are coarse
    EXPECT_EQ(access.valueReads, 9);

    // A placeholder shown before and after: nothing to go by.
    field->value = "Type here";
    field->placeholder = "Type here";
    EXPECT_EQ(QCoro::waitFor(Paster::pasteEvidence(access, field, QString(""), "xyz")), Evidence::unconfirmed);

    // Text that shows up on the fourth read ends the wait there.
    field->placeholder.reset();
    field->value = "abc";
    access.valueReads = 0;
    access.onRead = [&](int read) {
        if (read == 4)
            field->value = "abcxyz";
    };
    EXPECT_EQ(QCoro::waitFor(Paster::pasteEvidence(access, field, QString("abc"), "xyz")), Evidence::landed);
    EXPECT_EQ(access.valueReads, 4);
}

TEST(PasteVerification, FieldIsNotReadWhileTheTargetStillFetchesTheClipboard)
{
    // A target that waits for our clipboard cannot answer a read of its
    // field; reading it then would stall both sides until the read times out.
    FakeAccessibility access;
    auto field = access.addField(1, "abc");
    int checks = 0;
    access.onRead = [&](int) { EXPECT_GE(checks, 3) << "read before the text was fetched"; };
    const auto fetched = [&] {
        if (++checks == 3)
            field->value = "abcxyz"; // fetched and pasted
        return checks >= 3;
    };
    EXPECT_EQ(QCoro::waitFor(Paster::pasteEvidence(access, field, QString("abc"), "xyz", fetched)),
              Evidence::landed);
    EXPECT_EQ(access.valueReads, 1);

    // Never fetched: the paste went nowhere, even where the field changed
    // by itself or cannot be read back at all.
    access.onRead = nullptr;
    const auto never = [] { return false; };
    for (const char* now : {"abc", "abc typed"}) {
        field->value = now;
        access.valueReads = 0;
        EXPECT_EQ(QCoro::waitFor(Paster::pasteEvidence(access, field, QString("abc"), "xyz", never)),
                  Evidence::notLanded) << now;
        EXPECT_EQ(access.valueReads, 0);
    }
    field->hasText = false;
    EXPECT_EQ(QCoro::waitFor(Paster::pasteEvidence(access, field, QString("abc"), "xyz", never)),
              Evidence::notLanded);
    EXPECT_EQ(QCoro::waitFor(Paster::pasteEvidence(access, {}, std::nullopt, "xyz", never)), Evidence::notLanded);

    // Taken by a target with nothing to read back: unconfirmed as soon as it is taken.
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(QCoro::waitFor(Paster::pasteEvidence(access, {}, std::nullopt, "xyz", [] { return true; })),
              Evidence::unconfirmed);
    EXPECT_LT(clock.elapsed(), 50);
}

TEST(PasteVerification, FieldThatReadsEmptyIsJudgedByWhatItReports)
{
    // Some toolkits report an entry's text as "" whatever it holds.
    FakeAccessibility access;
    auto field = access.addField(1, "hello world");
    field->readsEmpty = true;
    const auto taken = [] { return true; };

    // Taken and announced as changed: landed at the first look.
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(QCoro::waitFor(Paster::pasteEvidence(access, field, QString(""), "xyz", taken, [] { return true; })),
              Evidence::landed);
    EXPECT_LT(clock.elapsed(), 50);

    // Announced late: landed at the read after the report.
    int looks = 0;
    EXPECT_EQ(QCoro::waitFor(Paster::pasteEvidence(access, field, QString(""), "xyz", taken,
                                                   [&] { return ++looks >= 3; })),
              Evidence::landed);
    EXPECT_EQ(looks, 3);

    // Nothing announced: unconfirmed, never "not landed".
    EXPECT_EQ(QCoro::waitFor(Paster::pasteEvidence(access, field, QString(""), "xyz", taken, [] { return false; })),
              Evidence::unconfirmed);

    // A readable field that shows no trace of the text is not confirmed by events.
    field->readsEmpty = false;
    EXPECT_EQ(QCoro::waitFor(Paster::pasteEvidence(access, field, QString("hello world"), "xyz", taken,
                                                   [] { return true; })),
              Evidence::notLanded);
}

TEST(PasteVerification, PlaceholderCountsAsEmpty)
{
    FakeAccessibility access;
    auto field = access.addField(1, "Search");
    field->placeholder = "Search";
    EXPECT_EQ(Paster::realValue(access, field), QString(""));
    field->value = "Searching";
    EXPECT_EQ(Paster::realValue(access, field), QString("Searching"));
    field->placeholder = "";
    field->value = "";
    EXPECT_EQ(Paster::realValue(access, field), QString(""));
}

TEST(PasteVerification, SpliceReplacesSelection)
{
    struct Case {
        const char* value;
        TextRange selection;
        const char* placeholder;
        const char* expect;
        const char* prefix;
        const char* suffix;
    };
    const Case cases[] = {
        {"one bad three", {4, 3}, nullptr, "one two three", "one ", " three"},
        {"tail", {0, 0}, nullptr, "twotail", "", "tail"},
        {"head", {4, 0}, nullptr, "headtwo", "head", ""},
        {"Type here", {0, 0}, "Type here", "two", "", ""},
        {"h😀", {3, 0}, nullptr, "h😀two", "h😀", ""},
    };
    for (const Case& c : cases) {
        FakeAccessibility access;
        auto field = access.addField(1, c.value);
        field->selection = c.selection;
        if (c.placeholder)
            field->placeholder = QString(c.placeholder);
        const auto splice = Paster::axSpliceAtCaret(access, field, "two");
        ASSERT_TRUE(splice) << c.value;
        EXPECT_EQ(field->value, c.expect);
        EXPECT_EQ(splice->prefix, c.prefix);
        EXPECT_EQ(splice->suffix, c.suffix);
        EXPECT_EQ(field->selection, (TextRange {int(QString(c.prefix).size()) + 3, 0})) << c.value;
    }
}

TEST(PasteVerification, SpliceRefusesBadRanges)
{
    FakeAccessibility access;
    auto field = access.addField(1, "abc");
    field->selection = {2, 5};
    EXPECT_FALSE(Paster::axSpliceAtCaret(access, field, "x"));
    field->selection = {-1, 0};
    EXPECT_FALSE(Paster::axSpliceAtCaret(access, field, "x"));
    field->selection = {0, 0};
    field->readable = false;
    EXPECT_FALSE(Paster::axSpliceAtCaret(access, field, "x"));
    EXPECT_EQ(field->value, "abc");
}

TEST(PasteVerification, CaretContextNeedsTextRightBeforeCaret)
{
    FakeAccessibility access;
    auto field = access.addField(1, "Hi their friend");
    field->selection = {8, 0};
    auto ctx = Paster::learnContext(access, field, "their");
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->prefix, "Hi ");
    EXPECT_EQ(ctx->suffix, " friend");

    field->selection = {15, 0}; // caret moved on: fall back to searching
    EXPECT_FALSE(Paster::learnContext(access, field, "their"));
    field->value = "their house, their car";
    field->selection = {0, 0};
    ctx = Paster::webLearnContext(access, field, " their \n");
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->prefix, "their house, ");
    EXPECT_EQ(ctx->inserted, "their");
    EXPECT_EQ(ctx->suffix, " car");

    EXPECT_FALSE(Paster::webLearnContext(access, field, "  "));
    EXPECT_FALSE(Paster::webLearnContext(access, field, "boat"));
    field->value = "";
    EXPECT_FALSE(Paster::learnContext(access, field, "x"));
}

} // namespace
