#pragma once

// The process entry: the application object, the one session object, the
// main window "main" and the tray item. Returns the process exit status.
namespace VocelleApp {

int run(int argc, char** argv);

} // namespace VocelleApp
