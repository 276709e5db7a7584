#include "audio/MicRouter.h"

#include <gtest/gtest.h>

namespace {

MicCandidate mic(quint32 id, const QString& name, const QString& uid, bool bt = false, bool builtIn = false,
                 bool continuity = false, bool virt = false)
{
    return MicCandidate { id, uid, name, bt, builtIn, continuity, virt };
}

const MicCandidate headset = mic(1, "Headset", "bt-1", true);
const MicCandidate builtIn = mic(2, "Built-in Microphone", "builtin", false, true);
const MicCandidate usb = mic(3, "USB Mic", "usb-1");
const MicCandidate aggregate = mic(4, "Aggregate", "agg", false, false, false, true);
const MicCandidate camera = mic(5, "Phone Camera", "cc", false, false, true);

struct Case {
    const char* what;
    QString uid;
    QString name;
    std::vector<MicCandidate> inputs;
    std::optional<MicCandidate> systemDefault;
    std::optional<quint32> expected;
};

} // namespace

TEST(MicRouter, ResolvesStoredChoiceThenBluetoothFallback)
{
    const MicCandidate usbRenamed = mic(6, "USB Mic", "usb-2");
    const Case cases[] = {
        { "stored Bluetooth headset wins over the fallback", "bt-1", "Headset", { headset, builtIn, usb }, headset, 1 },
        { "device back under a new uid is found by name", "usb-1", "USB Mic", { headset, usbRenamed }, builtIn, 6 },
        { "name is ignored without a uid", "", "USB Mic", { usb, builtIn }, builtIn, std::nullopt },
        { "nothing stored, built-in default is followed", "", "", { builtIn, usb }, builtIn, std::nullopt },
        { "Bluetooth default replaced by USB", "", "", { headset, builtIn, usb }, headset, 3 },
        { "Bluetooth default replaced by built-in", "", "", { headset, builtIn }, headset, 2 },
        { "aggregate and camera never chosen", "", "", { headset, aggregate, camera }, headset, std::nullopt },
        { "no default at all", "", "", { builtIn }, std::nullopt, std::nullopt },
        { "first of two equal names", "gone", "USB Mic", { headset, usb, usbRenamed }, builtIn, 3 },
        { "uid not present and name absent: fallback rule", "gone", "", { headset, builtIn }, headset, 2 },
        { "case matters", "USB-1", "", { usb }, builtIn, std::nullopt },
    };
    for (const Case& c : cases) {
        const auto got = MicRouter::resolve(c.uid, c.name, c.inputs, c.systemDefault);
        EXPECT_EQ(got ? std::optional<quint32>(got->id) : std::nullopt, c.expected) << c.what;
    }
}

TEST(MicRouter, ComparesCanonicalEquivalents)
{
    // "é" precomposed against "e" + combining acute.
    const MicCandidate composed = mic(7, QString::fromUtf8("Caf\u00e9 Mic"), "x");
    const auto got = MicRouter::resolve("gone", QString::fromUtf8("Cafe\u0301 Mic"), { composed }, std::nullopt);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->id, 7u);
}
