#pragma once

#include "platform/AudioEngine.h"

#include <QByteArray>
#include <QObject>

#include <pulse/pulseaudio.h>

class PulseConnection;

// A capture engine on PulseAudio: one record stream, in 32-bit float at the
// source's own rate and channel count, from the bound source or, when none
// was bound, from the default source, which the server keeps it on. The
// server may move the stream to another source (a user's choice, a source
// that went away): it keeps running there.
class PulseAudioEngine : public AudioEngine {
public:
    PulseAudioEngine(PulseConnection& control, PulseConnection& capture);
    ~PulseAudioEngine() override;

    bool hasInputNode() override;
    quint32 currentDevice() override;
    bool setCurrentDevice(quint32 device) override;
    std::pair<std::optional<Format>, std::optional<Format>> formats() override;
    void installTap(quint32 bufferFrames, const Format& format, Tap tap) override;
    void removeTap() override;
    void prepare() override { }
    std::optional<QString> start() override;
    void stop() override;
    bool isRunning() override;
    bool isFlowing() override;
    std::optional<bool> inputMuted() override;
    bool serverAnswers() override;
    void setConfigurationChangeHandler(std::function<void(Change)> handler) override;

private:
    struct Source {
        quint32 id = 0;
        QByteArray name;
        Format format;
        bool muted = false;
    };
    // The source to capture from (or `device`, when given); nullopt when
    // none; throws when the server cannot be reached.
    std::optional<Source> source(bool mayThrow, quint32 device = 0);
    // Opens the record stream; the error when that failed.
    std::optional<QString> connect(const Source& s);
    void closeStream();
    void configurationChanged(Change change);
    static void onRead(pa_stream* s, size_t bytes, void* self);
    static void onState(pa_stream* s, void* self);
    static void onMoved(pa_stream* s, void* self);
    static void onMovedTo(pa_context* c, const pa_source_info* i, int eol, void* stream);

    PulseConnection& m_control;
    PulseConnection& m_capture;
    QObject m_mainThread;
    quint32 m_bound = 0;
    std::optional<Format> m_client;
    std::optional<Format> m_tapFormat;
    quint32 m_tapFrames = 0;
    Tap m_tap;
    std::function<void(Change)> m_onConfiguration;
    // Capture loop lock.
    pa_stream* m_stream = nullptr;
    bool m_wasReady = false;
};
