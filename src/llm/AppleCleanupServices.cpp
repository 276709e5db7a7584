#include "llm/AppleCleanupServices.h"

#include "llm/AppleCleanup.h"
#include "platform/LanguageModel.h"

AppleCleanupServices::AppleCleanupServices(std::shared_ptr<LanguageModel> model)
{
    if (model)
        LanguageModel::setSystemDefault(std::move(model));
}

void AppleCleanupServices::prewarm(const QString& mode, const QString& custom, const QString& spelling)
{
    AppleCleanup::prewarm(mode, custom, spelling);
}

void AppleCleanupServices::prewarmListShaping()
{
    AppleCleanup::prewarmListShaping();
}

void AppleCleanupServices::warmUp()
{
    AppleCleanup::warmUp();
}

QCoro::Task<std::optional<QString>> AppleCleanupServices::ask(QString instruction, QString selection)
{
    return AppleCleanup::ask(std::move(instruction), std::move(selection));
}

QCoro::Task<std::optional<QString>> AppleCleanupServices::markOnDevice(QString text)
{
    return AppleCleanup::markOnDevice(std::move(text));
}

QCoro::Task<std::optional<QString>> AppleCleanupServices::markWorkLog(QString text)
{
    return AppleCleanup::markWorkLog(std::move(text));
}
