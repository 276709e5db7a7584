#include "llm/LanguageModel.h"

#include "llm/ModelAvailability.h"

#include <mutex>

namespace {

// Stands in until the application installs the real model.
class NoLanguageModel final : public LanguageModel {
public:
    Availability availability() override
    {
        return {false, QStringLiteral("no on-device language model is set up")};
    }
    std::shared_ptr<LanguageModelSession> makeSession(const ModelTranscript&) override
    {
        return nullptr;
    }
};

std::mutex defaultLock;
std::shared_ptr<LanguageModel> defaultModel;

} // namespace

std::shared_ptr<LanguageModel> LanguageModel::systemDefault()
{
    std::lock_guard lock(defaultLock);
    if (!defaultModel)
        defaultModel = std::make_shared<NoLanguageModel>();
    return defaultModel;
}

void LanguageModel::setSystemDefault(std::shared_ptr<LanguageModel> model)
{
    {
        std::lock_guard lock(defaultLock);
        defaultModel = std::move(model);
    }
    ModelAvailability::announce();
}
