#pragma once

#include <QByteArray>
#include <QString>

#include <pulse/pulseaudio.h>

#include <functional>
#include <map>

// One connection to the PulseAudio server (PipeWire serves the same
// protocol): a threaded main loop and a context, connected on first use and
// again after the server went away. Everything that touches the context runs
// with the loop locked; callbacks run on the loop's thread with it locked.
class PulseConnection {
public:
    // `subscribe`: deliver server events to subscribers.
    PulseConnection(QByteArray clientName, bool subscribe);
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Queries, volumes, subscriptions and muting.
    static PulseConnection& control();
    // Record streams only, so capture never waits behind a query.
    static PulseConnection& capture();

    class Lock {
    public:
        explicit Lock(PulseConnection& connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        PulseConnection& m_connection;
    };

    // With the lock held, off the loop thread: the ready context, connecting
    // when needed; nullptr when the server cannot be reached.
    pa_context* context(QString* error = nullptr);
    // With the lock held, off the loop thread: waits for `op` to finish and
    // releases it. False when there was no operation or it was cancelled.
    bool wait(pa_operation* op);
    // Waits until `done` holds or the context failed. Lock held.
    void waitUntil(const std::function<bool()>& done);
    // Wakes a waiting caller; from callbacks.
    void signal();
    bool inLoopThread() const;

    // Subscription events of the connected context, on the loop thread.
    using Subscriber = std::function<void(pa_context*, pa_subscription_event_type_t, uint32_t)>;
    int addSubscriber(Subscriber subscriber);
    void removeSubscriber(int id);

private:
    void ensureLoop();
    void dropContext();
    // One wait on the loop's condition, with the lock held exactly once
    // while waiting however deeply this thread holds it.
    void waitOnce();
    static void onState(pa_context* c, void* self);
    static void onEvent(pa_context* c, pa_subscription_event_type_t t, uint32_t index, void* self);

    QByteArray m_name;
    pa_threaded_mainloop* m_loop = nullptr;
    int m_depth = 0; // how often the locking thread holds the lock
    pa_context* m_context = nullptr;
    bool m_subscribe = false;
    std::map<int, Subscriber> m_subscribers;
    int m_nextSubscriber = 1;
};
