#include "audio/AudioSafety.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(AudioSafety, TurnsEngineFaultsIntoValues)
{
    EXPECT_FALSE(AudioSafety::contain("engine.stop", [] { }));
    EXPECT_FALSE(AudioSafety::trap("installTap", [] { }));

    const AudioEngine::Fault withReason { "AudioServerError", "Connection refused" };
    EXPECT_EQ(AudioSafety::contain("engine.stop", [&] { throw withReason; }),
              QString("engine.stop raised: Connection refused"));
    const auto raised = AudioSafety::trap("installTap", [&] { throw withReason; });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->op, "installTap");
    EXPECT_EQ(raised->name, "AudioServerError");
    EXPECT_EQ(raised->errorDescription(), "installTap failed: Connection refused");

    const AudioEngine::Fault bare { "AudioServerError", "" };
    EXPECT_EQ(AudioSafety::contain("inputNode", [&] { throw bare; }), QString("inputNode raised: AudioServerError"));
    EXPECT_EQ(AudioSafety::trap("engine.start", [&] { throw bare; })->errorDescription(),
              "engine.start failed (AudioServerError)");
}

TEST(AudioSafety, LetsOtherExceptionsThrough)
{
    EXPECT_THROW(AudioSafety::contain("engine.stop", [] { throw std::runtime_error("other"); }), std::runtime_error);
}
