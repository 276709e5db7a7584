#pragma once

#include "platform/AudioCaptureService.h"

class PulseConnection;

// Capture engines on PulseAudio.
class PulseAudioCapture : public AudioCaptureService {
public:
    PulseAudioCapture(PulseConnection& control, PulseConnection& capture);
    std::unique_ptr<AudioEngine> makeEngine() override;

private:
    PulseConnection& m_control;
    PulseConnection& m_capture;
};
