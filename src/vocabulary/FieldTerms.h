#pragma once

#include "vocabulary/Industry.h"

#include <QList>
#include <QString>

// The built-in term lists of the fields of work: the word-pack texts and the
// industry table.
namespace FieldTerms {

struct PackText {
    const char* id;
    const char* name;
    const char* symbol;
    const char* text; // one entry a line, UTF-8
};

const QList<PackText>& packTexts();
const QList<Industry>& industries();

} // namespace FieldTerms
