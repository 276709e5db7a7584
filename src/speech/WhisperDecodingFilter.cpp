#include "speech/WhisperDecodingFilter.h"

#include "audio/SilenceDetector.h"

#include <whisper.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr float kMinusInfinity = -std::numeric_limits<float>::infinity();

// A 30-s window's last timestamp (they come every 20 ms).
constexpr int kWindowTimestamps = 1500;

} // namespace

WhisperDecodingFilter::WhisperDecodingFilter(Vocabulary vocabulary, bool gate, float temperatureIncrement,
                                             bool gateFirstWindow)
    : m_vocabulary(vocabulary)
    , m_gate(gate)
    , m_gateFirstWindow(gateFirstWindow)
    , m_temperatureIncrement(temperatureIncrement)
    , m_closingTimestamp(std::min(vocabulary.firstTimestamp + kWindowTimestamps, vocabulary.size - 1))
{
}

void WhisperDecodingFilter::install(whisper_full_params& params, const std::function<bool()>* aborted)
{
    m_aborted = aborted;
    params.logits_filter_callback = [](whisper_context*, whisper_state*, const whisper_token_data* tokens,
                                       int count, float* logits, void* self) {
        static_cast<WhisperDecodingFilter*>(self)->filter(tokens, count, logits);
    };
    params.logits_filter_callback_user_data = this;
    params.encoder_begin_callback = [](whisper_context*, whisper_state*, void* data) {
        auto* self = static_cast<WhisperDecodingFilter*>(data);
        self->windowStarts();
        return !(self->m_aborted && (*self->m_aborted)());
    };
    params.encoder_begin_callback_user_data = this;
}

bool WhisperDecodingFilter::beginsInSpeech(const float* samples, size_t count)
{
    const size_t head = std::min<size_t>(count, 960);
    return head > 0 && SilenceDetector::holdsSpeech(std::vector<float>(samples, samples + head), 320);
}

void WhisperDecodingFilter::windowStarts()
{
    ++m_window;
    m_passes = 0;
    m_temperature = 0.0f;
}

void WhisperDecodingFilter::filter(const whisper_token_data* tokens, int count, float* logits)
{
    if (count == 0) {
        // A pass's first step, taken for one decoder before the others copy
        // it: the pass's temperature, summed as whisper.cpp sums it.
        const int pass = m_passes++;
        float temperature = 0.0f;
        for (int i = 0; i < pass; ++i)
            temperature += m_temperatureIncrement;
        m_temperature = temperature;
        const bool gated = m_gate && (m_gateFirstWindow || m_window.load() > 0);
        if (gated && firstTokenLogProb(logits, temperature) < kFirstTokenLogProbThreshold) {
            // The window's closing timestamp, then the end of the text.
            keepOnly(logits, m_closingTimestamp);
            return;
        }
    } else if (m_gate && count == 1 && tokens[0].id == m_closingTimestamp) {
        keepOnly(logits, m_vocabulary.endOfText);
        return;
    }
    if (m_temperature.load() > 0.0f)
        keepTopK(logits);
}

float WhisperDecodingFilter::firstTokenLogProb(const float* logits, float temperature) const
{
    const float scale = temperature > 0.0f ? temperature : 1.0f;
    const int size = m_vocabulary.size;
    float top = kMinusInfinity;
    for (int i = 0; i < size; ++i)
        top = std::max(top, logits[i] * scale);
    if (top == kMinusInfinity)
        return kMinusInfinity;
    double sum = 0.0;
    double timestampSum = 0.0;
    float bestText = kMinusInfinity;
    float bestTimestamp = kMinusInfinity;
    for (int i = 0; i < size; ++i) {
        const float v = logits[i] * scale;
        if (v == kMinusInfinity)
            continue;
        const double e = std::exp(double(v - top));
        sum += e;
        if (i >= m_vocabulary.firstTimestamp) {
            timestampSum += e;
            bestTimestamp = std::max(bestTimestamp, v);
        } else {
            bestText = std::max(bestText, v);
        }
    }
    const double logSum = std::log(sum) + top;
    const bool timestamp = timestampSum > 0.0 && std::log(timestampSum) + top > bestText;
    return float((timestamp ? bestTimestamp : bestText) - logSum);
}

void WhisperDecodingFilter::keepOnly(float* logits, int token) const
{
    std::fill(logits, logits + m_vocabulary.size, kMinusInfinity);
    logits[token] = 0.0f;
}

void WhisperDecodingFilter::keepTopK(float* logits) const
{
    std::vector<float> values(logits, logits + m_vocabulary.size);
    if (int(values.size()) <= kTopK)
        return;
    std::nth_element(values.begin(), values.begin() + (kTopK - 1), values.end(), std::greater<float>());
    const float kth = values[kTopK - 1];
    int kept = 0;
    // Ties with the k-th keep the lowest ids.
    for (int i = 0; i < m_vocabulary.size; ++i) {
        if (logits[i] > kth)
            ++kept;
    }
    for (int i = 0; i < m_vocabulary.size; ++i) {
        if (logits[i] > kth)
            continue;
        if (logits[i] == kth && kept < kTopK)
            ++kept;
        else
            logits[i] = kMinusInfinity;
    }
}
