// The library's per-thread and per-process bookkeeping (internal).
#pragma once

#include <windows.h>

#include <unordered_map>
#include <vector>

struct AFX_MODULE_STATE;
class CWnd;
class CDC;
class CGdiObject;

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
    std::unordered_map<HDC, CDC*> tempDC;
    std::unordered_map<HGDIOBJ, CGdiObject*> tempGdi;
    int nWaitCursor = 0;
    HCURSOR hcurWaitCursorRestore = nullptr;
};

ClassLibThreadState* AfxThreadState();

// Permanent handle maps of the process.
CWnd* ClassLibLookupPermanentWnd(HWND hWnd);
CDC* ClassLibLookupPermanentDC(HDC hDC);
CGdiObject* ClassLibLookupPermanentGdi(HGDIOBJ h);
void ClassLibSetPermanentDC(HDC hDC, CDC* pDC);      // pDC NULL removes
void ClassLibSetPermanentGdi(HGDIOBJ h, CGdiObject* p);

// From a creation hook: attaches the window being created (HCBT_CREATEWND's wParam) to the
// thread's pending CWnd, if any, and routes its messages through AfxWndProc before its first.
void ClassLibAttachCreatingWindow(HWND hWnd);

// The class library's own module handle.
HINSTANCE ClassLibModule();

// Registers the common controls' window classes once per process (list views, headers,
// tool bars...), before anything that may create one.
void ClassLibInitCommonControls();
