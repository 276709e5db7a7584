#pragma once

#include "llm/UnavailableLanguageModel.h"

#include <memory>

class LanguageModel;

// The session's language-model services backed by the on-device model
// client: pre-warming, the start-up warm-up, Ask and list marking go to
// ModelCleanup; cleanup to Cleaner; styles, per-application rules, tone and
// translation to their stores and Translator.
class ModelCleanupServices : public UnavailableLanguageModel {
public:
    // Installs `model` as the system default when given.
    explicit ModelCleanupServices(std::shared_ptr<LanguageModel> model = nullptr);

    void prewarm(const QString& mode, const QString& custom, const QString& spelling) override;
    void prewarmListShaping() override;
    void prefill(const QString& mode, const QString& custom, const QString& spelling, const QString& text,
        AppTone tone) override;
    void warmUp() override;
    bool modelAvailable() override;
    QCoro::Task<std::optional<QString>> ask(QString instruction, QString selection) override;
    QCoro::Task<std::optional<QString>> markOnDevice(QString text) override;
    QCoro::Task<std::optional<QString>> markWorkLog(QString text) override;

    AppTone tone(const std::optional<QString>& bundleID) override;
    QList<AppStyleRule> loadAppStyles() override;
    std::optional<QString> appStyleMode(const std::optional<QString>& bundleID,
        const QList<AppStyleRule>& rules) override;
    QCoro::Task<CleanupOutcome> cleanup(QString mode, QString customPrompt, QString spelling, QString text,
        AppTone tone) override;
    bool needsCleanup(const QString& text) override;
    ResolvedStyle resolve(const QString& mode, const QString& legacy) override;
    QString displayName(const QString& mode) override;
    QList<StyleChoice> pickable() override;
    bool migrateLegacyPrompt() override;
    QCoro::Task<std::optional<QString>> translate(QString text, QString languageName, QString from) override;
};
