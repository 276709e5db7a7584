#pragma once

#include "platform/AudioDeviceService.h"

#include <map>

// Devices held in memory. Every field is the test's to set.
class FakeAudioDevices : public AudioDeviceService {
public:
    struct Output {
        QString uid;
        std::optional<float> volume;
        std::optional<bool> settable = true;
        bool writeFails = false;
    };

    std::optional<std::vector<Device>> list = std::vector<Device> {};
    std::optional<quint32> defaultIn = 0;
    bool pinningAllowed = true;
    // When false, setDefaultInput succeeds but the default never changes.
    bool defaultFollows = true;
    std::vector<quint32> defaultSets;
    std::vector<std::pair<quint32, double>> rateSets;
    std::map<quint32, Output> outputs;
    std::optional<quint32> defaultOut = 0;
    std::vector<std::pair<quint32, float>> volumeSets;
    float maxVolume = 1.0f;
    bool listenerFails = false;
    std::map<quint64, std::function<void()>> listeners;

    // An input device with one input stream of `channels` channels.
    static Device input(quint32 id, const QString& name, const QString& uid, quint32 transport = 0,
                        quint32 channels = 1, double rate = 48000)
    {
        Device d;
        d.id = id;
        d.name = name;
        d.uid = uid;
        d.inputChannels = std::vector<quint32> { channels };
        d.transport = transport;
        d.subDevices = std::vector<quint32> {};
        d.nominalRate = rate;
        d.rateRanges = std::vector<std::pair<double, double>> { { 8000, rate } };
        return d;
    }

    Device* find(quint32 id)
    {
        if (!list)
            return nullptr;
        for (Device& d : *list) {
            if (d.id == id)
                return &d;
        }
        return nullptr;
    }

    void fireDefaultChanged()
    {
        const auto copy = listeners;
        for (const auto& [handle, handler] : copy)
            handler();
    }

    std::optional<std::vector<Device>> devices() override { return list; }
    std::optional<Device> device(quint32 id) override
    {
        if (Device* d = find(id))
            return *d;
        return std::nullopt;
    }
    std::optional<quint32> defaultInput() override { return defaultIn; }
    bool canSetDefaultInput() override { return pinningAllowed; }
    bool setDefaultInput(quint32 id) override
    {
        defaultSets.push_back(id);
        if (defaultFollows)
            defaultIn = id;
        return true;
    }
    bool setNominalSampleRate(quint32 id, double rate) override
    {
        rateSets.emplace_back(id, rate);
        if (Device* d = find(id))
            d->nominalRate = rate;
        return true;
    }

    std::optional<quint32> defaultOutput() override { return defaultOut; }
    std::optional<QString> outputUID(quint32 id) override
    {
        const auto it = outputs.find(id);
        return it == outputs.end() ? std::nullopt : std::optional<QString>(it->second.uid);
    }
    std::optional<quint32> outputForUID(const QString& uid) override
    {
        for (const auto& [id, o] : outputs) {
            if (o.uid == uid)
                return id;
        }
        return std::nullopt;
    }
    std::optional<float> outputVolume(quint32 id) override
    {
        const auto it = outputs.find(id);
        return it == outputs.end() ? std::nullopt : it->second.volume;
    }
    std::optional<bool> outputVolumeSettable(quint32 id) override
    {
        const auto it = outputs.find(id);
        return it == outputs.end() ? std::nullopt : it->second.settable;
    }
    float maxOutputVolume() const override { return maxVolume; }
    bool setOutputVolume(quint32 id, float volume) override
    {
        const auto it = outputs.find(id);
        if (it == outputs.end() || it->second.writeFails)
            return false;
        volumeSets.emplace_back(id, volume);
        it->second.volume = volume;
        return true;
    }

    std::optional<quint64> addDefaultInputListener(std::function<void()> handler) override
    {
        if (listenerFails)
            return std::nullopt;
        const quint64 handle = m_next++;
        listeners.emplace(handle, std::move(handler));
        return handle;
    }
    void removeDefaultInputListener(quint64 handle) override { listeners.erase(handle); }

private:
    quint64 m_next = 1;
};
