#pragma once

#include <QString>

struct ModelSource;

// Whether a model's file is on disk: the built-in copy of "base.en", or a
// downloaded file. A download counts only once it is complete and checked
// (it is renamed from its ".part" name only then). Any thread.
namespace STT {

bool installed(const QString& name);
bool installed(const QString& name, const ModelSource& source);

// Whether the built-in model's file is in the application's own folder (the
// package that carries it is installed).
bool bundled();
bool bundled(const ModelSource& source);

} // namespace STT
