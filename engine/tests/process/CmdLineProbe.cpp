// Exit code 1 when the program's command line switches SuperNak mode on, else 0; the
// command line comes through WinMain exactly as the engine's does.
#include <windows.h>

#include "EngineStartup.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    return IsSuperNakCommandLine(commandLine) ? 1 : 0;
}
