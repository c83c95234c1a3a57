// Entry of the communication engine tov3: everything else lives in the engine libraries,
// so that tests can build the engine window in their own process.
#include <windows.h>

#include "EngineWindow.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    return EngineMain(instance, commandLine);
}
