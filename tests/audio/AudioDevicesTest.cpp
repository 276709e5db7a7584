#include "audio/AudioDevices.h"

#include "fakes/FakeAudioPlatform.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using S = AudioDeviceService;

class AudioDevicesTest : public ::testing::Test {
protected:
    FakeAudioPlatform platform;
    FakeAudioDevices& fake = platform.devices;
};

} // namespace

TEST_F(AudioDevicesTest, ListsInputDevicesWithReadableNames)
{
    auto noChannels = FakeAudioDevices::input(1, "Output only", "out");
    noChannels.inputChannels = std::vector<quint32> { 0, 0 };
    auto unreadableConfig = FakeAudioDevices::input(2, "Odd", "odd");
    unreadableConfig.inputChannels.reset();
    auto noName = FakeAudioDevices::input(3, "", "noname");
    noName.name.reset();
    auto noUid = FakeAudioDevices::input(73, "Line In", "");
    noUid.uid.reset();
    auto second = FakeAudioDevices::input(5, "Mic", "mic");
    second.inputChannels = std::vector<quint32> { 0, 2 };
    fake.list = std::vector<S::Device> { noChannels, unreadableConfig, noName, noUid, second };

    const auto inputs = AudioDevices::inputs();
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0], (AudioInputDevice { 73, "", "Line In" }));
    EXPECT_EQ(inputs[0].id(), "dev73");
    EXPECT_EQ(inputs[1].id(), "mic");
    EXPECT_EQ(AudioDevices::deviceID("mic"), 5u);
    EXPECT_FALSE(AudioDevices::deviceID("out"));
    EXPECT_EQ(QSet<AudioInputDevice>({ inputs[0], inputs[0], inputs[1] }).size(), 2);

    EXPECT_EQ(AudioDevices::name(0), "none");
    EXPECT_EQ(AudioDevices::name(3), "id3");
    EXPECT_EQ(AudioDevices::name(5), "Mic");

    fake.list.reset();
    EXPECT_TRUE(AudioDevices::inputs().empty());
}

TEST_F(AudioDevicesTest, TransportKindsAndAggregates)
{
    auto builtIn = FakeAudioDevices::input(1, "Built-in", "b", S::transportBuiltIn);
    auto headset = FakeAudioDevices::input(2, "Headset", "h", S::transportBluetoothLE);
    auto speaker = FakeAudioDevices::input(3, "Speaker", "s", S::transportBluetooth, 0);
    auto agg = FakeAudioDevices::input(10, "Aggregate", "a", S::transportAggregate);
    agg.subDevices = std::vector<quint32> { 0, 10, 1, 2 };
    auto emptyAgg = FakeAudioDevices::input(11, "Empty Aggregate", "e", S::transportAggregate);
    emptyAgg.subDevices = std::vector<quint32> { 3 };
    auto camera = FakeAudioDevices::input(12, "Camera", "c", S::transportContinuityWireless);
    fake.list = std::vector<S::Device> { builtIn, headset, speaker, agg, emptyAgg, camera };

    EXPECT_EQ(AudioDevices::subDevices(10), (std::vector<quint32> { 1, 2 }));
    EXPECT_TRUE(AudioDevices::subDevices(1).empty());
    EXPECT_TRUE(AudioDevices::isEffectivelyBluetooth(10));
    EXPECT_TRUE(AudioDevices::isVirtual(10));
    EXPECT_FALSE(AudioDevices::isBluetooth(10));
    EXPECT_TRUE(AudioDevices::isContinuityCapture(12));
    EXPECT_FALSE(AudioDevices::isBluetooth(0));
    EXPECT_EQ(AudioDevices::transportType(0), 0u);

    // An aggregate without input-bearing members answers as the default does.
    fake.defaultIn = 2;
    EXPECT_TRUE(AudioDevices::isEffectivelyBluetooth(11));
    fake.defaultIn = 1;
    EXPECT_FALSE(AudioDevices::isEffectivelyBluetooth(11));
    fake.defaultIn.reset();
    EXPECT_FALSE(AudioDevices::isEffectivelyBluetooth(11));

    fake.defaultIn = 2;
    const auto def = AudioDevices::defaultInputCandidate();
    ASSERT_TRUE(def);
    EXPECT_EQ(*def, (MicCandidate { 2, "h", "Headset", true, false, false, false }));
    EXPECT_EQ(AudioDevices::defaultInputName(), QString("Headset"));
    const auto all = AudioDevices::candidates();
    ASSERT_EQ(all.size(), 5u); // the speaker has no input channels
    EXPECT_EQ(all[0], (MicCandidate { 1, "b", "Built-in", false, true, false, false }));
    EXPECT_EQ(all[2], (MicCandidate { 10, "a", "Aggregate", true, false, false, true }));
    fake.defaultIn = 0;
    EXPECT_FALSE(AudioDevices::defaultInputCandidate());
    EXPECT_FALSE(AudioDevices::defaultInputName());
}

TEST_F(AudioDevicesTest, BestSampleRate)
{
    struct Case {
        std::vector<std::pair<double, double>> ranges;
        double expected;
    };
    const Case cases[] = {
        { { { 8000, 16000 }, { 44100.5, 44100.5 }, { 96000, 96000 } }, 44100 },
        { { { 8000, 8000 }, { 16000, 16000 } }, 16000 },
        { { { 47999.5, 47999.5 }, { 96000, 96000 } }, 48000 },
        { {}, 0 },
    };
    for (const Case& c : cases) {
        auto d = FakeAudioDevices::input(1, "Mic", "m");
        d.rateRanges = c.ranges;
        fake.list = std::vector<S::Device> { d };
        EXPECT_EQ(AudioDevices::bestSampleRate(1), c.expected);
    }
    EXPECT_EQ(AudioDevices::bestSampleRate(0), 0);
}

TEST_F(AudioDevicesTest, OutputVolumeIsClampedAndNeedsASettableVolume)
{
    fake.outputs[7] = FakeAudioDevices::Output { "speakers", 0.5f };
    fake.outputs[8] = FakeAudioDevices::Output { "fixed", 0.5f, false };
    EXPECT_TRUE(AudioDevices::setOutputVolume(7, 1.7f));
    EXPECT_TRUE(AudioDevices::setOutputVolume(7, -0.2f));
    EXPECT_FALSE(AudioDevices::setOutputVolume(8, 0.3f));
    EXPECT_FALSE(AudioDevices::setOutputVolume(0, 0.3f));
    EXPECT_EQ(fake.volumeSets, (std::vector<std::pair<quint32, float>> { { 7, 1.0f }, { 7, 0.0f } }));
    EXPECT_EQ(AudioDevices::outputVolume(7), 0.0f);
    EXPECT_FALSE(AudioDevices::outputVolume(0));

    // Where the system amplifies, up to its own top.
    fake.maxVolume = 1.5f;
    fake.volumeSets.clear();
    EXPECT_TRUE(AudioDevices::setOutputVolume(7, 1.2f));
    EXPECT_TRUE(AudioDevices::setOutputVolume(7, 1.7f));
    EXPECT_EQ(fake.volumeSets, (std::vector<std::pair<quint32, float>> { { 7, 1.2f }, { 7, 1.5f } }));
}
