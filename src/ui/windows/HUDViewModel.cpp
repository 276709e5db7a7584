#include "ui/windows/HUDViewModel.h"

#include "app/A11yAnnounce.h"
#include "app/DictationModel.h"
#include "shell/HUDController.h"
#include "vocabulary/Vocabulary.h"

QString HUDViewModel::previewLine(const QString& partial) const
{
    return HUDController::previewLine(partial);
}

void HUDViewModel::undoLearn(QObject* session) const
{
    auto* model = qobject_cast<DictationModel*>(session);
    if (!model)
        return;
    const std::optional<LearnPrompt> prompt = model->learnPrompt();
    if (!prompt || !prompt->confirmed)
        return;
    Vocabulary::removeVariant(prompt->term, prompt->variant);
    A11yAnnounce::say(QStringLiteral("Removed ") + prompt->term, false);
    model->dismissLearnPrompt();
}
