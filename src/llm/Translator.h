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

// The translated text, or none: the model is not ready, or its reply is not
// a translation (see screened()).
QCoro::Task<std::optional<QString>> translate(QString text, QString languageName, QString from);

// The model's reply as a translation of `source`, trimmed (and out of the
// quotes the source does not have); none when it is something else: a
// refusal or an answer to the words, padding around them (a preamble, a
// note, an explanation), or degenerate output.
std::optional<QString> screened(const QString& source, const QString& reply);
QCoro::Task<Availability> availability(QString languageName, QString from);

} // namespace Translator
