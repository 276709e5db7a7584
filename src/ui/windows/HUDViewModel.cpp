#include "ui/windows/HUDViewModel.h"

#include "app/DictationModel.h"
#include "shell/HUDController.h"

QString HUDViewModel::previewLine(const QString& partial) const
{
    return HUDController::previewLine(partial);
}

QString HUDViewModel::mutedLine() const
{
    return DictationModel::mutedNotice();
}

void HUDViewModel::undoLearn(QObject* session) const
{
    if (auto* model = qobject_cast<DictationModel*>(session)) {
        HUDController::undoLearn(model);
        return;
    }
    // The session of another process (the pill's own process) undoes it
    // there.
    if (session && session->metaObject()->indexOfMethod("undoLearn()") >= 0)
        QMetaObject::invokeMethod(session, "undoLearn");
}
