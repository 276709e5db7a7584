#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>

#include "storage/SerialQueue.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The one thread of a speech engine: jobs run there one at a time, in the
// order they were submitted, and their results come back to the caller's
// thread through run(). The destructor runs what is queued, then joins.
class EngineWorker {
public:
    EngineWorker();
    ~EngineWorker();
    EngineWorker(const EngineWorker&) = delete;
    EngineWorker& operator=(const EngineWorker&) = delete;

    void post(std::function<void()> job);

    // Runs what is queued, then ends the thread; idempotent. Jobs posted
    // afterwards never run.
    void stop();

    template <typename T>
    QCoro::Task<T> run(std::function<T()> job)
    {
        const QFuture<T> future
            = postForResult<T>([this](std::function<void()> run) { post(std::move(run)); }, std::move(job));
        T value {};
        value = co_await future; // assigned, not initialized: see GgmlEngine::run
        co_return value;
    }

private:
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
    std::once_flag m_stopped;
};
