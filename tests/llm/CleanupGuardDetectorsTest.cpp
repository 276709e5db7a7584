// The detectors as tables of (raw transcript, rewrite, verdict).
#include "llm/CleanupGuard.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* raw;
    const char* cleaned;
    bool trips;
};

QString words(const char* prefix, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(QStringLiteral("%1%2").arg(QString::fromUtf8(prefix)).arg(QChar(u'a' + i % 26)) + QString::number(i));
    return out.join(QLatin1Char(' '));
}

} // namespace

TEST(CleanupGuard, LooksLikeAnswer)
{
    const Case cases[] = {
        {"fix the printer", "As an AI, I cannot fix printers.", true},
        {"write to the team", "Dear [insert name], the team", true},
        {"is it ready?", "It is ready now, yes.", true},
        {"alpha beta", "alpha beta gamma delta epsilon", true},                        // 3 of 5 new
        {"a1 a2 a3 a4 a5", "a1 a2 a3 a4 a5 b1 b2 b3 b4 b5", false},                    // 5 of 10 new
        {"what time is the meeting tomorrow?", "The meeting is at 10 am tomorrow.", true},   // answered
        {"can you send me the file by friday",
         "Hi there! Sure, I can send you the file by Friday. Best regards", true},    // greeting and sign-off
        {"um so we should uh move the deadline", "So we should move the deadline.", false},
        {"is it ready?", "Is it ready?", false},
        {"", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanupGuard::looksLikeAnswer(QString::fromUtf8(c.raw), QString::fromUtf8(c.cleaned)), c.trips)
            << c.raw << " -> " << c.cleaned;
}

TEST(CleanupGuard, DropsContent)
{
    const QString eight = QStringLiteral("alpha bravo charlie delta echo foxtrot golf hotel");
    const QString twenty = words("w", 20);
    QStringList kept = twenty.split(' ');
    const QString thirteenOfTwenty = kept.mid(0, 13).join(' ');
    const QString fourteenOfTwenty = kept.mid(0, 14).join(' ');
    struct Row {
        QString raw;
        QString cleaned;
        bool trips;
    };
    const Row rows[] = {
        {QStringLiteral("alpha bravo charlie delta echo foxtrot golf"), QString(), false},   // 7: too few
        {eight, QStringLiteral("alpha bravo"), true},                                        // 6 of 8 gone
        {twenty, fourteenOfTwenty, false},                                                   // 6 of 20
        {twenty, thirteenOfTwenty, false},                                                   // 7 of 20 is 0.35
        {twenty, kept.mid(0, 12).join(' '), true},                                           // 8 of 20
        // Taken-back words and correction cues are not lost content.
        {QStringLiteral("Book the flight to Denver leaving Tuesday morning with the refundable fare. "
                        "Scratch that. Book the train."),
         QStringLiteral("Book the train."), false},
        {QStringLiteral("Send the invoice to Priya no wait to Marcus before Friday afternoon okay"),
         QStringLiteral("Send the invoice to Marcus before Friday afternoon okay."), false},
        // A summary drops most of what was said.
        {QStringLiteral("The vendor called about the firewall renewal and said pricing goes up next quarter "
                        "unless we sign before the end of the month with the three year term"),
         QStringLiteral("The vendor called about the firewall renewal."), true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CleanupGuard::dropsContent(r.raw, r.cleaned), r.trips) << r.raw.toStdString();
}

TEST(CleanupGuard, DropsSentence)
{
    const Case cases[] = {
        {"We moved the server on Friday and the backup finished late.", "We moved the server.", false},   // one sentence
        {"We moved the server on Friday. The backup finished late because the disk was slow.",
         "We moved the server on Friday.", true},
        {"The backup finished late because the disk was slow. Never mind. We moved the server on Friday.",
         "We moved the server on Friday.", false},                                                     // taken back
        {"Call the Denver office about the lease, wait, the Boston office. Then send the draft.",
         "Call the Boston office. Then send the draft.", false},                                       // self-correction
        {"Three hundred and twenty. We moved the server on Friday.", "We moved the server on Friday.", false},
        {"We moved the server on Friday. The backup finished late because the disk was slow.",
         "We moved the server on Friday. The backup finished late because the disk was slow.", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanupGuard::dropsSentence(QString::fromUtf8(c.raw), QString::fromUtf8(c.cleaned)), c.trips)
            << c.raw;
}

TEST(CleanupGuard, DropsRun)
{
    struct Row {
        const char* raw;
        const char* cleaned;
        std::optional<QString> run;
    };
    const Row rows[] = {
        {"send the report tomorrow and call the bank", "Send the report tomorrow.",
         QStringLiteral("and call the bank")},
        {"meet at the cafe near the station actually meet at the office", "Meet at the office.", std::nullopt},
        {"meet at the cafe near the station then meet at the office", "Meet at the office.",
         QStringLiteral("cafe near the station then meet at the")},
        {"we need the numbers for the board before thursday", "We need the numbers before Thursday.",
         std::nullopt},                                                            // an interior run of 3 tokens
        {"we need the quarterly numbers before the board meeting on thursday", "We need the numbers before Thursday.",
         QStringLiteral("the board meeting on")},
        {"call the plumber about the leaking kitchen sink and also the bathroom tap today",
         "Call the plumber today.", QStringLiteral("about the leaking kitchen sink and also the bathroom tap")},
        // A run restated right after it is a restart, not a loss.
        {"the printer in the hallway the printer in the hallway upstairs is jammed",
         "The printer in the hallway upstairs is jammed.", std::nullopt},
        {"the patch fixes the login loop", "The patch fixes the login loop.", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CleanupGuard::dropsRun(QString::fromUtf8(r.raw), QString::fromUtf8(r.cleaned)), r.run) << r.raw;
}
