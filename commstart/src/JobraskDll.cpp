// The library's entry: an extension module of the class library, its registered messages.
#include <windows.h>

#include "JobraskGlobals.h"
#include "ModuleState.h"

HINSTANCE g_hJobraskInstance = nullptr;
UINT g_nMsgBackupEnd = 0;
UINT g_nMsgRestoreEnd = 0;
UINT g_nMsgProxyNotify = 0;
// Zeros until filled. The message map entries hold the addresses of these elements, so numbers
// stored later still take effect.
UINT g_nSuiteMessageID[XEL_SUITE_MESSAGES];

namespace {

AFX_EXTENSION_MODULE jobraskModule = {FALSE, nullptr, nullptr};

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        // Returning FALSE here makes the loading of the library fail.
        if (!AfxInitExtensionModule(jobraskModule, hInstance))
            return FALSE;
        new CDynLinkLibrary(jobraskModule);
        g_hJobraskInstance = hInstance;
        // Windows gives the same number to every program that registers the same text, so sender
        // and receiver agree without sharing a constant.
        g_nMsgBackupEnd = RegisterWindowMessageA("PDA_BACKUP_END");
        g_nMsgRestoreEnd = RegisterWindowMessageA("PDA_RESTORE_END");
        g_nMsgProxyNotify = RegisterWindowMessageA("VEMOMSG_PROXY_NOTIFY");
    } else if (reason == DLL_PROCESS_DETACH) {
        AfxTermExtensionModule(jobraskModule);
    }
    return TRUE;
}
