#pragma once

#include <QFuture>
#include <QPromise>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Hands the job to `post` (a worker's) and its result back through a future.
template <typename T, typename Post>
QFuture<T> postForResult(Post&& post, std::function<T()> job)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    post([promise, job = std::move(job)] {
        promise->addResult(job());
        promise->finish();
    });
    return future;
}

// One worker thread that runs the jobs given to it one at a time, in the
// order they were given. The thread starts with the first job; destroying
// the queue runs every job still waiting before the thread ends, so nothing
// given to it is dropped.
class SerialQueue {
public:
    SerialQueue() = default;
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void post(std::function<void()> job);

    // Runs the job on the worker; its result comes back through the future.
    template <typename T>
    QFuture<T> submit(std::function<T()> job)
    {
        return postForResult<T>([this](std::function<void()> run) { post(std::move(run)); }, std::move(job));
    }

    // Returns once every job posted before has finished. Called on the
    // worker thread itself it returns at once (it cannot wait for itself).
    void wait();

    // True on the worker thread, while it runs a job.
    bool onWorker() const;

private:
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;   // a job arrived, or the queue is closing
    std::condition_variable idle_;   // a job finished
    std::deque<std::function<void()>> jobs_;
    unsigned long long posted_ = 0;
    unsigned long long finished_ = 0;
    bool closing_ = false;
    std::thread thread_;
};
