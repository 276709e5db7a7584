#pragma once

#include "vocabulary/VocabularyServices.h"

#include <QList>
#include <QString>

// A ready-made list of spellings for one field of work.
struct WordPack {
    QString id;
    QString name;
    QString symbol;
    QList<VocabularyServices::VocabTerm> entries; // source "pack", never stored
};
