#pragma once

#include <QString>

// Starting Vocelle when the user logs in: the XDG autostart entry
// $XDG_CONFIG_HOME/autostart/app.vocelle.Vocelle.desktop (~/.config by
// default), named after the application id. An entry of an earlier version
// (autostart/vocelle.desktop) is taken over under that name.
namespace LoginItem {

// Where the entry lives.
QString path();

// Whether the entry is there and not switched off (Hidden, or the desktop's
// own "enabled" key set to false).
bool enabled();

// Writes the entry (nothing when it is already enabled) or removes it.
// A failure is only logged, as "[Vocelle] login item update failed: " and
// the reason.
void set(bool on);

// The Exec line for a program path, quoted as desktop entries require.
QString execLine(const QString& program);
// The TryExec value for a program path (the entry does nothing once the
// program is gone), escaped as desktop entries require.
QString tryExecValue(const QString& program);

} // namespace LoginItem
