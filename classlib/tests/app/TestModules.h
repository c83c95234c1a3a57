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
