#pragma once

#include "text/OutputFormat.h"
#include "text/Snippet.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The deterministic steps every dictation goes through after the cleanup
// (or in place of it), always in the same order.
namespace DictationTransforms {

struct Input {
    QString style;        // the mode after per-application rules
    QString resolvedMode; // the mode the cleanup pipeline ran with
    bool cleaned = false; // the cleanup ran (else: the short-dictation path)
    bool spokenPunctuation = false;
    OutputFormat::Options output;
    QList<Snippet> snippets;
    // Vocabulary corrections: the corrected text and the terms used.
    std::function<std::pair<QString, QStringList>(const QString&)> correct;
};

struct Result {
    QString text;
    QStringList usedTerms;
};

Result apply(const QString& text, const Input& in);

} // namespace DictationTransforms
