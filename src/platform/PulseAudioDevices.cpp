#include "platform/PulseAudioDevices.h"

#include "platform/PulseConnection.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

QByteArray prop(const pa_proplist* p, const char* key)
{
    const char* v = p ? pa_proplist_gets(p, key) : nullptr;
    return v ? QByteArray(v) : QByteArray();
}

struct SourceQuery {
    PulseConnection* pulse = nullptr;
    std::vector<AudioDeviceService::Device> devices;
    bool includeMonitors = false;
    bool failed = false;
};

AudioDeviceService::Device toDevice(const pa_source_info* i)
{
    AudioDeviceService::Device d;
    d.id = i->index + 1;
    if (i->description)
        d.name = QString::fromUtf8(i->description);
    if (i->name)
        d.uid = QString::fromUtf8(i->name);
    d.inputChannels = std::vector<quint32> { i->sample_spec.channels };
    if (const quint32 t = i->monitor_of_sink != PA_INVALID_INDEX ? AudioDeviceService::transportVirtual
                                                                 : PulseAudioDevices::transportFor(i->proplist))
        d.transport = t;
    d.subDevices = std::vector<quint32> {};
    d.nominalRate = double(i->sample_spec.rate);
    return d;
}

void onSource(pa_context*, const pa_source_info* i, int eol, void* user)
{
    auto* q = static_cast<SourceQuery*>(user);
    if (eol < 0)
        q->failed = true;
    if (eol != 0) {
        q->pulse->signal();
        return;
    }
    if (i->monitor_of_sink != PA_INVALID_INDEX && !q->includeMonitors)
        return;
    q->devices.push_back(toDevice(i));
}

struct SinkQuery {
    PulseConnection* pulse = nullptr;
    bool found = false;
    QByteArray name;
    quint32 index = 0;
    pa_cvolume volume {};
};

void onSink(pa_context*, const pa_sink_info* i, int eol, void* user)
{
    auto* q = static_cast<SinkQuery*>(user);
    if (eol != 0) {
        q->pulse->signal();
        return;
    }
    q->found = true;
    q->name = i->name;
    q->index = i->index;
    q->volume = i->volume;
}

struct ServerQuery {
    PulseConnection* pulse = nullptr;
    bool ok = false;
    QByteArray source;
    QByteArray sink;
};

void onServer(pa_context*, const pa_server_info* i, void* user)
{
    auto* q = static_cast<ServerQuery*>(user);
    if (i) {
        q->ok = true;
        q->source = i->default_source_name ? QByteArray(i->default_source_name) : QByteArray();
        q->sink = i->default_sink_name ? QByteArray(i->default_sink_name) : QByteArray();
    }
    q->pulse->signal();
}

struct SuccessQuery {
    PulseConnection* pulse = nullptr;
    bool ok = false;
};

void onSuccess(pa_context*, int success, void* user)
{
    auto* q = static_cast<SuccessQuery*>(user);
    q->ok = success != 0;
    q->pulse->signal();
}

} // namespace

PulseAudioDevices::PulseAudioDevices(PulseConnection& connection)
    : m_pulse(connection)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        m_mainThread.moveToThread(app->thread());
}

PulseAudioDevices::~PulseAudioDevices()
{
    if (m_subscriber)
        m_pulse.removeSubscriber(m_subscriber);
}

quint32 PulseAudioDevices::transportFor(const pa_proplist* p)
{
    const QByteArray bus = prop(p, PA_PROP_DEVICE_BUS);
    const QByteArray api = prop(p, PA_PROP_DEVICE_API);
    const QByteArray cls = prop(p, PA_PROP_DEVICE_CLASS);
    const QByteArray form = prop(p, PA_PROP_DEVICE_FORM_FACTOR);
    if (bus == "bluetooth" || api.startsWith("bluez"))
        return transportBluetooth;
    if (cls == "filter" || cls == "abstract" || cls == "monitor" || prop(p, "node.virtual") == "true")
        return transportVirtual;
    if (bus == "usb")
        return transportUSB;
    if (bus == "firewire")
        return transportFireWire;
    if (form == "internal" || bus == "pci" || bus == "platform" || bus == "isa")
        return transportBuiltIn;
    return 0;
}

