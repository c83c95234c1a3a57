// The image viewer module (viewer.dll) as its host drives it: six C functions exported by
// their plain names (cdecl). Each but GetVersionInfo makes the module's own class-library
// state current while it runs. Everything runs on the host's user-interface thread; the
// windows take drops and use the clipboard and the viewer control, so the module starts
// OLE on that thread at its first call when the host has not (single-threaded apartment;
// it stays for the thread's life).
//
//   Init()            registers the viewer's document template once; later calls do nothing
//   Open()            one more viewer window; it takes its picture's path from the viewer
//                     control (nothing before Init)
//   Close()           closes every viewer window without asking
//   Fm(MSG*)          the module's message filter for a message of the host's loop: non-zero
//                     when it handled it (an accelerator of a viewer window), then the host
//                     neither translates nor dispatches it; 0 for any other window's message
//   Idle()            the module's idle processing until it has nothing more to do
//   GetVersionInfo(r) r[0] = 25, r[1..4] = the file version (major, minor, build,
//                     revision); 0, or 1 when the version cannot be read
//
// A host calls Close before it frees the module.
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*ViewerInitFn)(void);
typedef void (*ViewerOpenFn)(void);
typedef void (*ViewerCloseFn)(void);
typedef int (*ViewerFmFn)(MSG*);
typedef void (*ViewerIdleFn)(void);
typedef int (*ViewerGetVersionInfoFn)(DWORD*);

// The six functions of a module loaded by LoadLibrary; ViewerLoadFunctions fills them and
// answers FALSE when any is missing.
typedef struct ViewerModuleFunctions {
    ViewerInitFn init;
    ViewerOpenFn open;
    ViewerCloseFn close;
    ViewerFmFn fm;
    ViewerIdleFn idle;
    ViewerGetVersionInfoFn version;
} ViewerModuleFunctions;

static inline BOOL ViewerLoadFunctions(HMODULE hModule, ViewerModuleFunctions* f)
{
    if (!hModule || !f)
        return FALSE;
    /* Through a plain pointer: the entry points have types of their own. */
    f->init = (ViewerInitFn)(void*)GetProcAddress(hModule, "Init");
    f->open = (ViewerOpenFn)(void*)GetProcAddress(hModule, "Open");
    f->close = (ViewerCloseFn)(void*)GetProcAddress(hModule, "Close");
    f->fm = (ViewerFmFn)(void*)GetProcAddress(hModule, "Fm");
    f->idle = (ViewerIdleFn)(void*)GetProcAddress(hModule, "Idle");
    f->version = (ViewerGetVersionInfoFn)(void*)GetProcAddress(hModule, "GetVersionInfo");
    return f->init && f->open && f->close && f->fm && f->idle && f->version;
}

#if defined(VIEWER_BUILD)
__declspec(dllexport) void Init(void);
__declspec(dllexport) void Open(void);
__declspec(dllexport) void Close(void);
__declspec(dllexport) int Fm(MSG* pMsg);
__declspec(dllexport) void Idle(void);
__declspec(dllexport) int GetVersionInfo(DWORD* pRecord);
#endif

#ifdef __cplusplus
}
#endif
