#include "app/SpeechModelWords.h"

#include "speech/ModelCatalog.h"

#include <QCoreApplication>

namespace SpeechModelWords {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("SpeechModelWords", text);
}

// The problems that left no file to load: nothing arrived, or it could not be kept.
bool notHad(ModelProblem problem)
{
    switch (problem) {
    case ModelProblem::connection:
    case ModelProblem::server:
    case ModelProblem::badDownload:
    case ModelProblem::disk:
        return true;
    case ModelProblem::none:
    case ModelProblem::damagedFile:
    case ModelProblem::unusable:
        break;
    }
    return false;
}

// The failure and its cause in one sentence.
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

// What the headline leaves out of the cause.
QString advice(ModelProblem problem, const QString& model)
{
    switch (problem) {
    case ModelProblem::connection:
        return tr("Check your connection.");
    case ModelProblem::server:
        return tr("The download server didn't send it. Try again later.");
    case ModelProblem::badDownload:
        return tr("The file that arrived was damaged. Try again.");
    case ModelProblem::disk:
        return tr("Check the free space in your home folder.");
    case ModelProblem::none:
        return {};
    case ModelProblem::damagedFile:
    case ModelProblem::unusable:
        break;
    }
    return cause(problem, model);
}

} // namespace

State state(const Facts& f)
{
    if (f.ready)
        return State::ready;
    if (f.failed)
        return State::none;
    return f.downloading ? State::downloading : State::loading;
}

QString displayName(const QString& model)
{
    if (model == QLatin1String(ModelCatalog::parakeetName))
        return QStringLiteral("Parakeet");
    if (model == QLatin1String("distil-whisper_distil-large-v3_turbo"))
        return QStringLiteral("distil-large-v3");
    return model;
}

QString headline(const Facts& f)
{
    const QString name = displayName(f.problemModel.isEmpty() ? f.configured : f.problemModel);
    if (f.problem == ModelProblem::disk)
        return tr("No speech model yet \u2014 couldn't save %1").arg(name);
    if (notHad(f.problem))
        return tr("No speech model yet \u2014 couldn't download %1").arg(name);
    return tr("Model failed to load");
}

QString chipWord(const Facts& f)
{
    switch (state(f)) {
    case State::ready:
        return tr("Ready");
    case State::none:
        return notHad(f.problem) ? tr("No speech model yet") : tr("Model failed to load");
    case State::downloading:
        return tr("Downloading");
    case State::loading:
        break;
    }
    return tr("Loading");
}

QString line(const Facts& f)
{
    switch (state(f)) {
    case State::ready:
        return tr("Model ready · ") + f.serving;
    case State::none:
        return notHad(f.problem) ? headline(f) : tr("Model failed to load — see Settings → General");
    case State::loading:
    case State::downloading:
        break;
    }
    return tr("Loading ") + f.configured + tr("…");
}

QString problem(const Facts& f)
{
    if (state(f) == State::none) {
        QString said = advice(f.problem, f.problemModel);
        if (f.builtInMissing) {
            const QString missing = tr("The built-in %1 isn't installed (package %2).")
                                        .arg(QLatin1String(ModelCatalog::builtInName),
                                             QStringLiteral(VOCELLE_MODEL_PACKAGE));
            said = said.isEmpty() ? missing : said + QLatin1Char(' ') + missing;
        }
        return said;
    }
    const QString said = cause(f.problem, f.problemModel);
    if (said.isEmpty() || !f.ready || f.problemModel == f.serving)
        return said;
    return said + QLatin1Char(' ') + tr("Using %1 meanwhile.").arg(displayName(f.serving));
}

QString missing(const Facts& f)
{
    if (state(f) != State::none)
        return {};
    const QString advice = problem(f);
    return advice.isEmpty() ? headline(f) : headline(f) + QStringLiteral(". ") + advice;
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
    if (state(f) == State::none)
        return headline(f);
    return tr("Model downloading — try later");
}

} // namespace SpeechModelWords