std::optional<std::vector<AudioDeviceService::Device>> PulseAudioDevices::devices()
{
    PulseConnection::Lock lock(m_pulse);
    pa_context* c = m_pulse.context();
    if (!c)
        return std::nullopt;
    SourceQuery q { &m_pulse };
    if (!m_pulse.wait(pa_context_get_source_info_list(c, onSource, &q)) || q.failed)
        return std::nullopt;
    return std::move(q.devices);
}

std::optional<AudioDeviceService::Device> PulseAudioDevices::device(quint32 id)
{
    if (id == 0)
        return std::nullopt;
    PulseConnection::Lock lock(m_pulse);
    pa_context* c = m_pulse.context();
    if (!c)
        return std::nullopt;
    SourceQuery q { &m_pulse, {}, true };
    if (!m_pulse.wait(pa_context_get_source_info_by_index(c, id - 1, onSource, &q)) || q.devices.empty())
        return std::nullopt;
    return q.devices.front();
}

std::optional<QByteArray> PulseAudioDevices::defaultName(bool input)
{
    pa_context* c = m_pulse.context();
    if (!c)
        return std::nullopt;
    ServerQuery q { &m_pulse };
    if (!m_pulse.wait(pa_context_get_server_info(c, onServer, &q)) || !q.ok)
        return std::nullopt;
    return input ? q.source : q.sink;
}

std::optional<quint32> PulseAudioDevices::defaultInput()
{
    PulseConnection::Lock lock(m_pulse);
    const auto name = defaultName(true);
    if (!name)
        return std::nullopt;
    if (name->isEmpty())
        return 0;
    SourceQuery q { &m_pulse, {}, true };
    m_pulse.wait(pa_context_get_source_info_by_name(m_pulse.context(), name->constData(), onSource, &q));
    return q.devices.empty() ? 0 : q.devices.front().id;
}

std::optional<quint32> PulseAudioDevices::defaultOutput()
{
    PulseConnection::Lock lock(m_pulse);
    const auto name = defaultName(false);
    if (!name)
        return std::nullopt;
    if (name->isEmpty())
        return 0;
    return outputForUID(QString::fromUtf8(*name)).value_or(0);
}

std::optional<PulseAudioDevices::Sink> PulseAudioDevices::sink(quint32 id)
{
    if (id == 0)
        return std::nullopt;
    PulseConnection::Lock lock(m_pulse);
    pa_context* c = m_pulse.context();
    if (!c)
        return std::nullopt;
    SinkQuery q { &m_pulse };
    m_pulse.wait(pa_context_get_sink_info_by_index(c, id - 1, onSink, &q));
    if (!q.found || !pa_cvolume_valid(&q.volume))
        return std::nullopt;
    return Sink { q.name, q.volume };
}

std::optional<QString> PulseAudioDevices::outputUID(quint32 id)
{
    const auto s = sink(id);
    return s ? std::optional<QString>(QString::fromUtf8(s->name)) : std::nullopt;
}

std::optional<quint32> PulseAudioDevices::outputForUID(const QString& uid)
{
    PulseConnection::Lock lock(m_pulse);
    pa_context* c = m_pulse.context();
    if (!c || uid.isEmpty())
        return std::nullopt;
    SinkQuery q { &m_pulse };
    m_pulse.wait(pa_context_get_sink_info_by_name(c, uid.toUtf8().constData(), onSink, &q));
    if (!q.found)
        return std::nullopt;
    return q.index + 1;
}

std::optional<float> PulseAudioDevices::outputVolume(quint32 id)
{
    const auto s = sink(id);
    if (!s)
        return std::nullopt;
    // 1 is 100%; an amplified output reads above it.
    return float(double(pa_cvolume_max(&s->volume)) / PA_VOLUME_NORM);
}

float PulseAudioDevices::maxOutputVolume() const
{
    return float(double(PA_VOLUME_MAX) / PA_VOLUME_NORM);
}

std::optional<bool> PulseAudioDevices::outputVolumeSettable(quint32 id)
{
    if (!outputUID(id))
        return std::nullopt;
    return true;
}

