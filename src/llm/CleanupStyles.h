#pragma once

#include "llm/CleanupStyle.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Cleanup modes: the built-in ones with their names, the custom styles in
// ~/.vocelle/styles.json, and how a stored mode becomes what the cleanup runs.
// Every store operation reads the file and writes the whole list back.
namespace CleanupStyles {

// One entry of a style menu.
struct Choice {
    QString mode;
    QString name;
    bool operator==(const Choice&) const = default;
};

const QStringList& builtInModes();

QList<CleanupStyle> load();
QList<CleanupStyle> add(const QString& name, const QString& prompt);
QList<CleanupStyle> update(const QString& id, const QString& name, const QString& prompt);
QList<CleanupStyle> remove(const QString& id);
std::optional<CleanupStyle> style(const QString& id);

// The mode to run and its custom instructions.
std::pair<QString, QString> resolve(const QString& mode, const QString& legacy);
QString displayName(const QString& mode);
QList<Choice> pickable();

// Moves the custom instructions of older versions into a style named
// "My instructions"; true when it did.
bool migrateLegacyPrompt();

QString path();

} // namespace CleanupStyles
