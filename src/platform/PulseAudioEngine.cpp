#include "platform/PulseAudioEngine.h"

#include "platform/PulseConnection.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

const QString kFaultName = QStringLiteral("AudioServerError");

struct SourceLookup {
    PulseConnection* pulse = nullptr;
    bool found = false;
    quint32 index = 0;
    QByteArray name;
    pa_sample_spec sampleFormat {};
    bool monitor = false; // what a sink plays, not a microphone
    bool muted = false;
};

void onSourceInfo(pa_context*, const pa_source_info* i, int eol, void* user)
{
    auto* q = static_cast<SourceLookup*>(user);
    if (eol != 0) {
        q->pulse->signal();
        return;
    }
    q->found = true;
    q->index = i->index;
    q->name = i->name;
    q->sampleFormat = i->sample_spec;
    q->monitor = i->monitor_of_sink != PA_INVALID_INDEX;
    q->muted = i->mute != 0;
}

void onServerInfo(pa_context*, const pa_server_info* i, void* user)
{
    auto* q = static_cast<SourceLookup*>(user);
    if (i && i->default_source_name)
        q->name = i->default_source_name;
    q->pulse->signal();
}

} // namespace

PulseAudioEngine::PulseAudioEngine(PulseConnection& control, PulseConnection& capture)
    : m_control(control)
    , m_capture(capture)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        m_mainThread.moveToThread(app->thread());
}

PulseAudioEngine::~PulseAudioEngine()
{
    closeStream();
}

std::optional<PulseAudioEngine::Source> PulseAudioEngine::source(bool mayThrow, quint32 device)
{
    PulseConnection::Lock lock(m_control);
    QString error;
    pa_context* c = m_control.context(&error);
    if (!c) {
        if (mayThrow)
            throw Fault { kFaultName, error };
        return std::nullopt;
    }
    SourceLookup q { &m_control };
    if (!device)
        device = m_bound;
    if (device) {
        m_control.wait(pa_context_get_source_info_by_index(c, device - 1, onSourceInfo, &q));
    } else {
        m_control.wait(pa_context_get_server_info(c, onServerInfo, &q));
        if (q.name.isEmpty())
            return std::nullopt;
        m_control.wait(pa_context_get_source_info_by_name(c, q.name.constData(), onSourceInfo, &q));
    }
    // With no microphone the server's default source is the monitor of the
    // default sink: recording it would take down whatever the speakers play.
    if (!q.found || q.monitor)
        return std::nullopt;
    return Source { q.index + 1, q.name, Format { double(q.sampleFormat.rate), q.sampleFormat.channels }, q.muted };
}

bool PulseAudioEngine::hasInputNode()
{
    return source(true).has_value();
}

quint32 PulseAudioEngine::currentDevice()
{
    {
        PulseConnection::Lock lock(m_capture);
        if (m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY) {
            const uint32_t index = pa_stream_get_device_index(m_stream);
            return index == PA_INVALID_INDEX ? 0 : index + 1;
        }
    }
    if (m_bound)
        return m_bound;
    const auto s = source(false);
    return s ? s->id : 0;
}

bool PulseAudioEngine::setCurrentDevice(quint32 device)
{
    const quint32 previous = m_bound;
    m_bound = device;
    const auto s = device ? source(false) : std::nullopt;
    if (!s) {
        m_bound = previous;
        return false;
    }
    m_client = s->format;
    return true;
}

std::pair<std::optional<AudioEngine::Format>, std::optional<AudioEngine::Format>> PulseAudioEngine::formats()
{
    const auto s = source(true);
    std::optional<Format> hardware;
    if (s)
        hardware = s->format;
    if (!m_client)
        m_client = hardware;
    return { m_client, hardware };
}

void PulseAudioEngine::installTap(quint32 bufferFrames, const Format& format, Tap tap)
{
    closeStream();
    pa_sample_spec sampleFormat { PA_SAMPLE_FLOAT32NE, quint32(format.sampleRate), quint8(format.channels) };
    if (!format.isValid() || format.channels > PA_CHANNELS_MAX || !pa_sample_spec_valid(&sampleFormat))
        throw Fault { kFaultName, QStringLiteral("Invalid sample format") };
    m_tapFormat = format;
    m_tapFrames = bufferFrames;
    m_tap = std::move(tap);
}

void PulseAudioEngine::removeTap()
{
    closeStream();
    m_tapFormat.reset();
    m_tap = nullptr;
}

std::optional<QString> PulseAudioEngine::start()
{
    if (!m_tapFormat || !m_tap)
        return QStringLiteral("no capture tap is installed");
    const auto s = source(true);
    if (!s)
        return QStringLiteral("no input source");
    closeStream();
    if (auto failure = connect(*s))
        return failure;
    // Left to the server, the stream may have gone elsewhere than the
    // default (a device it remembers for us): never to a monitor.
    if (!m_bound) {
        const quint32 on = currentDevice();
        if (!on || !source(false, on)) {
            closeStream();
            return QStringLiteral("no input source");
        }
    }
    return std::nullopt;
}

