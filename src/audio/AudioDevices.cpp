#include "audio/AudioDevices.h"

#include "audio/QuietUndo.h"
#include "platform/AudioDeviceService.h"
#include "platform/AudioPlatform.h"

#include <algorithm>
#include <cmath>

namespace AudioDevices {

namespace {

using Service = AudioDeviceService;

AudioDeviceService& service()
{
    return AudioPlatform::devices();
}

bool hasInputChannels(const Service::Device& d)
{
    if (!d.inputChannels || d.inputChannels->empty())
        return false;
    return std::any_of(d.inputChannels->begin(), d.inputChannels->end(), [](quint32 n) { return n > 0; });
}

bool bluetoothCode(quint32 t)
{
    return t == Service::transportBluetooth || t == Service::transportBluetoothLE;
}

MicCandidate candidate(quint32 id, const QString& uid, const QString& name)
{
    MicCandidate c;
    c.id = id;
    c.uid = uid;
    c.name = name;
    c.isBluetooth = isEffectivelyBluetooth(id);
    c.isBuiltIn = isBuiltIn(id);
    c.isContinuityCapture = isContinuityCapture(id);
    c.isVirtual = isVirtual(id);
    return c;
}

// The default input, when it is one of the inputs: with no microphone the
// system's default may be what the speakers play, which is no input here.
std::optional<quint32> defaultInputID()
{
    const auto id = service().defaultInput();
    if (!id || *id == 0)
        return std::nullopt;
    const auto devices = service().devices();
    if (!devices || std::none_of(devices->begin(), devices->end(), [&](const Service::Device& d) { return d.id == *id; }))
        return std::nullopt;
    return id;
}

} // namespace

std::vector<AudioInputDevice> inputs()
{
    std::vector<AudioInputDevice> result;
    const auto devices = service().devices();
    if (!devices)
        return result;
    for (const Service::Device& d : *devices) {
        if (d.id == 0 || !hasInputChannels(d) || !d.name)
            continue;
        result.push_back(AudioInputDevice { d.id, d.uid.value_or(QString()), *d.name });
    }
    return result;
}

std::optional<quint32> deviceID(const QString& uid)
{
    for (const AudioInputDevice& d : inputs()) {
        if (d.uid == uid)
            return d.deviceID;
    }
    return std::nullopt;
}

QString name(quint32 id)
{
    if (id == 0)
        return QStringLiteral("none");
    const auto d = service().device(id);
    if (d && d->name)
        return *d->name;
    return QStringLiteral("id") + QString::number(id);
}

std::optional<QString> defaultInputName()
{
    const auto id = defaultInputID();
    if (!id)
        return std::nullopt;
    const auto d = service().device(*id);
    if (!d || !d->name)
        return std::nullopt;
    return d->name;
}

quint32 transportType(quint32 id)
{
    if (id == 0)
        return 0;
    const auto d = service().device(id);
    return d && d->transport ? *d->transport : 0;
}

bool isBluetooth(quint32 id)
{
    return bluetoothCode(transportType(id));
}

bool isBuiltIn(quint32 id)
{
    return transportType(id) == Service::transportBuiltIn;
}

bool isContinuityCapture(quint32 id)
{
    const quint32 t = transportType(id);
    return t == Service::transportContinuityWired || t == Service::transportContinuityWireless;
}

bool isVirtual(quint32 id)
{
    const quint32 t = transportType(id);
    return t == Service::transportVirtual || t == Service::transportAggregate;
}

std::vector<quint32> subDevices(quint32 id)
{
    if (id == 0)
        return {};
    const auto d = service().device(id);
    if (!d || d->transport != Service::transportAggregate || !d->subDevices)
        return {};
    std::vector<quint32> members;
    for (quint32 member : *d->subDevices) {
        if (member == 0 || member == id)
            continue;
        const auto m = service().device(member);
        if (m && hasInputChannels(*m))
            members.push_back(member);
    }
    return members;
}

bool isEffectivelyBluetooth(quint32 id)
{
    if (id == 0)
        return false;
    const quint32 own = transportType(id);
    if (bluetoothCode(own))
        return true;
    const std::vector<quint32> members = subDevices(id);
    if (std::any_of(members.begin(), members.end(), [](quint32 m) { return isBluetooth(m); }))
        return true;
    if (own == Service::transportAggregate && members.empty()) {
        const auto def = defaultInputID();
        return def && isBluetooth(*def);
    }
    return false;
}

std::vector<MicCandidate> candidates()
{
    std::vector<MicCandidate> result;
    for (const AudioInputDevice& d : inputs())
        result.push_back(candidate(d.deviceID, d.uid, d.name));
    return result;
}

std::optional<MicCandidate> defaultInputCandidate()
{
    const auto id = defaultInputID();
    if (!id)
        return std::nullopt;
    const auto d = service().device(*id);
    return candidate(*id, d && d->uid ? *d->uid : QString(), d && d->name ? *d->name : QString());
}

std::optional<float> outputVolume(quint32 id)
{
    if (id == 0)
        return std::nullopt;
    return service().outputVolume(id);
}

bool setOutputVolume(quint32 id, float volume)
{
    if (id == 0)
        return false;
    const auto settable = service().outputVolumeSettable(id);
    if (!settable || !*settable)
        return false;
    // Above 1 only where the system amplifies (a boosted output is put back
    // as it was).
    const float top = service().maxOutputVolume();
    const float clamped = !(volume > 0) ? 0.0f : (volume > top ? top : volume);
    if (!service().setOutputVolume(id, clamped))
        return false;
    if (QuietUndo::hasDuck()) {
        if (const auto uid = service().outputUID(id))
            QuietUndo::outputVolumeWritten(*uid, clamped, top);
    }
    return true;
}

std::optional<quint64> addDefaultInputListener(std::function<void()> handler)
{
    return service().addDefaultInputListener(std::move(handler));
}

void removeDefaultInputListener(quint64 handle)
{
    service().removeDefaultInputListener(handle);
}

double bestSampleRate(quint32 id)
{
    if (id == 0)
        return 0;
    const auto d = service().device(id);
    if (!d || !d->rateRanges || d->rateRanges->empty())
        return 0;
    double largest = 0;
    bool has48 = false;
    bool has441 = false;
    for (const auto& [low, high] : *d->rateRanges) {
        has48 = has48 || std::abs(high - 48000) < 1;
        has441 = has441 || std::abs(high - 44100) < 1;
        largest = std::max(largest, high);
    }
    if (has48)
        return 48000;
    if (has441)
        return 44100;
    return largest;
}

} // namespace AudioDevices
