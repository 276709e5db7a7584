#include "platform/PulseAudioCapture.h"

#include "platform/PulseAudioEngine.h"

PulseAudioCapture::PulseAudioCapture(PulseConnection& control, PulseConnection& capture)
    : m_control(control)
    , m_capture(capture)
{
}

std::unique_ptr<AudioEngine> PulseAudioCapture::makeEngine()
{
    return std::make_unique<PulseAudioEngine>(m_control, m_capture);
}