std::optional<QString> PulseAudioEngine::connect(const Source& s)
{
    PulseConnection::Lock lock(m_capture);
    QString error;
    pa_context* c = m_capture.context(&error);
    if (!c)
        return error;
    const pa_sample_spec sampleFormat { PA_SAMPLE_FLOAT32NE, quint32(m_tapFormat->sampleRate), quint8(m_tapFormat->channels) };
    pa_channel_map map;
    pa_channel_map_init_extend(&map, sampleFormat.channels, PA_CHANNEL_MAP_DEFAULT);
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_MEDIA_NAME, "Dictation");
    m_stream = pa_stream_new_with_proplist(c, "Dictation", &sampleFormat, &map, props);
    pa_proplist_free(props);
    if (!m_stream)
        return QString::fromUtf8(pa_strerror(pa_context_errno(c)));
    m_wasReady = false;
    pa_stream_set_state_callback(m_stream, &PulseAudioEngine::onState, this);
    pa_stream_set_read_callback(m_stream, &PulseAudioEngine::onRead, this);
    pa_stream_set_moved_callback(m_stream, &PulseAudioEngine::onMoved, this);

    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
    attr.fragsize = m_tapFrames ? uint32_t(pa_frame_size(&sampleFormat) * m_tapFrames) : uint32_t(-1);
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY);
    // Unbound, the stream is left to the server: it goes to the default
    // source and moves along when the default changes, without a gap.
    if (pa_stream_connect_record(m_stream, m_bound ? s.name.constData() : nullptr, &attr, flags) < 0) {
        const QString failure = QString::fromUtf8(pa_strerror(pa_context_errno(c)));
        closeStream();
        return failure;
    }
    m_capture.waitUntil([this] {
        const auto st = pa_stream_get_state(m_stream);
        return st == PA_STREAM_READY || !PA_STREAM_IS_GOOD(st);
    });
    if (pa_stream_get_state(m_stream) != PA_STREAM_READY) {
        const QString failure = QString::fromUtf8(pa_strerror(pa_context_errno(c)));
        closeStream();
        return failure;
    }
    m_wasReady = true;
    return std::nullopt;
}

bool PulseAudioEngine::isFlowing()
{
    PulseConnection::Lock lock(m_capture);
    return m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY && pa_stream_is_suspended(m_stream) == 0
        && pa_stream_is_corked(m_stream) == 0;
}

std::optional<bool> PulseAudioEngine::inputMuted()
{
    const quint32 device = currentDevice();
    const auto s = device ? source(false, device) : std::nullopt;
    return s ? std::optional<bool>(s->muted) : std::nullopt;
}

bool PulseAudioEngine::serverAnswers()
{
    PulseConnection::Lock lock(m_control);
    return m_control.context() != nullptr;
}

void PulseAudioEngine::stop()
{
    closeStream();
}

bool PulseAudioEngine::isRunning()
{
    PulseConnection::Lock lock(m_capture);
    return m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY;
}

void PulseAudioEngine::setConfigurationChangeHandler(std::function<void(Change)> handler)
{
    m_onConfiguration = std::move(handler);
}

void PulseAudioEngine::closeStream()
{
    PulseConnection::Lock lock(m_capture);
    if (!m_stream)
        return;
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_read_callback(m_stream, nullptr, nullptr);
    pa_stream_set_moved_callback(m_stream, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))
        pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
    m_wasReady = false;
}

void PulseAudioEngine::configurationChanged(Change change)
{
    QMetaObject::invokeMethod(
        &m_mainThread,
        [this, change] {
            if (m_onConfiguration)
                m_onConfiguration(change);
        },
        Qt::QueuedConnection);
}

void PulseAudioEngine::onRead(pa_stream* s, size_t, void* self)
{
    auto* me = static_cast<PulseAudioEngine*>(self);
    const pa_sample_spec* sampleFormat = pa_stream_get_sample_spec(s);
    const size_t frameBytes = pa_frame_size(sampleFormat);
    while (pa_stream_readable_size(s) > 0) {
        const void* data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(s, &data, &bytes) < 0 || bytes == 0)
            return;
        // A hole (no data) is skipped; its length is not audio we have.
        if (data && me->m_tap) {
            Buffer buffer;
            buffer.data = static_cast<const float*>(data);
            buffer.channels = sampleFormat->channels;
            buffer.frames = qint64(bytes / frameBytes);
            buffer.sampleRate = sampleFormat->rate;
            if (buffer.frames > 0)
                me->m_tap(buffer);
        }
        pa_stream_drop(s);
    }
}

void PulseAudioEngine::onState(pa_stream* s, void* self)
{
    auto* me = static_cast<PulseAudioEngine*>(self);
    const auto state = pa_stream_get_state(s);
    me->m_capture.signal();
    if (!PA_STREAM_IS_GOOD(state) && me->m_wasReady) {
        me->m_wasReady = false;
        me->configurationChanged(Change::reconfigured);
    }
}

void PulseAudioEngine::onMoved(pa_stream* s, void* self)
{
    // The server moves a stream whose microphone went away to the default
    // source, with no microphone left a monitor: the stream ends there
    // instead (its state callback then tells the recorder).
    if (pa_operation* op = pa_context_get_source_info_by_index(pa_stream_get_context(s), pa_stream_get_device_index(s),
                                                                &PulseAudioEngine::onMovedTo, pa_stream_ref(s)))
        pa_operation_unref(op);
    else
        pa_stream_unref(s);
    static_cast<PulseAudioEngine*>(self)->configurationChanged(Change::moved);
}

void PulseAudioEngine::onMovedTo(pa_context*, const pa_source_info* i, int eol, void* stream)
{
    auto* s = static_cast<pa_stream*>(stream);
    if (eol != 0) {
        pa_stream_unref(s);
        return;
    }
    if (i && i->monitor_of_sink != PA_INVALID_INDEX && pa_stream_get_state(s) == PA_STREAM_READY
        && pa_stream_get_device_index(s) == i->index)
        pa_stream_disconnect(s);
}
