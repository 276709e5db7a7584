#pragma once

#include "llm/UnavailableLanguageModel.h"

#include <memory>

class LanguageModel;

// The session's language-model services backed by the on-device model
// client: pre-warming, the start-up warm-up, Ask and list marking go to
// AppleCleanup; the rest keeps the fallbacks until its parts exist.
class AppleCleanupServices : public UnavailableLanguageModel {
public:
    // Installs `model` as the system default when given.
    explicit AppleCleanupServices(std::shared_ptr<LanguageModel> model = nullptr);

    void prewarm(const QString& mode, const QString& custom, const QString& spelling) override;
    void prewarmListShaping() override;
    void warmUp() override;
    QCoro::Task<std::optional<QString>> ask(QString instruction, QString selection) override;
    QCoro::Task<std::optional<QString>> markOnDevice(QString text) override;
    QCoro::Task<std::optional<QString>> markWorkLog(QString text) override;
};
