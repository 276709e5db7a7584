// The prepared histories of the cleanup, list-marking and work-log sessions.
#include "llm/ModelCleanup.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QString fixture(const QString& name)
{
    QFile file(QStringLiteral(VOCELLE_SOURCE_DIR "/tests/llm/fixtures/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

TEST(ModelCleanup, CleanupInstructionsMatchFixtures)
{
    struct Case {
        const char* mode;
        const char* custom;
        const char* spelling;
        AppTone tone;
        const char* fixture;
    };
    const Case cases[] = {
        {"polished-paragraph", "", "auto", AppTone::Neutral, "polished-paragraph.neutral.auto.txt"},
        {"polished-bullets", "", "", AppTone::Neutral, "polished-paragraph.neutral.auto.txt"},
        {"custom:1234", " \n\t", "en-US", AppTone::Neutral, "polished-paragraph.neutral.auto.txt"},
        {"plain-transcript", "", "en-GB", AppTone::Formal, "plain-transcript.formal.en-GB.txt"},
        {"polished-paragraph", "\n  Write it as a haiku.\nKeep names.  \n", "en-AU", AppTone::Casual,
         "custom.casual.en-AU.txt"},
    };
    for (const Case& c : cases) {
        const ModelTranscript transcript = ModelCleanup::seedTranscript(
            QString::fromUtf8(c.mode), QString::fromUtf8(c.custom), QString::fromUtf8(c.spelling), {c.tone});
        EXPECT_EQ(transcript.instructions.toStdString(), fixture(QString::fromUtf8(c.fixture)).toStdString())
            << c.mode << " / " << c.fixture;
    }
}

TEST(ModelCleanup, CleanupExamplesAreTheFourteenFixedExchanges)
{
    const QStringList expected = fixture(QStringLiteral("cleanup-examples.txt")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(expected.size(), 28);
    for (AppTone tone : {AppTone::Neutral, AppTone::Formal}) {
        const ModelTranscript transcript =
            ModelCleanup::seedTranscript(QStringLiteral("polished-bullets"), QStringLiteral("Be brief."),
                                         QStringLiteral("en-GB"), {tone});
        ASSERT_EQ(transcript.turns.size(), 14);
        for (int i = 0; i < 14; ++i) {
            EXPECT_EQ(transcript.turns[i].prompt, expected[2 * i]);
            EXPECT_EQ(transcript.turns[i].response, expected[2 * i + 1]);
        }
    }
}

TEST(ModelCleanup, BuiltInInstructionsDifferOnlyInTheLastLineForPlainTranscript)
{
    const QString polished = Cleaner::builtIn(QStringLiteral("polished-paragraph"));
    const QString minimal = Cleaner::builtIn(QStringLiteral("plain-transcript"));
    EXPECT_EQ(polished, Cleaner::builtIn(QStringLiteral("time-entry")));
    EXPECT_EQ(polished, Cleaner::builtIn(QStringLiteral("raw")));
    EXPECT_EQ(polished.count(QLatin1Char('\n')), 11);
    EXPECT_EQ(polished.section(QLatin1Char('\n'), 0, 10), minimal.section(QLatin1Char('\n'), 0, 10));
    EXPECT_TRUE(minimal.endsWith(QStringLiteral(u"Always return running sentences — NEVER a bulleted list.")));
}

TEST(ModelCleanup, MarkingTranscriptsHoldTheirExamples)
{
    const ModelTranscript marker = ModelCleanup::markerTranscript();
    ASSERT_EQ(marker.turns.size(), 10);
    EXPECT_TRUE(marker.instructions.startsWith(QStringLiteral("Copy the text back word for word, inserting ||")));
    EXPECT_EQ(marker.turns[0].response,
              QStringLiteral("A few things I need to do today. || Update the firewall rules, || reboot the file "
                             "server, || and email the client the report."));
    for (int i = 3; i < 10; ++i)
        EXPECT_EQ(marker.turns[i].prompt, marker.turns[i].response) << i;

    const ModelTranscript workLog = ModelCleanup::workLogTranscript();
    ASSERT_EQ(workLog.turns.size(), 7);
    EXPECT_TRUE(workLog.turns[1].response.startsWith(QStringLiteral("|| Removed the old printer driver")));
    EXPECT_TRUE(workLog.turns[3].response.startsWith(QStringLiteral("Support found a bad disk in the array.")));
    for (int i = 4; i < 7; ++i)
        EXPECT_EQ(workLog.turns[i].prompt, workLog.turns[i].response) << i;
}

TEST(ModelCleanup, WarmKeyJoinsSettingsUntrimmed)
{
    EXPECT_EQ(ModelCleanup::warmKey(QStringLiteral("polished-paragraph"), QString(), QStringLiteral("en-GB")),
              QStringLiteral("polished-paragraph\x01\x01" "en-GB"));
    EXPECT_NE(ModelCleanup::warmKey(QStringLiteral("m"), QStringLiteral("x"), QStringLiteral("auto")),
              ModelCleanup::warmKey(QStringLiteral("m"), QStringLiteral(" x"), QStringLiteral("auto")));
}
