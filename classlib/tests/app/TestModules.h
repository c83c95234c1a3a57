// What the test DLLs export to the test host.
#pragma once

#include "ClassLib.h"

#define IDS_EXT_TEXT 3000      // only in the extension DLL
#define IDS_SHARED_TEXT 3001   // in the host and in the extension DLL
#define IDS_OWN_TEXT 4000      // only in the DLL with its own application object
#define IDS_HOST_PAIR 2000     // host: a pattern with %1 and %2
#define IDS_HOST_PROMPT 2001

struct OwnModuleReport {
    CWinApp* app;
    char appName[64];
    HINSTANCE instance;
    HINSTANCE resource;
    char ownText[64];
    char extText[64];
};

typedef CWinApp* (*ExtGetAppFn)();
typedef CObject* (*ExtMakeListFn)();
typedef void (*OwnQueryFn)(OwnModuleReport*);
typedef CWinApp* (*OwnAppUnmanagedFn)();

// Creates a window of a class made by AfxRegisterWndClass with CreateEx (top level) and
// with Create (a child of it) from the module's own code: bit 0 and bit 1 of the result.
typedef int (*CreateWithRegisteredClassFn)();

inline int CreateWithRegisteredClass()
{
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)));
    int result = 0;
    CWnd top, child;
    if (top.CreateEx(0, cls, "top", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr))
        result |= 1;
    if (child.Create(cls, "child", WS_CHILD, CRect(0, 0, 10, 10), &top, 7))
        result |= 2;
    child.DestroyWindow();
    top.DestroyWindow();
    return result;
}
