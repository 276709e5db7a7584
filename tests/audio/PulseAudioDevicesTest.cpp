#include "audio/AudioDevices.h"
#include "audio/MicRouter.h"
#include "audio/PulseTestServer.h"
#include "platform/PulseAudioDevices.h"
#include "shell/Diagnostics.h"

#include <gtest/gtest.h>

using namespace PulseTestServer;

namespace {

using S = AudioDeviceService;

std::optional<AudioInputDevice> inputNamed(const QString& uid)
{
    for (const AudioInputDevice& d : AudioDevices::inputs()) {
        if (d.uid == uid)
            return d;
    }
    return std::nullopt;
}

} // namespace

TEST(PulseAudioDevices, TransportKindFromDeviceProperties)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> properties;
        quint32 expected;
    };
    const Case cases[] = {
        { { { "device.bus", "bluetooth" }, { "device.form_factor", "headset" } }, S::transportBluetooth },
        { { { "device.api", "bluez5" } }, S::transportBluetooth },
        { { { "device.bus", "usb" }, { "device.class", "sound" } }, S::transportUSB },
        { { { "device.bus", "pci" }, { "device.class", "sound" } }, S::transportBuiltIn },
        { { { "device.form_factor", "internal" } }, S::transportBuiltIn },
        { { { "device.class", "filter" } }, S::transportVirtual },
        { { { "device.class", "abstract" } }, S::transportVirtual },
        { { { "node.virtual", "true" } }, S::transportVirtual },
        { { { "device.bus", "firewire" } }, S::transportFireWire },
        { { { "device.class", "sound" } }, 0 },
        { {}, 0 },
    };
    for (const Case& c : cases) {
        pa_proplist* p = pa_proplist_new();
        for (const auto& [key, value] : c.properties)
            pa_proplist_sets(p, key, value);
        EXPECT_EQ(PulseAudioDevices::transportFor(p), c.expected) << (c.properties.empty() ? "" : c.properties[0].second);
        pa_proplist_free(p);
    }
}

TEST(PulseAudioDevices, ListsTheVirtualMicrophoneButNoMonitors)
{
    REQUIRE_PULSE_SERVER();
    const auto inputs = AudioDevices::inputs();
    const auto mic = inputNamed("vocelle_mic");
    ASSERT_TRUE(mic);
    EXPECT_EQ(mic->name, "Vocelle-Virtual-Microphone");
    for (const AudioInputDevice& d : inputs)
        EXPECT_FALSE(d.uid.endsWith(".monitor")) << d.uid.toStdString();
    EXPECT_EQ(AudioDevices::deviceID("vocelle_mic"), mic->deviceID);
    EXPECT_EQ(AudioDevices::name(mic->deviceID), "Vocelle-Virtual-Microphone");
    EXPECT_TRUE(AudioDevices::isVirtual(mic->deviceID));
    EXPECT_FALSE(AudioDevices::isBluetooth(mic->deviceID));
    EXPECT_EQ(AudioDevices::defaultInputName(), QString("Vocelle-Virtual-Microphone"));
    const auto def = AudioDevices::defaultInputCandidate();
    ASSERT_TRUE(def);
    EXPECT_EQ(def->uid, "vocelle_mic");
    EXPECT_TRUE(def->isVirtual);
    EXPECT_EQ(AudioDevices::name(999999), "id999999");
}

// With no microphone the server's default source is the speakers' monitor:
// no default input, wherever it is shown.
TEST(PulseAudioDevices, AMonitorIsNoDefaultInput)
{
    REQUIRE_PULSE_SERVER();
    pactl({ "set-default-source", "vocelle_null.monitor" });
    const auto name = AudioDevices::defaultInputName();
    const auto candidate = AudioDevices::defaultInputCandidate();
    const QStringList report = Diagnostics::report(Diagnostics::Snapshot {}).split('\n');
    pactl({ "set-default-source", "vocelle_mic" });
    EXPECT_FALSE(name) << name->toStdString();
    EXPECT_FALSE(candidate);
    EXPECT_TRUE(report.contains("System default input: none")) << report.join('\n').toStdString();
    EXPECT_EQ(AudioDevices::defaultInputName(), QString("Vocelle-Virtual-Microphone"));
}

TEST(PulseAudioDevices, KindsDecideTheFallbackForABluetoothDefault)
{
    REQUIRE_PULSE_SERVER();
    const QString usb = loadModule({ "module-remap-source", "source_name=test_usb", "master=vocelle_null.monitor",
                                     "source_properties='device.description=Test-USB device.bus=usb device.class=sound'" });
    const QString bt = loadModule({ "module-remap-source", "source_name=test_bt", "master=vocelle_null.monitor",
                                    "source_properties='device.description=Test-Headset device.bus=bluetooth'" });
    ASSERT_FALSE(usb.isEmpty());
    ASSERT_FALSE(bt.isEmpty());
    pactl({ "set-default-source", "test_bt" });

    const auto btID = AudioDevices::deviceID("test_bt");
    const auto usbID = AudioDevices::deviceID("test_usb");
    ASSERT_TRUE(btID && usbID);
    EXPECT_TRUE(AudioDevices::isBluetooth(*btID));
    EXPECT_TRUE(AudioDevices::isEffectivelyBluetooth(*btID));
    EXPECT_EQ(AudioDevices::transportType(*usbID), S::transportUSB);
    const auto chosen = MicRouter::resolve("", "", AudioDevices::candidates(), AudioDevices::defaultInputCandidate());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->uid, "test_usb");

    pactl({ "set-default-source", "vocelle_mic" });
    unloadModule(bt);
    unloadModule(usb);
}

TEST(PulseAudioDevices, FollowsInputsComingAndGoing)
{
    REQUIRE_PULSE_SERVER();
    int changes = 0;
    const auto handle = AudioDevices::addDefaultInputListener([&] { ++changes; });
    ASSERT_TRUE(handle);

    const QString module = loadModule({ "module-remap-source", "source_name=test_extra", "master=vocelle_null.monitor",
                                        "source_properties=device.description=Extra-Microphone" });
    ASSERT_FALSE(module.isEmpty());
    const auto extra = inputNamed("test_extra");
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->name, "Extra-Microphone");

    pactl({ "set-default-source", "test_extra" });
    EXPECT_TRUE(waitFor([&] { return changes == 1; }));
    EXPECT_EQ(AudioDevices::defaultInputName(), QString("Extra-Microphone"));

    // Removing the default input moves the default elsewhere.
    unloadModule(module);
    EXPECT_TRUE(waitFor([&] { return changes == 2; }));
    EXPECT_FALSE(inputNamed("test_extra"));
    EXPECT_NE(AudioDevices::defaultInputName(), QString("Extra-Microphone"));

    AudioDevices::removeDefaultInputListener(*handle);
    pactl({ "set-default-source", "vocelle_mic" });
    pump(300);
    EXPECT_EQ(changes, 2);
}
