// The library's per-thread and per-process bookkeeping (internal).
#pragma once

#include <windows.h>

#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

struct AFX_MODULE_STATE;
class CWinThread;
class CWnd;
class CDC;
class CGdiObject;
struct CRuntimeClass;

// A lock held for the lifetime of the object.
class ClassLibLock {
public:
    explicit ClassLibLock(CRITICAL_SECTION& cs) : m_cs(cs) { EnterCriticalSection(&m_cs); }
    ~ClassLibLock() { LeaveCriticalSection(&m_cs); }
    ClassLibLock(const ClassLibLock&) = delete;
    ClassLibLock& operator=(const ClassLibLock&) = delete;

private:
    CRITICAL_SECTION& m_cs;
};

// One critical section for the process's shared tables, made on first use.
CRITICAL_SECTION& ClassLibProcessLock();

struct ClassLibThreadState {
    AFX_MODULE_STATE* pModuleState = nullptr;   // NULL: the application state
    CWnd* pWndInit = nullptr;                    // the window being created
    HHOOK hHookCbt = nullptr;
    MSG lastMsg = {};                            // the message being handled
    std::unordered_map<HWND, CWnd*> tempWnd;
    // Temporary objects of a given window class (CWnd::FromHandleAs).
    std::map<std::pair<HWND, const CRuntimeClass*>, CWnd*> tempTypedWnd;
    std::unordered_map<HDC, CDC*> tempDC;
    std::unordered_map<HGDIOBJ, CGdiObject*> tempGdi;
    int nWaitCursor = 0;
    HCURSOR hcurWaitCursorRestore = nullptr;
    CWinThread* pCurrentThread = nullptr;        // the worker's object (AfxBeginThread)
};

ClassLibThreadState* AfxThreadState();
// Frees the calling thread's state: its temporary wrappers, its creation hook and the state
// itself. For the end of a thread; a later use of the library on it starts a fresh state.
void ClassLibFreeThreadState();

// Permanent handle maps of the process.
CWnd* ClassLibLookupPermanentWnd(HWND hWnd);
CDC* ClassLibLookupPermanentDC(HDC hDC);
CGdiObject* ClassLibLookupPermanentGdi(HGDIOBJ h);
void ClassLibSetPermanentDC(HDC hDC, CDC* pDC);      // pDC NULL removes
void ClassLibSetPermanentGdi(HGDIOBJ h, CGdiObject* p);

// From a creation hook: attaches the window being created (HCBT_CREATEWND's wParam) to the
// thread's pending CWnd, if any, and routes its messages through AfxWndProc before its first.
void ClassLibAttachCreatingWindow(HWND hWnd);

// Runs the InitInstance of a DLL state's application object once (AFX_MAINTAIN_STATE).
void ClassLibStartDllApp(AFX_MODULE_STATE* pState);
// Ends every DLL application still running, outside any loader lock (AfxWinTerm).
void ClassLibEndDllApps();
// The application state and every DLL's own state made so far.
std::vector<AFX_MODULE_STATE*> ClassLibModuleStates();
// The module state a permanent window was attached in (NULL when it is not permanent).
AFX_MODULE_STATE* ClassLibWindowModuleState(HWND hWnd);
// Lets go of every permanent window attached in the state without sending it a message:
// its object is detached, the window gets back the procedure it had before and a posted
// WM_CLOSE. For a DLL being unloaded inside the loader lock.
void ClassLibAbandonWindows(AFX_MODULE_STATE* pState);

// The window is going: the drop target registered on it, if any, lets go (AfxWndProc).
void ClassLibRevokeDropTarget(HWND hWnd);

// The window is going: the control CreateControl made for it lets go.
void ClassLibDestroyControl(CWnd* pWnd);

// The class library's own module handle.
HINSTANCE ClassLibModule();

// Registers the common controls' window classes once per process (list views, headers,
// tool bars...), before anything that may create one.
void ClassLibInitCommonControls();
