#pragma once

#include "llm/AppStyleRule.h"

#include <QList>
#include <QString>

#include <optional>

// Per-application cleanup modes in ~/.vocelle/app-styles.json, keyed by the
// lower-cased application id (desktop-file id or WM_CLASS class). Every
// store operation reads the file and writes the whole list back.
namespace AppStyles {

QList<AppStyleRule> load();
std::optional<QString> mode(const std::optional<QString>& bundleID, const QList<AppStyleRule>& rules);
QList<AppStyleRule> set(const QString& bundleID, const QString& appName, const QString& mode);
QList<AppStyleRule> remove(const QString& bundleID);

QString path();

} // namespace AppStyles
