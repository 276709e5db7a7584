#pragma once

#include "audio/AudioClock.h"

#include <QObject>

// The real clock: wall time, thread sleeps and single-shot timers.
class SystemAudioClock : public QObject, public AudioClock {
    Q_OBJECT
public:
    explicit SystemAudioClock(QObject* parent = nullptr);
    double now() const override;
    void sleep(double seconds) override;
    std::shared_ptr<Work> after(double seconds, std::function<void()> work) override;
};
