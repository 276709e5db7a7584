#pragma once

#include <QFuture>
#include <QString>

#include <optional>

// One conversation with the on-device language model. Each answered prompt is
// added to the session's history, so a later prompt sees the earlier turns.
// Safe to use from any thread; results arrive through the future.
class LanguageModelSession {
public:
    struct Options {
        std::optional<double> temperature;          // 0 means greedy
        std::optional<int> maximumResponseTokens;   // unset: the model layer's default
    };

    struct Response {
        enum class Kind {
            Answer,   // the model finished its answer
            CutOff,   // the answer hit the token limit; partial text, never to be used as an answer
            Failed,   // nothing usable; error says why
        };
        Kind kind = Kind::Failed;
        QString text;
        QString error;

        static Response answer(const QString& text) { return {Kind::Answer, text, {}}; }
        static Response cutOff(const QString& text, const QString& why) { return {Kind::CutOff, text, why}; }
        static Response failed(const QString& why) { return {Kind::Failed, {}, why}; }
    };

    virtual ~LanguageModelSession() = default;

    virtual QFuture<Response> respond(const QString& prompt, const Options& options) = 0;

    // Loads the model and evaluates the session's history ahead of the first
    // prompt; returns at once.
    virtual void prewarm() = 0;

    // Evaluates the history and `prompt` in the background, as a guess at
    // the next prompt: a prompt that starts the same way then evaluates only
    // the rest. A newer prefill replaces it; any prompt asked stops it.
    // Returns at once. Nothing to do for a model that keeps no cache.
    virtual void prefill(const QString& /*prompt*/) {}
};
