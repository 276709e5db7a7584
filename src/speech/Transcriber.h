#pragma once

#include "speech/GgmlEngine.h"

#include <QString>

#include <vector>

struct whisper_context;

// The engine for Whisper models on whisper.cpp. Loads its variant once: the
// built-in "base.en" from the application's data folder when present, else
// the catalogue's file, downloaded when missing. Prompts the recognizer with
// the vocabulary and decodes English with fixed options.
class Transcriber final : public GgmlEngine {
public:
    explicit Transcriber(QString model, ModelSource source = ModelSource::standard());
    ~Transcriber() override;

    QString model() const { return m_model; }

    // Random-weight models (tests, benchmarks) never pass the fallback
    // thresholds and would decode six times per window; they turn it off.
    void setTemperatureFallback(bool on) { m_fallback = on; }

    // Drops non-speech tags and music symbols, collapses white space, trims;
    // aggressive also blanks the phrases Whisper invents on silence. Any thread.
    static QString stripNonSpeech(const QString& text, bool aggressive);

    // Appends "[<UTC ISO-8601>] message" to ~/.vocelle/whisper.log. Any thread.
    static void log(const QString& message);

    // The text the prompt is encoded from: " " + the trimmed bias, or empty.
    static QString promptText(const QString& bias);
    // The prompt ids: the ordinary ones (below the first special id), in order.
    static std::vector<int> ordinaryTokens(const std::vector<int>& ids, int firstSpecial);

protected:
    QCoro::Task<bool> loadModel(Progress onDownloadProgress) override;
    std::optional<QString> decode(const std::vector<float>& samples, const QString& bias,
                                  const std::function<bool()>& aborted) override;

private:
    bool initFrom(const QString& path); // worker
    std::vector<int> promptTokens(const QString& bias); // worker

    const QString m_model;
    std::atomic<bool> m_fallback { true };
    whisper_context* m_ctx = nullptr; // worker only, until destruction
};
