#pragma once

#include "vocabulary/Industry.h"

#include <QList>
#include <QStringList>

// The fields of work offered on the first run, and the words typed there.
namespace Onboarding {

const QList<Industry>& industries();

// The terms of the field with this id; empty for an unknown id.
QStringList terms(const QString& industryID);

// Adds each comma- or line-separated word of the text as a manual term.
void seedWords(const QString& text);

} // namespace Onboarding
