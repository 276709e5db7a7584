#pragma once

#include <QString>

// The program the user starts (installed: /usr/bin/vocelle), which starts
// this application from its private folder and says so in
// VOCELLE_PROGRAM. Everything that names the program to the user or the
// desktop (key bindings, the autostart entry) and everything found beside
// it (the built-in model) goes by it. Without that word (tests, tools, the
// application started directly) it is this executable.
namespace ProgramFile {

QString path();
// Its folder.
QString folder();

} // namespace ProgramFile
