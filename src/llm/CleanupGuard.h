#pragma once

#include <QString>

// Checks on the language model's output.
namespace CleanupGuard {

// True when the text is repetitive garbage: one line four or more times, or
// one word making up more than 40 % of twelve or more words.
bool looksDegenerate(const QString& text);

} // namespace CleanupGuard
