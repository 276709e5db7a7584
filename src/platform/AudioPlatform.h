#pragma once

class AudioDeviceService;
class AudioCaptureService;
class AppAudioMuting;

// The audio services in use: PulseAudio unless a test put its own in place.
namespace AudioPlatform {

AudioDeviceService& devices();
AudioCaptureService& capture();
AppAudioMuting& muting();

// nullptr puts the PulseAudio service back.
void setDevices(AudioDeviceService* service);
void setCapture(AudioCaptureService* service);
void setMuting(AppAudioMuting* service);

} // namespace AudioPlatform
