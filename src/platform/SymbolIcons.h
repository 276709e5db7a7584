#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// Symbol names used across the screens, drawn from the bundled icon set.
// resources/symbols.tsv maps each name to its SVG; the build bundles them as
// ":/symbols/<name>.svg".
namespace SymbolIcons {

// True when the symbol is bundled.
bool has(const QString& name);

// The SVG source with its strokes and fills in `color` (the icon set draws
// in "currentColor"); empty when the symbol is unknown.
QByteArray svg(const QString& name, const QColor& color);

// An icon drawn in `color` at the usual sizes; a null icon when unknown.
QIcon icon(const QString& name, const QColor& color);

} // namespace SymbolIcons
