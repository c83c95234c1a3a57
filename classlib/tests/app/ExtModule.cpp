// A small extension DLL: it joins the host's resource chain and shares its application.
#include "TestModules.h"

namespace {

AFX_EXTENSION_MODULE g_extModule = {};

// Declares no run-time class of its own, so IsKindOf answers with that of CPtrArray.
class CExtIdList : public CPtrArray {
public:
    ~CExtIdList() override {}
};

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_ATTACH) {
        if (!AfxInitExtensionModule(g_extModule, hInstance))
            return FALSE;
        // The pointer need not be kept: the constructor links the object into the current module
        // state, and AfxTermExtensionModule finds it by module handle and deletes it.
        new CDynLinkLibrary(g_extModule);
    } else if (dwReason == DLL_PROCESS_DETACH) {
        AfxTermExtensionModule(g_extModule);
    }
    return TRUE;
}

extern "C" __declspec(dllexport) CWinApp* ExtGetApp() { return AfxGetApp(); }
extern "C" __declspec(dllexport) CObject* ExtMakeList() { return new CExtIdList; }

extern "C" __declspec(dllexport) int ExtCreateWithRegisteredClass() { return CreateWithRegisteredClass(); }
