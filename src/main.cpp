#include "ui/PillApp.h"
#include "ui/VocelleApp.h"

#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstring>

// The QML module is linked in statically.
Q_IMPORT_QML_PLUGIN(VocellePlugin)

int main(int argc, char** argv)
{
    // Answered before anything starts: no window, no second instance.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("vocelle %s\n", VOCELLE_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("Usage: vocelle [--hotkey ACTION | --version | --help]\n\n"
                        "Dictation into any app: hold or tap the shortcut, speak, and the text lands at the cursor.\n"
                        "Without options it starts Vocelle, or brings the running one's window forward.\n\n"
                        "  --hotkey ACTION  work a shortcut of the running Vocelle, for a desktop's own key\n"
                        "                   bindings: press, release or toggle (dictation), ask-press,\n"
                        "                   ask-release, ask-toggle, translate-press, translate-release,\n"
                        "                   translate-toggle, paste-last, style or cancel\n"
                        "  --version        print the version and exit\n"
                        "  -h, --help       print this help and exit\n");
            return 0;
        }
    }
    // The pill's own process, started by the running application.
    if (PillApp::wanted(argc, argv))
        return PillApp::run(argc, argv);
    return VocelleApp::run(argc, argv);
}
