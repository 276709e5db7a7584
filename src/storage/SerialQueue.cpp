#include "storage/SerialQueue.h"

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void SerialQueue::post(std::function<void()> job)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        ++posted_;
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void SerialQueue::wait()
{
    std::unique_lock lock(mutex_);
    if (thread_.joinable() && std::this_thread::get_id() == thread_.get_id())
        return;
    const unsigned long long target = posted_;
    idle_.wait(lock, [&] { return finished_ >= target; });
}

bool SerialQueue::onWorker() const
{
    std::lock_guard lock(mutex_);
    return thread_.joinable() && std::this_thread::get_id() == thread_.get_id();
}

void SerialQueue::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return closing_ || !jobs_.empty(); });
        if (jobs_.empty())
            return; // closing, and nothing left to do
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        job = nullptr; // what it holds goes before it counts as done
        lock.lock();
        ++finished_;
        idle_.notify_all();
    }
}
