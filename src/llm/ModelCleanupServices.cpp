#include "llm/ModelCleanupServices.h"

#include "llm/AppContext.h"
#include "llm/AppStyles.h"
#include "llm/ModelCleanup.h"
#include "llm/Cleaner.h"
#include "llm/CleanupStyles.h"
#include "llm/Translator.h"
#include "llm/LanguageModel.h"

ModelCleanupServices::ModelCleanupServices(std::shared_ptr<LanguageModel> model)
{
    if (model)
        LanguageModel::setSystemDefault(std::move(model));
}

void ModelCleanupServices::prewarm(const QString& mode, const QString& custom, const QString& spelling)
{
    ModelCleanup::prewarm(mode, custom, spelling);
}

void ModelCleanupServices::prewarmListShaping()
{
    ModelCleanup::prewarmListShaping();
}

void ModelCleanupServices::prefill(const QString& mode, const QString& custom, const QString& spelling,
    const QString& text, AppTone tone)
{
    ModelCleanup::prefill(text, mode, custom, spelling, {tone});
}

void ModelCleanupServices::warmUp()
{
    ModelCleanup::warmUp();
}

bool ModelCleanupServices::modelAvailable()
{
    const std::shared_ptr<LanguageModel> model = LanguageModel::systemDefault();
    return model && model->currentAvailability().available;
}

QCoro::Task<std::optional<QString>> ModelCleanupServices::ask(QString instruction, QString selection)
{
    return ModelCleanup::ask(std::move(instruction), std::move(selection));
}

QCoro::Task<std::optional<QString>> ModelCleanupServices::markOnDevice(QString text)
{
    return ModelCleanup::markOnDevice(std::move(text));
}

QCoro::Task<std::optional<QString>> ModelCleanupServices::markWorkLog(QString text)
{
    return ModelCleanup::markWorkLog(std::move(text));
}

AppTone ModelCleanupServices::tone(const std::optional<QString>& bundleID)
{
    return AppContext::tone(bundleID);
}

QList<LanguageModelServices::AppStyleRule> ModelCleanupServices::loadAppStyles()
{
    QList<AppStyleRule> rules;
    for (const ::AppStyleRule& rule : AppStyles::load())
        rules.append({rule.bundleID, rule.appName, rule.mode});
    return rules;
}

std::optional<QString> ModelCleanupServices::appStyleMode(const std::optional<QString>& bundleID,
    const QList<AppStyleRule>& rules)
{
    QList<::AppStyleRule> stored;
    for (const AppStyleRule& rule : rules)
        stored.append({rule.bundleID, rule.appName, rule.mode});
    return AppStyles::mode(bundleID, stored);
}

QCoro::Task<LanguageModelServices::CleanupOutcome> ModelCleanupServices::cleanup(QString mode, QString customPrompt,
    QString spelling, QString text, AppTone tone)
{
    const Cleaner cleaner{mode, customPrompt, spelling};
    QCoro::Task<Cleaner::Outcome> cleaning = cleaner.cleanup(text, Cleaner::Context{tone});
    const Cleaner::Outcome outcome = co_await std::move(cleaning);
    co_return CleanupOutcome{outcome.text, outcome.guarded, outcome.verdict, outcome.rejected};
}

bool ModelCleanupServices::needsCleanup(const QString& text)
{
    return Cleaner::needsCleanup(text);
}

LanguageModelServices::ResolvedStyle ModelCleanupServices::resolve(const QString& mode, const QString& legacy)
{
    const auto [resolvedMode, custom] = CleanupStyles::resolve(mode, legacy);
    return {resolvedMode, custom};
}

QString ModelCleanupServices::displayName(const QString& mode)
{
    return CleanupStyles::displayName(mode);
}

QList<LanguageModelServices::StyleChoice> ModelCleanupServices::pickable()
{
    QList<StyleChoice> choices;
    for (const CleanupStyles::Choice& choice : CleanupStyles::pickable())
        choices.append({choice.mode, choice.name});
    return choices;
}

bool ModelCleanupServices::migrateLegacyPrompt()
{
    return CleanupStyles::migrateLegacyPrompt();
}

QCoro::Task<std::optional<QString>> ModelCleanupServices::translate(QString text, QString languageName, QString from)
{
    return Translator::translate(std::move(text), std::move(languageName), std::move(from));
}
