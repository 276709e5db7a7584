#pragma once

#include "llm/LanguageModel.h"

#include <QString>

#include <memory>
#include <vector>

// The on-device language model on llama.cpp, in process. Generation runs on
// the model's own worker thread, which evaluates up to `parallel` requests
// together as separate sequences of one shared KV cache. Pre-warming a
// session evaluates its instructions and example turns once and keeps them
// in the cache (`keptPrefixes` of them, least recently used dropped first);
// a request then copies the longest kept prefix and evaluates only the rest.
// A prefill evaluates a guessed request the same way, into a slot of its
// own, in the background: each prefill starts from what the last one left,
// and a request ends the one under way.
// Greedy requests can decode copy-aware: where the answer so far ends the way a
// stretch of the request's last message does, the tokens that follow it there
// are drafted and checked in the same batch, and each one the model would have
// chosen itself is taken without a step of its own.
class LlamaLanguageModel final : public LanguageModel {
public:
    struct Settings {
        QString modelPath;
        int threads = 0;             // 0: what the process's compute budget has free
        int contextTokens = 8192;    // shared by all sequences and kept prefixes
        int parallel = 4;
        int keptPrefixes = 2;
        int batchTokens = 512;
        int defaultMaximumResponseTokens = 1024;
        // Tokens drafted a step at first; 0: one token a step. Drafted tokens
        // are checked in one batch with the token before them and taken only
        // where the model would have chosen them itself, which relies on
        // `invariantBatches`. While drafts are taken whole the length
        // doubles, up to four times this (and never past the batch size the
        // kernels keep invariant).
        int draftTokens = 8;
        // Every token's logits come out the same whatever else its batch
        // holds. Our builds of the kernels give this on the fast paths too
        // (repacked weights, flash attention over the unified cache), so it
        // costs nothing and is always the case; it stays a setting so that
        // callers can say they rely on it.
        bool invariantBatches = false;
    };

    struct Stats {
        qint64 promptTokens = 0;      // prompt tokens evaluated, kept prefixes included
        qint64 generatedTokens = 0;
        qint64 draftedTokens = 0;     // drafted tokens checked
        qint64 acceptedTokens = 0;    // drafted tokens the model chose itself
    };

    explicit LlamaLanguageModel(Settings settings);
    ~LlamaLanguageModel() override;

    Availability availability() override;
    std::shared_ptr<LanguageModelSession> makeSession(const ModelTranscript& transcript) override;
    using LanguageModel::makeSession;

    // Loads the model on the worker thread ahead of the first request.
    void load();
    // Blocks until every queued request and pre-warm has finished.
    void waitUntilIdle();
    Stats stats() const;
    // The tokens a fresh session's first request with `prompt` evaluates;
    // loads the model and waits for the worker to be idle. Empty on failure.
    std::vector<int> requestTokens(const ModelTranscript& transcript, const QString& prompt);
    // The tokens of the answer, cut off or not, that finished last.
    std::vector<int> lastAnswerTokens() const;
    // Greedy requests from now on draft from `tokens` instead of their last
    // message; an empty list goes back to the message. For measuring with a
    // known answer.
    void setDraftSource(const std::vector<int>& tokens);

    class Engine;

private:
    std::shared_ptr<Engine> m_engine;
};
