// The entry point of a DLL with an application object of its own: when the DLL is unloaded
// by FreeLibrary, its application ends (AfxTermDllApp inside the loader lock). At the end of
// the process nothing runs here: the other threads are gone and the host's AfxWinTerm has
// ended the application already.
#include <windows.h>

#include "ModuleState.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID lpReserved)
{
    if (dwReason == DLL_PROCESS_DETACH && lpReserved == nullptr)
        AfxTermDllApp(hInstance, TRUE);
    return TRUE;
}
