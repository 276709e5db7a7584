#pragma once

#include "vocabulary/WordPack.h"

#include <QStringList>

#include <optional>

// The built-in word packs, merged into the user's list at every use.
namespace WordPacks {

using VocabTerm = VocabularyServices::VocabTerm;

// The five packs, in their fixed order; built once.
const QList<WordPack>& all();

// One entry a line: term, optionally " | " and variants separated by ", ".
QList<VocabTerm> parse(const QString& text);

// The user's list followed by the pack entries it does not already cover.
QList<VocabTerm> merged(const QList<VocabTerm>& user, const QStringList& packIDs);

QStringList toggled(const QString& id, bool on, const QStringList& current);

std::optional<WordPack> pack(const QString& id);

} // namespace WordPacks
