#pragma once

#include "platform/AudioEngine.h"

#include <memory>

// Makes capture engines.
class AudioCaptureService {
public:
    virtual ~AudioCaptureService() = default;
    virtual std::unique_ptr<AudioEngine> makeEngine() = 0;
};