bool PulseAudioDevices::setOutputVolume(quint32 id, float volume)
{
    PulseConnection::Lock lock(m_pulse);
    const auto now = sink(id);
    pa_context* c = m_pulse.context();
    if (!now || !c)
        return false;
    pa_cvolume base = now->volume;
    if (const auto it = m_written.find(id); it != m_written.end() && pa_cvolume_equal(&it->second.written, &now->volume))
        base = it->second.base;
    pa_cvolume target = base;
    const double clamped = std::clamp(double(volume), 0.0, double(maxOutputVolume()));
    pa_cvolume_scale(&target, pa_volume_t(std::lround(clamped * PA_VOLUME_NORM)));
    SuccessQuery s { &m_pulse };
    if (!m_pulse.wait(pa_context_set_sink_volume_by_index(c, id - 1, &target, onSuccess, &s)) || !s.ok)
        return false;
    if (const auto after = sink(id))
        m_written[id] = Written { after->volume, base };
    return true;
}

std::optional<quint64> PulseAudioDevices::addDefaultInputListener(std::function<void()> handler)
{
    {
        PulseConnection::Lock lock(m_pulse);
        if (!m_pulse.context())
            return std::nullopt;
        if (!m_subscriber) {
            m_subscriber = m_pulse.addSubscriber(
                [this](pa_context* c, pa_subscription_event_type_t type, uint32_t) { onEvent(c, type); });
        }
        if (!m_lastDefault) {
            if (const auto name = defaultName(true)) {
                const auto id = name->isEmpty() ? std::optional<quint32>(0) : defaultInput();
                m_lastDefault = DefaultSource { *name, id && *id ? *id - 1 : PA_INVALID_INDEX };
            }
        }
    }
    std::lock_guard guard(m_mutex);
    const quint64 handle = m_nextListener++;
    m_listeners.emplace(handle, std::move(handler));
    return handle;
}

void PulseAudioDevices::removeDefaultInputListener(quint64 handle)
{
    std::lock_guard guard(m_mutex);
    m_listeners.erase(handle);
}

namespace {

struct DefaultProbe {
    PulseAudioDevices* self;
    std::function<void(QByteArray, quint32)> done;
    QByteArray name;
};

} // namespace

void PulseAudioDevices::onEvent(pa_context* c, pa_subscription_event_type_t type)
{
    const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    const bool relevant = facility == PA_SUBSCRIPTION_EVENT_SERVER
        || (facility == PA_SUBSCRIPTION_EVENT_SOURCE && kind != PA_SUBSCRIPTION_EVENT_CHANGE);
    if (!relevant)
        return;
    {
        std::lock_guard guard(m_mutex);
        if (m_listeners.empty())
            return;
    }
    // Runs on the loop thread: ask without waiting, compare when answered.
    auto* probe = new DefaultProbe { this, {}, {} };
    probe->done = [this](QByteArray name, quint32 index) {
        const DefaultSource now { std::move(name), index };
        if (m_lastDefault && *m_lastDefault == now)
            return;
        m_lastDefault = now;
        QMetaObject::invokeMethod(&m_mainThread, [this] { notifyListeners(); }, Qt::QueuedConnection);
    };
    pa_operation* op = pa_context_get_server_info(
        c,
        [](pa_context* c, const pa_server_info* i, void* user) {
            auto* probe = static_cast<DefaultProbe*>(user);
            if (!i) {
                delete probe;
                return;
            }
            probe->name = i->default_source_name ? QByteArray(i->default_source_name) : QByteArray();
            if (probe->name.isEmpty()) {
                probe->done(QByteArray(), PA_INVALID_INDEX);
                delete probe;
                return;
            }
            pa_operation* next = pa_context_get_source_info_by_name(
                c, probe->name.constData(),
                [](pa_context*, const pa_source_info* i, int eol, void* user) {
                    auto* probe = static_cast<DefaultProbe*>(user);
                    if (eol == 0) {
                        probe->done(probe->name, i->index);
                        probe->name.clear();
                        return;
                    }
                    if (!probe->name.isEmpty())
                        probe->done(probe->name, PA_INVALID_INDEX);
                    delete probe;
                },
                probe);
            if (next)
                pa_operation_unref(next);
            else
                delete probe;
        },
        probe);
    if (op)
        pa_operation_unref(op);
    else
        delete probe;
}

void PulseAudioDevices::notifyListeners()
{
    std::vector<std::function<void()>> handlers;
    {
        std::lock_guard guard(m_mutex);
        for (const auto& [handle, handler] : m_listeners)
            handlers.push_back(handler);
    }
    for (const auto& handler : handlers)
        handler();
}
