#pragma once

#include "text/Snippet.h"

#include <QList>
#include <QString>

// The snippet store (~/.vocelle/snippets.json) and trigger expansion. The
// store keeps nothing in memory: every call reads the file, every change
// writes the whole list back atomically.
namespace Snippets {

// The stored list; empty when the file is missing or invalid. A file that
// cannot be read as a list of objects is moved aside, so a later save does
// not overwrite it.
QList<Snippet> load();
void save(const QList<Snippet>& list);

// Adds a snippet, replacing one with the same trigger in any case; the
// new one goes to the end. A blank trigger changes nothing.
QList<Snippet> add(const QString& trigger, const QString& expansion);
QList<Snippet> remove(const QString& trigger);

// Replaces every whole-word occurrence of each trigger, ignoring case,
// longest trigger first; expansions are inserted literally.
QString expand(const QString& text, const QList<Snippet>& snippets);

} // namespace Snippets
