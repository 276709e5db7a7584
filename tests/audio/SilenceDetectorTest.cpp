#include "audio/SilenceDetector.h"

#include <gtest/gtest.h>

namespace {

SilenceDetector detector(double timeout = 3.0, double rate = 48000)
{
    SilenceDetector d;
    d.timeoutSeconds = timeout;
    d.sampleRate = rate;
    return d;
}

} // namespace

TEST(SilenceDetector, NeverFiresBeforeSpeech)
{
    SilenceDetector d = detector(0.5);
    for (int i = 0; i < 500; ++i)
        ASSERT_FALSE(d.feed(0.0f, 4800));
    EXPECT_FALSE(d.speechSeen);
}

TEST(SilenceDetector, FiresOnceJustPastTheTimeout)
{
    SilenceDetector d = detector();
    EXPECT_FALSE(d.feed(0.2f, 4800));
    // 30 silent buffers of 4800 frames are exactly 3 s: not past the limit.
    for (int i = 0; i < 30; ++i)
        ASSERT_FALSE(d.feed(0.001f, 4800)) << i;
    EXPECT_TRUE(d.feed(0.001f, 4800));
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(d.feed(0.001f, 4800));
}

TEST(SilenceDetector, ThresholdsFollowTheRoomFloor)
{
    struct Case {
        const char* what;
        float floorLevel;
        float probe;
        bool countsAsSpeech;
        bool countsAsSilence;
    };
    const Case cases[] = {
        { "floor 0.02: 0.049 is not speech", 0.02f, 0.049f, false, false },
        { "floor 0.02: 0.051 is speech", 0.02f, 0.051f, true, false },
        { "floor 0.02: 0.04 resets the silence", 0.02f, 0.04f, false, false },
        { "floor 0.02: 0.031 is silence", 0.02f, 0.031f, false, true },
        { "quiet room: speech above 0.018", 0.001f, 0.019f, true, false },
        { "quiet room: 0.0099 is silence", 0.001f, 0.0099f, false, true },
        { "quiet room: 0.012 resets", 0.001f, 0.012f, false, false },
        { "loud room caps the floor: 0.074 is not speech", 0.05f, 0.074f, false, false },
        { "loud room: 0.076 is speech", 0.05f, 0.076f, true, false },
        { "loud room: silence below 0.048", 0.05f, 0.047f, false, true },
    };
    for (const Case& c : cases) {
        // Three seconds of the room.
        SilenceDetector room = detector(10, 1000);
        for (int i = 0; i < 30; ++i)
            room.feed(c.floorLevel, 100);
        SilenceDetector fresh = room;
        fresh.feed(c.probe, 10);
        EXPECT_EQ(fresh.speechSeen, c.countsAsSpeech) << c.what;
        SilenceDetector afterSpeech = room;
        afterSpeech.feed(1.0f, 10);
        afterSpeech.feed(c.probe, 10);
        EXPECT_EQ(afterSpeech.silentFrames > 0, c.countsAsSilence) << c.what;
    }
}

TEST(SilenceDetector, FloorIsTheQuietestOfTheLastThreeSeconds)
{
    SilenceDetector d = detector(3.0, 1000);
    d.feed(0.005f, 1000);
    for (int i = 0; i < 3; ++i)
        d.feed(0.02f, 1000);
    // The 0.005 buffer has left the window: 3000 frames remain.
    EXPECT_FLOAT_EQ(d.floor(), 0.02f);
    EXPECT_EQ(d.recentFrames, 3000);
    d.feed(0.2f, 500);
    EXPECT_EQ(d.recentFrames, 3500); // dropping another 1000 would leave less than 3 s
    EXPECT_FLOAT_EQ(SilenceDetector().floor(), 0.0f);
}

// Speech in a stretch of samples: some tenth of a second louder than the
// recorder's speech level; a steady hum below it is none.
TEST(SilenceDetector, HoldsSpeech)
{
    struct Case {
        const char* what;
        qint64 loudFrom;
        qint64 loudCount;
        float loud;
        bool speech;
    };
    const Case cases[] = {
        {"silence", 0, 0, 0.0f, false},
        {"hum below the speech level", 0, 16000, 0.015f, false},
        {"a word at the end", 14400, 1600, 0.1f, true},
    };
    for (const Case& c : cases) {
        std::vector<float> samples(16000, 0.001f);
        for (qint64 i = c.loudFrom; i < c.loudFrom + c.loudCount; ++i)
            samples[size_t(i)] = i % 2 ? c.loud : -c.loud;
        EXPECT_EQ(SilenceDetector::holdsSpeech(samples), c.speech) << c.what;
    }
    EXPECT_FALSE(SilenceDetector::holdsSpeech({}));
}
