#pragma once

#include "fakes/FakeAppAudioMuting.h"
#include "fakes/FakeAudioCapture.h"
#include "fakes/FakeAudioDevices.h"
#include "platform/AudioPlatform.h"

// Puts fake audio services in place for its lifetime. New engines capture
// from the fake default input unless bound.
struct FakeAudioPlatform {
    FakeAudioDevices devices;
    FakeAudioCapture capture;
    FakeAppAudioMuting muting;

    FakeAudioPlatform()
    {
        capture.configure = [this](FakeAudioEngine& engine) {
            engine.defaultDevice = [this] { return devices.defaultIn.value_or(0); };
        };
        AudioPlatform::setDevices(&devices);
        AudioPlatform::setCapture(&capture);
        AudioPlatform::setMuting(&muting);
    }
    ~FakeAudioPlatform()
    {
        AudioPlatform::setDevices(nullptr);
        AudioPlatform::setCapture(nullptr);
        AudioPlatform::setMuting(nullptr);
    }
    FakeAudioPlatform(const FakeAudioPlatform&) = delete;
    FakeAudioPlatform& operator=(const FakeAudioPlatform&) = delete;
};
