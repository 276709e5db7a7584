#pragma once

#include <QString>

// The one folder that holds every user file: ~/.vocelle/.
namespace DataFolder {

// Absolute path of the folder (it may not exist yet).
QString path();

// Absolute path of a file inside the folder.
QString file(const QString& name);

// Creates the folder with mode 0700 when missing; true when it exists afterwards.
bool ensure();

} // namespace DataFolder
