#include "app/VocelleApp.h"

int main(int argc, char** argv)
{
    return VocelleApp::run(argc, argv);
}
