#pragma once

#include <QString>

// Small text forms the vocabulary and the practice passages compare by.
namespace TextForms {

// A letter, mark or number (general categories L, M and N).
bool isAlphanumeric(char32_t c);

// Lower-cased; every character that is not alphanumeric, a space or a tab
// becomes a space; words joined by single spaces.
QString spokenKey(const QString& text);

} // namespace TextForms
