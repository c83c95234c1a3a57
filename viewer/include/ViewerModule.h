// The image viewer module (viewer.dll) as its host drives it: six C functions exported by
// their plain names (cdecl). Each but GetVersionInfo makes the module's own class-library
// state current while it runs. Everything runs on the host's user-interface thread, with
// OLE initialised there (the windows take drops and use the clipboard and the viewer
// control).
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
