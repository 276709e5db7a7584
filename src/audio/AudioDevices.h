#pragma once

#include "audio/AudioInputDevice.h"
#include "audio/MicCandidate.h"

#include <functional>
#include <optional>
#include <vector>

// Questions about the audio devices, asked afresh every time. Device id 0
// means "no device": every per-device question answers false, 0, an empty
// list or "none" for it without asking.
namespace AudioDevices {

// Every device with input channels and a readable name, in system order.
std::vector<AudioInputDevice> inputs();
std::optional<quint32> deviceID(const QString& uid);
// "none" for 0; "id" + the number when the name cannot be read.
QString name(quint32 id);
std::optional<QString> defaultInputName();

quint32 transportType(quint32 id);
bool isBluetooth(quint32 id);
bool isBuiltIn(quint32 id);
bool isContinuityCapture(quint32 id);
bool isVirtual(quint32 id); // virtual or aggregate
// The input-bearing members of an aggregate device.
std::vector<quint32> subDevices(quint32 id);
bool isEffectivelyBluetooth(quint32 id);

std::vector<MicCandidate> candidates();
// The system default input; none when it is not one of the inputs.
std::optional<MicCandidate> defaultInputCandidate();

std::optional<float> outputVolume(quint32 id);
// Clamps to 0…the highest volume the system takes (1, or more where it
// amplifies); false when the volume cannot be set.
bool setOutputVolume(quint32 id, float volume);

// `handler` runs on the main thread after every change of the default
// input; returns the handle removeDefaultInputListener takes.
std::optional<quint64> addDefaultInputListener(std::function<void()> handler);
void removeDefaultInputListener(quint64 handle);

// The nominal rate to switch a device to: 48000 or 44100 when offered,
// else the highest; 0 when unknown.
double bestSampleRate(quint32 id);

} // namespace AudioDevices
