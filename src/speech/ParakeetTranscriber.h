#pragma once

#include "speech/GgmlEngine.h"

struct parakeet_context;
struct parakeet_full_params;

// The default engine: a Parakeet TDT transducer on whisper.cpp's parakeet
// API, given whole utterances. Takes no vocabulary prompt; its model file is
// downloaded when missing, with progress by the length the server announces.
class ParakeetTranscriber final : public GgmlEngine {
public:
    explicit ParakeetTranscriber(ModelSource source = ModelSource::standard());
    ~ParakeetTranscriber() override;

    // The recognizer's fixed setup, in encoder frames of 80 ms. Every frame
    // is decoded with at least 70 frames (5.6 s) of audio before it and 13
    // (1.04 s) after it in the encoder's view. A take longer than one window
    // (context on both sides and ChunksPerWindow chunks of 13 frames, 37.8 s)
    // is encoded a window at a time, so that its memory stays that of one
    // window and its time grows with its length; a shorter one in one pass.
    static constexpr int kLeftContextFrames = 70;
    static constexpr int kChunkFrames = 13;
    static constexpr int kRightContextFrames = 13;
    static constexpr int kChunksPerWindow = 30;
    static constexpr int kMaxSymbolsPerFrame = 10;
    // Puts that setup into the library's decoding parameters.
    static void configure(parakeet_full_params& params);

protected:
    QCoro::Task<bool> loadModel(Progress onDownloadProgress) override;
    std::optional<QString> decode(const std::vector<float>& samples, const QString& bias,
                                  const std::function<bool()>& aborted) override;

private:
    bool initFrom(const QString& path); // worker

    parakeet_context* m_ctx = nullptr; // worker only, until destruction
};
