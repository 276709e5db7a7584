#include "platform/PulseAudioMuting.h"

#include "platform/PulseConnection.h"

#include <pulse/ext-stream-restore.h>

#include <QSet>

#include <unistd.h>

namespace {

struct InputList {
    PulseConnection* pulse = nullptr;
    std::vector<PulseAudioMuting::Stream> found;
    std::vector<std::pair<bool, bool>> flags; // muted, has a client
    bool failed = false;
};

struct Success {
    PulseConnection* pulse = nullptr;
    bool ok = false;
};

void onSuccess(pa_context*, int success, void* user)
{
    auto* s = static_cast<Success*>(user);
    s->ok = success != 0;
    s->pulse->signal();
}

struct RestoreEntries {
    PulseConnection* pulse = nullptr;
    QSet<QString> wanted;
    std::vector<pa_ext_stream_restore_info> entries;
    std::vector<QByteArray> names;
    std::vector<QByteArray> devices;
};

} // namespace

PulseAudioMuting::PulseAudioMuting(PulseConnection& connection)
    : m_pulse(connection)
{
}

PulseAudioMuting::~PulseAudioMuting()
{
    if (m_subscriber)
        m_pulse.removeSubscriber(m_subscriber);
}

QString PulseAudioMuting::restoreKey(const pa_proplist* p)
{
    if (!p)
        return {};
    if (const char* id = pa_proplist_gets(p, "module-stream-restore.id"))
        return QString::fromUtf8(id);
    static const std::pair<const char*, const char*> kinds[] = {
        { PA_PROP_MEDIA_ROLE, "sink-input-by-media-role:" },
        { PA_PROP_APPLICATION_ID, "sink-input-by-application-id:" },
        { PA_PROP_APPLICATION_NAME, "sink-input-by-application-name:" },
        { PA_PROP_MEDIA_NAME, "sink-input-by-media-name:" },
    };
    for (const auto& [key, prefix] : kinds) {
        if (const char* v = pa_proplist_gets(p, key))
            return QString::fromUtf8(prefix) + QString::fromUtf8(v);
    }
    return {};
}

PulseAudioMuting::Playing PulseAudioMuting::playing(const pa_sink_input_info* i)
{
    Playing p;
    p.stream.index = i->index;
    if (const char* pid = pa_proplist_gets(i->proplist, PA_PROP_APPLICATION_PROCESS_ID))
        p.stream.pid = QByteArray(pid).toLongLong();
    p.stream.restoreKey = restoreKey(i->proplist);
    p.muted = i->mute != 0;
    p.client = i->client != PA_INVALID_INDEX;
    return p;
}

pa_operation* PulseAudioMuting::consider(pa_context* c, const Playing& p)
{
    // Streams without a client belong to the server's own modules
    // (loopbacks, combined outputs): plumbing, not another application.
    if (m_mutings.empty() || p.muted || !p.client || p.stream.pid == qint64(::getpid()))
        return nullptr;
    for (const auto& [id, muting] : m_mutings) {
        for (const Stream& s : muting.streams) {
            if (s.index == p.stream.index)
                return nullptr;
        }
    }
    // The newest muting takes streams that start while it lasts.
    auto& [id, muting] = *m_mutings.rbegin();
    if (muting.willMute && !muting.willMute(id, p.stream))
        return nullptr;
    muting.streams.push_back(p.stream);
    return pa_context_set_sink_input_mute(
        c, p.stream.index, 1, [](pa_context*, int, void* pulse) { static_cast<PulseConnection*>(pulse)->signal(); },
        &m_pulse);
}

quint32 PulseAudioMuting::muteOthers(WillMute willMute)
{
    PulseConnection::Lock lock(m_pulse);
    pa_context* c = m_pulse.context();
    if (!c)
        return 0;
    if (!m_subscriber) {
        m_subscriber = m_pulse.addSubscriber(
            [this](pa_context* c, pa_subscription_event_type_t type, uint32_t index) { onEvent(c, type, index); });
    }
    const quint32 id = m_next++;
    m_mutings[id] = Muting { std::move(willMute), {} };

    InputList list { &m_pulse };
    const bool listed = m_pulse.wait(pa_context_get_sink_input_info_list(
        c,
        [](pa_context*, const pa_sink_input_info* i, int eol, void* user) {
            auto* list = static_cast<InputList*>(user);
            if (eol < 0)
                list->failed = true;
            if (eol != 0) {
                list->pulse->signal();
                return;
            }
            const auto p = playing(i);
            list->found.push_back(p.stream);
            list->flags.emplace_back(p.muted, p.client);
        },
        &list));
    if (!listed || list.failed) {
        m_mutings.erase(id);
        return 0;
    }
    std::vector<pa_operation*> ops;
    for (size_t n = 0; n < list.found.size(); ++n) {
        if (pa_operation* op = consider(c, Playing { list.found[n], list.flags[n].first, list.flags[n].second }))
            ops.push_back(op);
    }
    for (pa_operation* op : ops)
        m_pulse.wait(op);
    return id;
}

