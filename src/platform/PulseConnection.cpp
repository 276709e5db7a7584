#include "platform/PulseConnection.h"

#include <mutex>

namespace {
std::mutex g_loopCreation;
}

PulseConnection::PulseConnection(QByteArray clientName, bool subscribe)
    : m_name(std::move(clientName))
    , m_subscribe(subscribe)
{
}

PulseConnection::~PulseConnection()
{
    if (!m_loop)
        return;
    pa_threaded_mainloop_lock(m_loop);
    dropContext();
    pa_threaded_mainloop_unlock(m_loop);
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

PulseConnection& PulseConnection::control()
{
    static PulseConnection connection("Vocelle", true);
    return connection;
}

PulseConnection& PulseConnection::capture()
{
    static PulseConnection connection("Vocelle", false);
    return connection;
}

void PulseConnection::dropContext()
{
    if (!m_context)
        return;
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
}

void PulseConnection::ensureLoop()
{
    std::lock_guard guard(g_loopCreation);
    if (m_loop)
        return;
    m_loop = pa_threaded_mainloop_new();
    pa_threaded_mainloop_start(m_loop);
}

PulseConnection::Lock::Lock(PulseConnection& connection)
    : m_connection(connection)
{
    connection.ensureLoop();
    pa_threaded_mainloop_lock(connection.m_loop);
    ++connection.m_depth;
}

PulseConnection::Lock::~Lock()
{
    --m_connection.m_depth;
    pa_threaded_mainloop_unlock(m_connection.m_loop);
}

void PulseConnection::waitOnce()
{
    const int extra = m_depth - 1;
    for (int i = 0; i < extra; ++i)
        pa_threaded_mainloop_unlock(m_loop);
    const int depth = m_depth;
    m_depth = 1;
    pa_threaded_mainloop_wait(m_loop);
    m_depth = depth;
    for (int i = 0; i < extra; ++i)
        pa_threaded_mainloop_lock(m_loop);
}

bool PulseConnection::inLoopThread() const
{
    return m_loop && pa_threaded_mainloop_in_thread(m_loop);
}

void PulseConnection::signal()
{
    pa_threaded_mainloop_signal(m_loop, 0);
}

void PulseConnection::onState(pa_context*, void* self)
{
    static_cast<PulseConnection*>(self)->signal();
}

void PulseConnection::onEvent(pa_context* c, pa_subscription_event_type_t t, uint32_t index, void* self)
{
    auto* me = static_cast<PulseConnection*>(self);
    // Copy: a subscriber may remove itself.
    const auto subscribers = me->m_subscribers;
    for (const auto& [id, subscriber] : subscribers)
        subscriber(c, t, index);
}

pa_context* PulseConnection::context(QString* error)
{
    if (inLoopThread()) {
        if (error)
            *error = QStringLiteral("called on the audio thread");
        return nullptr;
    }
    if (m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY)
        return m_context;
    dropContext();
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, m_name.constData());
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "vocelle");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, "audio-input-microphone");
    m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop), m_name.constData(), props);
    pa_proplist_free(props);
    if (!m_context) {
        if (error)
            *error = QStringLiteral("could not create an audio server context");
        return nullptr;
    }
    pa_context_set_state_callback(m_context, &PulseConnection::onState, this);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        if (error)
            *error = QString::fromUtf8(pa_strerror(pa_context_errno(m_context)));
        pa_context_unref(m_context);
        m_context = nullptr;
        return nullptr;
    }
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(m_context);
        if (state == PA_CONTEXT_READY)
            break;
        if (!PA_CONTEXT_IS_GOOD(state)) {
            if (error)
                *error = QString::fromUtf8(pa_strerror(pa_context_errno(m_context)));
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_unref(m_context);
            m_context = nullptr;
            return nullptr;
        }
        waitOnce();
    }
    if (m_subscribe) {
        pa_context_set_subscribe_callback(m_context, &PulseConnection::onEvent, this);
        const auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER
                                                 | PA_SUBSCRIPTION_MASK_SINK_INPUT);
        if (pa_operation* op = pa_context_subscribe(m_context, mask, nullptr, nullptr))
            pa_operation_unref(op);
    }
    return m_context;
}

bool PulseConnection::wait(pa_operation* op)
{
    if (!op)
        return false;
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
        if (!m_context || !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context))) {
            pa_operation_cancel(op);
            break;
        }
        waitOnce();
    }
    const bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
    pa_operation_unref(op);
    return done;
}

void PulseConnection::waitUntil(const std::function<bool()>& done)
{
    while (!done()) {
        if (!m_context || !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)))
            return;
        waitOnce();
    }
}

int PulseConnection::addSubscriber(Subscriber subscriber)
{
    Lock lock(*this);
    const int id = m_nextSubscriber++;
    m_subscribers.emplace(id, std::move(subscriber));
    return id;
}

void PulseConnection::removeSubscriber(int id)
{
    Lock lock(*this);
    m_subscribers.erase(id);
}
