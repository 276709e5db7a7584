#include "audio/SystemAudioClock.h"

#include <QDateTime>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// 2001-01-01T00:00:00Z in Unix epoch milliseconds.
constexpr qint64 kReferenceEpochMs = 978307200000;

class TimerWork : public AudioClock::Work {
public:
    explicit TimerWork(QTimer* timer)
        : m_timer(timer)
    {
    }
    void cancel() override
    {
        if (m_timer) {
            m_timer->stop();
            m_timer->deleteLater();
        }
    }

private:
    QPointer<QTimer> m_timer;
};

} // namespace

SystemAudioClock::SystemAudioClock(QObject* parent)
    : QObject(parent)
{
}

double SystemAudioClock::now() const
{
    return double(QDateTime::currentMSecsSinceEpoch() - kReferenceEpochMs) / 1000.0;
}

void SystemAudioClock::sleep(double seconds)
{
    if (seconds > 0)
        QThread::usleep((unsigned long)std::llround(seconds * 1e6));
}

std::shared_ptr<AudioClock::Work> SystemAudioClock::after(double seconds, std::function<void()> work)
{
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [timer, work = std::move(work)] {
        timer->deleteLater();
        work();
    });
    timer->start(int(std::max(0.0, std::ceil(seconds * 1000.0))));
    return std::make_shared<TimerWork>(timer);
}
