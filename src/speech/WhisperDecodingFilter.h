#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

struct whisper_full_params;
struct whisper_token_data;

// The decoding options whisper.cpp's parameters have no field for, applied
// through its logits filter: top-k sampling in the temperature fallbacks,
// and, when there is no vocabulary prompt, the gate on the first token of
// each 30-s window. A first token less likely than the threshold is refused:
// the window ends there without text (a made-up first word is what Whisper
// says on noise and silence), and no fallback retries it. The rest of a
// take that begins in speech (most often in the middle of a word, where
// Whisper is unsure of its first token) is let through its first window.
class WhisperDecodingFilter {
public:
    static constexpr int kTopK = 5;
    static constexpr float kFirstTokenLogProbThreshold = -1.5f;

    struct Vocabulary {
        int endOfText = 0;
        int firstTimestamp = 0; // ids from here up are timestamps
        int size = 0;
    };

    // temperatureIncrement: the fallbacks' step (0 when they are off);
    // gateFirstWindow false: the first window is let through ungated.
    WhisperDecodingFilter(Vocabulary vocabulary, bool gate, float temperatureIncrement, bool gateFirstWindow = true);

    // Whether 16-kHz audio begins in speech: a 20-ms stretch of its first
    // 60 ms at the level the recorder counts as speech.
    static bool beginsInSpeech(const float* samples, size_t count);

    // Hooks the filter into the parameters; the encoder-begin callback it
    // takes over also stops the decode when `aborted` says so.
    void install(whisper_full_params& params, const std::function<bool()>* aborted);

    // A window's encoder is about to run; its first pass (temperature 0)
    // follows, then its fallbacks.
    void windowStarts();
    // The tokens a decoder has taken in this window so far, and the logits
    // for its next one, divided by the pass's temperature when above 0.
    void filter(const whisper_token_data* tokens, int count, float* logits);

private:
    // The log-probability (at temperature 0) of the token greedy decoding
    // takes: the likeliest timestamp when the timestamps together outweigh
    // every text token, else the likeliest text token.
    float firstTokenLogProb(const float* logits, float temperature) const;
    void keepOnly(float* logits, int token) const;
    void keepTopK(float* logits) const;

    const Vocabulary m_vocabulary;
    const bool m_gate;
    const bool m_gateFirstWindow;
    const float m_temperatureIncrement;
    const int m_closingTimestamp; // <|30.00|>: the refused window's end
    const std::function<bool()>* m_aborted = nullptr;
    // The current window (from 0) and its pass; decoders of one pass run in
    // parallel.
    std::atomic<int> m_window { -1 };
    std::atomic<int> m_passes { 0 };
    std::atomic<float> m_temperature { 0.0f };
};