void PulseAudioMuting::onEvent(pa_context* c, pa_subscription_event_type_t type, uint32_t index)
{
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SINK_INPUT
        || (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) != PA_SUBSCRIPTION_EVENT_NEW || m_mutings.empty())
        return;
    // On the loop thread: ask without waiting.
    pa_operation* op = pa_context_get_sink_input_info(
        c, index,
        [](pa_context* c, const pa_sink_input_info* i, int eol, void* user) {
            if (eol != 0)
                return;
            auto* self = static_cast<PulseAudioMuting*>(user);
            if (pa_operation* mute = self->consider(c, playing(i)))
                pa_operation_unref(mute);
        },
        this);
    if (op)
        pa_operation_unref(op);
}

void PulseAudioMuting::endMuting(quint32 id)
{
    PulseConnection::Lock lock(m_pulse);
    const auto it = m_mutings.find(id);
    if (it == m_mutings.end())
        return;
    const std::vector<Stream> streams = std::move(it->second.streams);
    m_mutings.erase(it);
    if (pa_context* c = m_pulse.context())
        restore(c, streams);
}

void PulseAudioMuting::unmuteStreams(const std::vector<Stream>& streams)
{
    PulseConnection::Lock lock(m_pulse);
    if (pa_context* c = m_pulse.context())
        restore(c, streams);
}

void PulseAudioMuting::restore(pa_context* c, const std::vector<Stream>& streams)
{
    QSet<QString> gone;
    for (const Stream& s : streams) {
        struct Probe {
            PulseConnection* pulse;
            bool found = false;
            Playing now;
        } probe { &m_pulse };
        m_pulse.wait(pa_context_get_sink_input_info(
            c, s.index,
            [](pa_context*, const pa_sink_input_info* i, int eol, void* user) {
                auto* probe = static_cast<Probe*>(user);
                if (eol != 0) {
                    probe->pulse->signal();
                    return;
                }
                probe->found = true;
                probe->now = playing(i);
            },
            &probe));
        // Same index but another process: the server was restarted.
        const bool same = probe.found && (s.pid == 0 || probe.now.stream.pid == 0 || probe.now.stream.pid == s.pid);
        if (same) {
            if (probe.now.muted) {
                Success ok { &m_pulse };
                m_pulse.wait(pa_context_set_sink_input_mute(c, s.index, 0, onSuccess, &ok));
            }
        } else if (!s.restoreKey.isEmpty()) {
            gone.insert(s.restoreKey);
        }
    }
    if (gone.isEmpty())
        return;

    // Streams that ended while muted: clear the mute the server remembered
    // for their application.
    RestoreEntries r { &m_pulse, gone };
    const bool read = m_pulse.wait(pa_ext_stream_restore_read(
        c,
        [](pa_context*, const pa_ext_stream_restore_info* i, int eol, void* user) {
            auto* r = static_cast<RestoreEntries*>(user);
            if (eol != 0) {
                r->pulse->signal();
                return;
            }
            if (!i->name || !i->mute || !r->wanted.contains(QString::fromUtf8(i->name)))
                return;
            r->entries.push_back(*i);
            r->names.emplace_back(i->name);
            r->devices.emplace_back(i->device ? QByteArray(i->device) : QByteArray());
        },
        &r));
    if (!read || r.entries.empty())
        return;
    for (size_t n = 0; n < r.entries.size(); ++n) {
        r.entries[n].name = r.names[n].constData();
        r.entries[n].device = r.devices[n].isNull() ? nullptr : r.devices[n].constData();
        r.entries[n].mute = 0;
    }
    Success ok { &m_pulse };
    m_pulse.wait(pa_ext_stream_restore_write(c, PA_UPDATE_REPLACE, r.entries.data(), unsigned(r.entries.size()), 1,
                                             onSuccess, &ok));
}
