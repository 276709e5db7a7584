#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

constexpr quint32 fourCharCode(const char (&s)[5])
{
    return (quint32(quint8(s[0])) << 24) | (quint32(quint8(s[1])) << 16) | (quint32(quint8(s[2])) << 8)
        | quint32(quint8(s[3]));
}

// The audio system's devices: input devices with their properties, the
// default input, output volumes and a listener for default-input changes.
// Device ids are never 0; 0 means "no device". Input and output ids are
// separate ranges: an output id is only meaningful to the output calls.
// A value that cannot be read comes back as nullopt.
class AudioDeviceService {
public:
    struct Device {
        quint32 id = 0;
        std::optional<QString> name;
        std::optional<QString> uid;
        // Channel count of each input stream of the device.
        std::optional<std::vector<quint32>> inputChannels;
        // Four-character transport code (see AudioDevices).
        std::optional<quint32> transport;
        // Input-bearing members of an aggregate device.
        std::optional<std::vector<quint32>> subDevices;
        std::optional<double> nominalRate;
        // Available nominal rates as (minimum, maximum) ranges.
        std::optional<std::vector<std::pair<double, double>>> rateRanges;
    };

    // Transport codes.
    static constexpr quint32 transportBluetooth = fourCharCode("blue");
    static constexpr quint32 transportBluetoothLE = fourCharCode("blea");
    static constexpr quint32 transportBuiltIn = fourCharCode("bltn");
    static constexpr quint32 transportContinuityWired = fourCharCode("ccwd");
    static constexpr quint32 transportContinuityWireless = fourCharCode("ccwl");
    static constexpr quint32 transportVirtual = fourCharCode("virt");
    static constexpr quint32 transportAggregate = fourCharCode("grup");
    static constexpr quint32 transportUSB = fourCharCode("usb ");
    static constexpr quint32 transportFireWire = fourCharCode("1394");

    virtual ~AudioDeviceService() = default;

    // Every input device, in the system's order.
    virtual std::optional<std::vector<Device>> devices() = 0;
    // One input device by id.
    virtual std::optional<Device> device(quint32 id) = 0;

    // The system default input (0: none).
    virtual std::optional<quint32> defaultInput() = 0;
    // Whether this system lets the application switch the default input.
    virtual bool canSetDefaultInput() = 0;
    virtual bool setDefaultInput(quint32 id) = 0;
    virtual bool setNominalSampleRate(quint32 id, double rate) = 0;

    // The default output device (0: none).
    virtual std::optional<quint32> defaultOutput() = 0;
    virtual std::optional<QString> outputUID(quint32 id) = 0;
    virtual std::optional<quint32> outputForUID(const QString& uid) = 0;
    // Main output volume: 1 is the device's full volume; a system that
    // amplifies beyond it reports more (up to maxOutputVolume()).
    virtual std::optional<float> outputVolume(quint32 id) = 0;
    virtual std::optional<bool> outputVolumeSettable(quint32 id) = 0;
    virtual bool setOutputVolume(quint32 id, float volume) = 0;
    // The highest volume this system takes.
    virtual float maxOutputVolume() const { return 1.0f; }

    // Calls `handler` on the main thread whenever the default input changes.
    // Returns the listener's handle, nullopt when it could not be registered.
    virtual std::optional<quint64> addDefaultInputListener(std::function<void()> handler) = 0;
    virtual void removeDefaultInputListener(quint64 handle) = 0;
};
