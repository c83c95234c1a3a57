// What the test DLL with an application object of its own shares with its test host.
#pragma once

#include "ClassLib.h"

#define IDS_DLLAPP_ONLY 4100     // only in the DLL
#define IDS_DLLAPP_BOTH 4101     // in the DLL and in the host, with different texts
#define WM_DLLAPP_PROBE (WM_APP + 17)

// Kept by the host, so that it outlives the DLL.
struct DllAppRecord {
    int initCount;
    CWinApp* initApp;            // AfxGetApp() inside InitInstance
    HINSTANCE initResource;      // AfxGetResourceHandle() inside InitInstance
    int exitCount;
    CWinApp* exitApp;            // AfxGetApp() inside ExitInstance
    int destroyCount;            // WM_DESTROY seen by the DLL's frames
    CWinApp* probeApp;           // AfxGetApp() while handling WM_DLLAPP_PROBE
    char probeOnly[64];          // the two texts loaded then
    char probeBoth[64];
    int idleUpdates;             // OnIdleUpdateCmdUI of the DLL's frames
};

typedef void (*DllAppSetRecordFn)(DllAppRecord*);
typedef HWND (*DllAppOpenFrameFn)(BOOL bMakeMain);
typedef CWinApp* (*DllAppGetAppFn)();
typedef BOOL (*DllAppIdleFn)(LONG);
typedef BOOL (*DllAppDestroyFn)(HWND);
