#include "app/SpeechModelWords.h"

#include "speech/ModelCatalog.h"

#include <QCoreApplication>

namespace SpeechModelWords {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("SpeechModelWords", text);
}

QString cause(ModelProblem problem, const QString& model)
{
    const QString name = displayName(model);
    switch (problem) {
    case ModelProblem::none:
        return {};
    case ModelProblem::connection:
        return tr("Couldn't download %1. Check your connection.").arg(name);
    case ModelProblem::server:
        return tr("Couldn't download %1: the download server didn't send it. Try again later.").arg(name);
    case ModelProblem::badDownload:
        return tr("Couldn't download %1: the file that arrived was damaged. Try again.").arg(name);
    case ModelProblem::damagedFile:
        return tr("The %1 file on this computer is damaged, and a new copy couldn't be downloaded.").arg(name);
    case ModelProblem::disk:
        return tr("Couldn't save %1. Check the free space in your home folder.").arg(name);
    case ModelProblem::unusable:
        break;
    }
    return tr("%1 couldn't be loaded.").arg(name);
}

} // namespace

QString displayName(const QString& model)
{
    if (model == QLatin1String(ModelCatalog::parakeetName))
        return QStringLiteral("Parakeet");
    if (model == QLatin1String("distil-whisper_distil-large-v3_turbo"))
        return QStringLiteral("distil-large-v3");
    return model;
}

QString chipWord(const Facts& f)
{
    if (f.ready)
        return tr("Ready");
    if (f.failed)
        return tr("Model failed to load");
    return f.downloading ? tr("Downloading") : tr("Loading");
}

QString line(const Facts& f)
{
    if (f.ready)
        return tr("Model ready · ") + f.serving;
    if (f.failed)
        return tr("Model failed to load — see Settings → General");
    return tr("Loading ") + f.configured + tr("…");
}

QString problem(const Facts& f)
{
    const QString said = cause(f.problem, f.problemModel);
    if (said.isEmpty() || !f.ready || f.problemModel == f.serving)
        return said;
    return said + QLatin1Char(' ') + tr("Using %1 meanwhile.").arg(displayName(f.serving));
}

QString pendingNote(const Facts& f)
{
    if (f.pending.isEmpty() || !f.ready)
        return {};
    const QString text = f.downloading
        ? tr("Downloading %1 in the background, using %2 until it's ready. You can dictate now.")
        : tr("Loading %1 in the background, using %2 until it's ready. You can dictate now.");
    return text.arg(displayName(f.pending), displayName(f.serving));
}

QString refusal(const Facts& f)
{
    if (f.downloading)
        return tr("Model downloading — try later");
    return tr("No speech model — see Settings");
}

} // namespace SpeechModelWords
