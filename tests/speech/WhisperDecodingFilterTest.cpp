#include "speech/WhisperDecodingFilter.h"

#include <whisper.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Ids 0-4 text, 5 end of text, 6-11 timestamps; 11 closes a window.
constexpr WhisperDecodingFilter::Vocabulary kVocabulary { 5, 6, 12 };

std::vector<int> kept(const std::vector<float>& logits)
{
    std::vector<int> ids;
    for (int i = 0; i < int(logits.size()); ++i)
        if (!std::isinf(logits[i]))
            ids.push_back(i);
    return ids;
}

// One step of a pass: the filtered logits' surviving ids.
std::vector<int> step(WhisperDecodingFilter& filter, std::vector<float> logits, std::vector<int> tokens = {})
{
    std::vector<whisper_token_data> data;
    for (int id : tokens) {
        whisper_token_data d {};
        d.id = id;
        data.push_back(d);
    }
    filter.filter(data.data(), int(data.size()), logits.data());
    return kept(logits);
}

} // namespace

TEST(WhisperDecodingFilter, GatesTheFirstTokenAndSamplesFromTheTopFive)
{
    // log-probabilities of the best token: about -0.02 (sure), -2.48 (flat)
    const std::vector<float> sure { 9, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 };
    const std::vector<float> flat(12, 0.0f);
    const std::vector<int> all { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    // Either side of the threshold: five and four equally likely text tokens
    // (log-probability -1.61 and -1.39).
    const float none = -INFINITY;
    const std::vector<float> under { 0, 0, 0, 0, 0, none, none, none, none, none, none, none };
    const std::vector<float> over { 0, 0, 0, 0, none, none, none, none, none, none, none, none };

    WhisperDecodingFilter gated(kVocabulary, true, 0.2f);
    gated.windowStarts();
    EXPECT_EQ(step(gated, sure), all);
    EXPECT_EQ(step(gated, sure, { 0 }), all); // later steps of the greedy pass

    gated.windowStarts();
    EXPECT_EQ(step(gated, flat), std::vector<int>({ 11 })); // the window's closing timestamp
    EXPECT_EQ(step(gated, flat, { 11 }), std::vector<int>({ 5 })); // then the end of the text
    gated.windowStarts();
    EXPECT_EQ(step(gated, under), std::vector<int>({ 11 }));
    gated.windowStarts();
    EXPECT_EQ(step(gated, over), std::vector<int>({ 0, 1, 2, 3 }));

    // Timestamps that together outweigh every text token are what greedy
    // decoding takes: a flat spread of them is refused, one sure timestamp not.
    const std::vector<float> spreadTimestamps { 0, -9, -9, -9, -9, -9, 1, 1, 1, 1, 1, 1 };
    const std::vector<float> sureTimestamp { 0, -9, -9, -9, -9, -9, 9, -9, -9, -9, -9, -9 };
    gated.windowStarts();
    EXPECT_EQ(step(gated, spreadTimestamps), std::vector<int>({ 11 }));
    gated.windowStarts();
    EXPECT_EQ(step(gated, sureTimestamp), all);

    // The fallbacks (temperature 0.2, 0.4, ...) sample from the five likeliest.
    // (Divided by 0.2: a sure first token, -0.45, at temperature 0.)
    const std::vector<float> ranked { 25, 40, 5, 35, 10, 30, 0, 20, 15, -5, -10, -15 };
    EXPECT_EQ(step(gated, ranked, { 1 }), all); // still the greedy pass
    EXPECT_EQ(step(gated, ranked), std::vector<int>({ 0, 1, 3, 5, 7 })); // second pass, first step
    EXPECT_EQ(step(gated, ranked, { 1 }), std::vector<int>({ 0, 1, 3, 5, 7 }));
    // The gate judges the first token at temperature 0: logits divided by
    // 0.4 that look sure enough (-0.64) are not (-2.62, a timestamp).
    std::vector<float> tempered = flat;
    tempered[0] = 1.0f / 0.4f;
    EXPECT_EQ(step(gated, tempered), std::vector<int>({ 11 }));
    gated.windowStarts(); // a new window starts greedy again
    EXPECT_EQ(step(gated, ranked, { 1 }), all);

    // With a prompt there is no gate; the fallbacks still take the top five.
    WhisperDecodingFilter prompted(kVocabulary, false, 0.2f);
    prompted.windowStarts();
    EXPECT_EQ(step(prompted, flat), all);
    EXPECT_EQ(step(prompted, flat, { 11 }), all);
    EXPECT_EQ(step(prompted, ranked), std::vector<int>({ 0, 1, 3, 5, 7 }));
    // Without fallbacks every pass is greedy.
    WhisperDecodingFilter noFallback(kVocabulary, false, 0.0f);
    noFallback.windowStarts();
    EXPECT_EQ(step(noFallback, ranked), all);
    EXPECT_EQ(step(noFallback, ranked), all);
}

// Audio cut from a longer take (a final tail or a preview chunk after fixed
// text) most often begins in the middle of a word, where Whisper is unsure of
// its first token: its first window is let through, later windows and other
// audio are gated as before.
TEST(WhisperDecodingFilter, AudioBeginningInSpeechHasNoGateOnItsFirstWindow)
{
    const std::vector<float> flat(12, 0.0f); // an unsure first token
    const std::vector<int> all { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    const std::vector<int> refused { 11 };
    const struct {
        const char* name;
        bool gate; // no vocabulary prompt
        bool gateFirstWindow;
        int window; // from 0
        std::vector<int> kept;
    } cases[] = {
        {"first window of other audio", true, true, 0, refused},
        {"first window of audio beginning in speech", true, false, 0, all},
        {"second window of audio beginning in speech", true, false, 1, refused},
        {"with a prompt", false, true, 0, all},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WhisperDecodingFilter filter(kVocabulary, c.gate, 0.0f, c.gateFirstWindow);
        for (int w = 0; w <= c.window; ++w)
            filter.windowStarts();
        EXPECT_EQ(step(filter, flat), c.kept);
        EXPECT_EQ(step(filter, flat), c.kept); // the window's next pass alike
    }

    // Begins in speech: a 20-ms stretch of the first 60 ms at speech level.
    const auto audio = [](size_t silentFirst, float level) {
        std::vector<float> s(16000, 0.0f);
        for (size_t i = silentFirst; i < s.size(); ++i)
            s[i] = (i % 2 ? level : -level);
        return s;
    };
    const struct {
        const char* name;
        std::vector<float> samples;
        bool begins;
    } onsets[] = {
        {"speech from the first sample", audio(0, 0.1f), true},
        {"speech from 30 ms", audio(480, 0.1f), true},
        {"speech from 100 ms", audio(1600, 0.1f), false},
        {"quiet noise", audio(0, 0.005f), false},
        {"nothing", {}, false},
    };
    for (const auto& o : onsets)
        EXPECT_EQ(WhisperDecodingFilter::beginsInSpeech(o.samples.data(), o.samples.size()), o.begins) << o.name;
}
