#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <optional>

// Translation of finished dictation text by the on-device language model.
// A language counts as installed while the model is ready and as not
// downloaded while it is not; translating never starts a download.
namespace Translator {

enum class Availability { installed, notDownloaded, unsupported };

// English language names to codes; lookups are exact and case-sensitive.
const QHash<QString, QString>& codes();

QCoro::Task<std::optional<QString>> translate(QString text, QString languageName, QString from);
QCoro::Task<Availability> availability(QString languageName, QString from);

} // namespace Translator
