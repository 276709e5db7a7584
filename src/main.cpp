#include "launcher/CommandLine.h"
#include "ui/PillApp.h"
#include "ui/VocelleApp.h"

#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

// The QML module is linked in statically.
Q_IMPORT_QML_PLUGIN(VocellePlugin)

int main(int argc, char** argv)
{
    // The pill's own process, started by the running application.
    if (PillApp::wanted(argc, argv))
        return PillApp::run(argc, argv);
    // Answered before anything starts: no window, no second instance.
    const CommandLine::Reading reading = CommandLine::read(argc, argv);
    if (CommandLine::answer(reading))
        return 0;
    // Without a display the toolkit would end the process with a message
    // about reinstalling it. (What the launcher refuses starts here.)
    if (reading.kind != CommandLine::Reading::Kind::hotKey && !CommandLine::displayReachable()) {
        std::fprintf(stderr, "%s\n", CommandLine::noDisplay);
        return 1;
    }
    return VocelleApp::run(argc, argv);
}
