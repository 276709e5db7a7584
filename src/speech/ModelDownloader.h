#pragma once

#include "speech/ModelCatalog.h"
#include "speech/ModelProblem.h"
#include "speech/SpeechEngine.h"

#include <QCoroTask>
#include <QString>

struct ModelSource;

// Fetches a catalogue model into the download folder with ModelDownload:
// into "<file>.part", resumed when a part is already there, checked (size,
// SHA-256 when pinned, the whole model file structure) and only then renamed to its
// final name. A file already installed is returned at once when it passes
// the same checks, and fetched again when it does not; one whose only fault
// is that it differs from the pinned sums is still used when no download can
// be had. Progress starts with 0 once a download is under way.
// Main thread; overlapping fetches of one file share a single download.
namespace ModelDownloader {

struct Result {
    QString path;  // the installed file on success
    QString error; // why it failed, empty on success
    ModelProblem problem = ModelProblem::none; // the same, for the user
    bool ok() const { return error.isEmpty(); }
};

QCoro::Task<Result> fetch(ModelCatalog::Entry entry, ModelSource source,
                          SpeechEngine::Progress onProgress = {});

// Records that the file at `path` matched the entry's pinned sums, as a
// successful check does, so it is not hashed again while it stays unchanged.
// Nothing happens for an entry without pinned sums.
void noteChecked(const ModelCatalog::Entry& entry, const QString& path);

} // namespace ModelDownloader
