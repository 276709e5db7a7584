#pragma once

#include "llm/LanguageModelServices.h"

// No language model on this machine yet: nothing is prewarmed, requests
// answer none, cleanup keeps the user's words, there are no custom styles
// and no per-application rules.
class UnavailableLanguageModel : public LanguageModelServices {
public:
    AppTone tone(const std::optional<QString>& bundleID) override;
    QList<AppStyleRule> loadAppStyles() override;
    std::optional<QString> appStyleMode(const std::optional<QString>& bundleID, const QList<AppStyleRule>& rules) override;
    void prewarm(const QString& mode, const QString& custom, const QString& spelling) override;
    void prewarmListShaping() override;
    void prefill(const QString& mode, const QString& custom, const QString& spelling, const QString& text,
        AppTone tone) override;
    void warmUp() override;
    bool modelAvailable() override { return false; }
    QCoro::Task<std::optional<QString>> ask(QString instruction, QString selection) override;
    QCoro::Task<std::optional<QString>> markOnDevice(QString text) override;
    QCoro::Task<std::optional<QString>> markWorkLog(QString text) override;
    QCoro::Task<CleanupOutcome> cleanup(QString mode, QString customPrompt, QString spelling,
        QString text, AppTone tone) override;
    bool needsCleanup(const QString& text) override;
    ResolvedStyle resolve(const QString& mode, const QString& legacy) override;
    QString displayName(const QString& mode) override;
    QList<StyleChoice> pickable() override;
    bool migrateLegacyPrompt() override;
    QCoro::Task<std::optional<QString>> translate(QString text, QString languageName, QString from) override;
};
