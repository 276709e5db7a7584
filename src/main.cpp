#include "ui/VocelleApp.h"

#include <QtQml/qqmlextensionplugin.h>

// The QML module is linked in statically.
Q_IMPORT_QML_PLUGIN(VocellePlugin)

int main(int argc, char** argv)
{
    return VocelleApp::run(argc, argv);
}
