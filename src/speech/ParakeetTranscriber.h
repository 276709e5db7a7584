#pragma once

#include "speech/GgmlEngine.h"

struct parakeet_context;

// The default engine: a Parakeet TDT transducer on whisper.cpp's parakeet
// API, given whole utterances. Takes no vocabulary prompt; its model file is
// downloaded when missing, with progress by the length the server announces.
class ParakeetTranscriber final : public GgmlEngine {
public:
    explicit ParakeetTranscriber(ModelSource source = ModelSource::standard());
    ~ParakeetTranscriber() override;

protected:
    QCoro::Task<bool> loadModel(Progress onDownloadProgress) override;
    std::optional<QString> decode(const std::vector<float>& samples, const QString& bias,
                                  const std::function<bool()>& aborted) override;

private:
    bool initFrom(const QString& path); // worker

    parakeet_context* m_ctx = nullptr; // worker only, until destruction
};
