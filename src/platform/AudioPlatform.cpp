#include "platform/AudioPlatform.h"

#include "platform/PulseAudioCapture.h"
#include "platform/PulseAudioDevices.h"
#include "platform/PulseAudioMuting.h"
#include "platform/PulseConnection.h"

#include <atomic>

namespace AudioPlatform {

namespace {
std::atomic<AudioDeviceService*> g_devices { nullptr };
std::atomic<AudioCaptureService*> g_capture { nullptr };
std::atomic<AppAudioMuting*> g_muting { nullptr };
} // namespace

AudioDeviceService& devices()
{
    if (AudioDeviceService* s = g_devices.load())
        return *s;
    static PulseAudioDevices pulse(PulseConnection::control());
    return pulse;
}

AudioCaptureService& capture()
{
    if (AudioCaptureService* s = g_capture.load())
        return *s;
    static PulseAudioCapture pulse(PulseConnection::control(), PulseConnection::capture());
    return pulse;
}

AppAudioMuting& muting()
{
    if (AppAudioMuting* s = g_muting.load())
        return *s;
    static PulseAudioMuting pulse(PulseConnection::control());
    return pulse;
}

void setDevices(AudioDeviceService* service)
{
    g_devices = service;
}

void setCapture(AudioCaptureService* service)
{
    g_capture = service;
}

void setMuting(AppAudioMuting* service)
{
    g_muting = service;
}

} // namespace AudioPlatform
