#pragma once

#include "platform/AudioDeviceService.h"

#include <QObject>

#include <pulse/pulseaudio.h>

#include <map>
#include <mutex>

class PulseConnection;

// Devices on a PulseAudio (or PipeWire) server. Inputs are the sources that
// are not monitors: uid = the source's name, name = its description, id =
// its index + 1. Outputs are sinks, numbered the same way. The default
// input is never switched and nominal rates are the server's own.
class PulseAudioDevices : public AudioDeviceService {
public:
    explicit PulseAudioDevices(PulseConnection& connection);
    ~PulseAudioDevices() override;

    std::optional<std::vector<Device>> devices() override;
    std::optional<Device> device(quint32 id) override;
    std::optional<quint32> defaultInput() override;
    bool canSetDefaultInput() override { return false; }
    bool setDefaultInput(quint32) override { return false; }
    bool setNominalSampleRate(quint32, double) override { return false; }

    std::optional<quint32> defaultOutput() override;
    std::optional<QString> outputUID(quint32 id) override;
    std::optional<quint32> outputForUID(const QString& uid) override;
    std::optional<float> outputVolume(quint32 id) override;
    std::optional<bool> outputVolumeSettable(quint32 id) override;
    bool setOutputVolume(quint32 id, float volume) override;
    float maxOutputVolume() const override;

    std::optional<quint64> addDefaultInputListener(std::function<void()> handler) override;
    void removeDefaultInputListener(quint64 handle) override;

    // Transport kind from a device's properties (device.bus, device.api,
    // device.class, device.form_factor); 0 when none applies.
    static quint32 transportFor(const pa_proplist* properties);

private:
    struct DefaultSource {
        QByteArray name;
        quint32 index = PA_INVALID_INDEX;
        bool operator==(const DefaultSource&) const = default;
    };
    struct Written {
        pa_cvolume written;
        pa_cvolume base;
    };

    struct Sink {
        QByteArray name;
        pa_cvolume volume;
    };
    std::optional<Sink> sink(quint32 id);
    std::optional<QByteArray> defaultName(bool input);
    void onEvent(pa_context* c, pa_subscription_event_type_t type);
    void notifyListeners();

    PulseConnection& m_pulse;
    QObject m_mainThread;
    std::mutex m_mutex;
    std::map<quint64, std::function<void()>> m_listeners;
    quint64 m_nextListener = 1;
    int m_subscriber = 0;
    // Loop lock.
    std::optional<DefaultSource> m_lastDefault;
    // Volumes this process wrote, so writing back the value it replaced
    // restores the exact channel volumes.
    std::map<quint32, Written> m_written;
};
