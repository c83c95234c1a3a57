// Module states, extension modules and the resource chain.
//
// A module state says which application object, instance handle and resource handle the
// code running now belongs to. The process has one application state (the host exe's,
// shared by every extension DLL); a DLL with an application object of its own has one more,
// found by its module handle. Each thread has a current state: the application state until
// something switches, and AFX_MANAGE_STATE switches for one scope.
//
// The resource chain: AfxFindResourceHandle looks in the current resource handle, then in
// every extension DLL registered with the current state (newest first), then - when the
// current state is a DLL's own - in the application state's resource handle and its DLLs,
// and last in the class library's own resources.
//
// A DLL with an application object of its own: its InitInstance runs, in the DLL's state,
// the first time anything switches to that state (AFX_MANAGE_STATE in an entry point), never
// while the system's loader lock is held. Its ExitInstance runs once, in the DLL's state:
// when the host's application ends (AfxWinTerm) or, when the DLL is unloaded first, from its
// DllMain (link classlib_dllmain). Inside the loader lock the library first lets go of every
// window of the DLL's state without sending it a message (the window is handed back to its
// class's procedure and asked, by a posted WM_CLOSE, to close once the host pumps again), so
// that ExitInstance and the library touch neither windows nor COM there.
#pragma once

#include <windows.h>

#include "ClassLibApi.h"
#include "CCmdTarget.h"

class CWinApp;
class CDynLinkLibrary;

struct CLASSLIB_API AFX_MODULE_STATE {
    CWinApp* m_pCurrentWinApp;
    HINSTANCE m_hCurrentInstanceHandle;
    HINSTANCE m_hCurrentResourceHandle;
    const char* m_lpszCurrentAppName;
    BOOL m_bDLL;                          // the state of a DLL with its own application object
    CDynLinkLibrary* m_pFirstLibrary;     // extension DLLs registered with this state
    volatile LONG m_nDllAppState;         // a DLL's own application: AFX_DLLAPP_...
    BOOL m_bControlContainer;             // AfxEnableControlContainer was called
};

enum {
    AFX_DLLAPP_NOT_STARTED = 0,
    AFX_DLLAPP_STARTING = 1,   // InitInstance is running
    AFX_DLLAPP_RUNNING = 2,
    AFX_DLLAPP_ENDED = 3       // ExitInstance has run (or InitInstance failed)
};

// The current thread's current module state (never NULL).
CLASSLIB_API AFX_MODULE_STATE* AfxGetModuleState();
// Makes pState current on this thread and returns the previous one (NULL: application state).
CLASSLIB_API AFX_MODULE_STATE* AfxSetModuleState(AFX_MODULE_STATE* pState);
// The process's application state: the host exe's.
CLASSLIB_API AFX_MODULE_STATE* AfxGetAppModuleState();
// The own state of the module hModule, made on first use; the application state for the
// host exe itself.
CLASSLIB_API AFX_MODULE_STATE* AfxGetModuleStateOf(HINSTANCE hModule);

// The own state of the module whose code calls it (each module compiles its own copy).
extern "C" IMAGE_DOS_HEADER __ImageBase;
inline AFX_MODULE_STATE* AfxGetStaticModuleState()
{
    return AfxGetModuleStateOf(reinterpret_cast<HINSTANCE>(&__ImageBase));
}

// Ends the application object of the DLL hModule (nothing when it never started or has
// ended): ExitInstance in the DLL's state. bInLoaderLock: called from DllMain, so the DLL's
// windows are let go first (see above). The DllMain of classlib_dllmain calls it when the
// DLL is unloaded by FreeLibrary; at the end of the process nothing runs there.
CLASSLIB_API void AfxTermDllApp(HINSTANCE hModule, BOOL bInLoaderLock);

// Switches to a module state for the lifetime of the object, restoring the previous one on
// every path out of the scope. Switching to the state of a DLL whose application object
// has not started yet runs its InitInstance first.
struct CLASSLIB_API AFX_MAINTAIN_STATE {
    explicit AFX_MAINTAIN_STATE(AFX_MODULE_STATE* pNewState);
    ~AFX_MAINTAIN_STATE();
    AFX_MAINTAIN_STATE(const AFX_MAINTAIN_STATE&) = delete;
    AFX_MAINTAIN_STATE& operator=(const AFX_MAINTAIN_STATE&) = delete;

private:
    AFX_MODULE_STATE* m_pPrevModuleState;
};
#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE _afxManagedState(p)

CLASSLIB_API HINSTANCE AfxGetInstanceHandle();
CLASSLIB_API HINSTANCE AfxGetResourceHandle();
CLASSLIB_API void AfxSetResourceHandle(HINSTANCE hInstResource);
// Makes a module the current resource handle for the lifetime of the object and puts the
// previous handle back on every path out of the scope, early returns and exceptions alike:
//     CResourceScope own(myModule);   // texts, bitmaps, dialogs of myModule first
class CResourceScope {
public:
    explicit CResourceScope(HINSTANCE hResource) : m_hPrevious(AfxGetResourceHandle())
    {
        AfxSetResourceHandle(hResource);
    }
    ~CResourceScope() { AfxSetResourceHandle(m_hPrevious); }
    CResourceScope(const CResourceScope&) = delete;
    CResourceScope& operator=(const CResourceScope&) = delete;
    HINSTANCE Previous() const { return m_hPrevious; }

private:
    HINSTANCE m_hPrevious;
};

// The module along the resource chain that holds the resource; the current resource handle
// when none does.
CLASSLIB_API HINSTANCE AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType);
// A string-table text through the resource chain; 0 (and an empty buffer) when missing.
CLASSLIB_API int AfxLoadString(UINT nID, char* lpszBuf, UINT nMaxBuf);

// An extension DLL's record, kept as a global of the DLL.
struct AFX_EXTENSION_MODULE {
    BOOL bInitialized;
    HMODULE hModule;
    HMODULE hResource;
};

// Called from the extension DLL's DllMain on process attach; FALSE when hModule is NULL.
// A second call for the same record does nothing and succeeds.
CLASSLIB_API BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule);
// Called on process detach: removes every CDynLinkLibrary of the module from every chain.
CLASSLIB_API void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL bAll = FALSE);

// One extension DLL in the resource chain of the module state that was current when it was
// made. Made with new in DllMain; AfxTermExtensionModule deletes it.
class CLASSLIB_API CDynLinkLibrary : public CCmdTarget {
    DECLARE_DYNAMIC(CDynLinkLibrary)
public:
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem = FALSE);
    CDynLinkLibrary(HINSTANCE hModule, HINSTANCE hResource);
    ~CDynLinkLibrary() override;

    HMODULE m_hModule;
    HMODULE m_hResource;
    BOOL m_bSystem;
    CDynLinkLibrary* m_pNextDLL;
    AFX_MODULE_STATE* m_pModuleState;   // the state whose chain holds it

private:
    void Link();
};
