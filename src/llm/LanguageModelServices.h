#pragma once

#include "llm/AppTone.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// What the dictation session needs of the on-device language model, the
// cleanup pipeline, the style catalogue, per-application styles and
// translation. None of these throws. This is the seam the language-model
// subsystem fills; until then UnavailableLanguageModel answers.
class LanguageModelServices {
public:
    struct AppStyleRule {
        QString bundleID; // lower-cased
        QString appName;
        QString mode;
    };

    struct CleanupOutcome {
        QString text;
        bool guarded = false;
        QString verdict;
        std::optional<QString> rejected;
    };

    // A stored mode resolved for the cleanup pipeline.
    struct ResolvedStyle {
        QString mode;
        QString custom;
    };

    struct StyleChoice {
        QString mode;
        QString name;
    };

    virtual ~LanguageModelServices() = default;

    // Tone and per-application styles.
    virtual AppTone tone(const std::optional<QString>& bundleID) = 0;
    virtual QList<AppStyleRule> loadAppStyles() = 0;
    virtual std::optional<QString> appStyleMode(const std::optional<QString>& bundleID, const QList<AppStyleRule>& rules) = 0;

    // Model sessions kept ready for the next request.
    virtual void prewarm(const QString& mode, const QString& custom, const QString& spelling) = 0;
    virtual void prewarmListShaping() = 0;
    virtual void warmUp() = 0;
    // Evaluates the cleanup of `text` ahead of time, while the speaker is
    // still talking, so the cleanup of the final transcript evaluates only
    // where it differs. Background work; a newer call replaces it.
    virtual void prefill(const QString& mode, const QString& custom, const QString& spelling, const QString& text,
        AppTone tone) = 0;

    // Whether the on-device model can answer right now (asking does not
    // start a download).
    virtual bool modelAvailable() = 0;

    // Requests; none when the model is unavailable or the request fails.
    virtual QCoro::Task<std::optional<QString>> ask(QString instruction, QString selection) = 0;
    virtual QCoro::Task<std::optional<QString>> markOnDevice(QString text) = 0;
    virtual QCoro::Task<std::optional<QString>> markWorkLog(QString text) = 0;

    // The guarded cleanup of one transcript, and its cheap pre-check.
    virtual QCoro::Task<CleanupOutcome> cleanup(QString mode, QString customPrompt, QString spelling,
        QString text, AppTone tone) = 0;
    virtual bool needsCleanup(const QString& text) = 0;

    // Style catalogue.
    virtual ResolvedStyle resolve(const QString& mode, const QString& legacy) = 0;
    virtual QString displayName(const QString& mode) = 0;
    virtual QList<StyleChoice> pickable() = 0;
    virtual bool migrateLegacyPrompt() = 0;

    virtual QCoro::Task<std::optional<QString>> translate(QString text, QString languageName, QString from) = 0;
};
