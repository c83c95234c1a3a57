// The parts library as a whole: its start-up, its free functions and its exported data.
//
// A host links VEMOParts.dll (or loads it), then calls InitPartsDLL once, after its own
// application object exists, to make the library's application object (CVEMOPartsApp) and
// the shared fonts, pens and palette (CPartsComObj). Both live until the library is
// unloaded. Everything runs on the host's user-interface thread.
#pragma once

#include <windows.h>

#include "PIMDColor.h"
#include "PartsApi.h"

class CVEMOPartsApp;
class CPartsComObj;

// The library's registered notification messages: MsgId[i] is the number the system gives
// to the name of index i ("RID_LOCAL00" to "RID_LOCAL0F" at 0 to 15, "RID_PARTS_LOCAL00" to
// "RID_PARTS_LOCAL0F" at 16 to 31, "RID_LISTCTL_LOCAL00" to "RID_LISTCTL_LOCAL0F" at 32 to
// 47, "RID_RUN_RECVBOX" at 48). Filled when the library is loaded.
enum { PARTS_MSGID_COUNT = 49 };
extern PARTS_API int MsgId[PARTS_MSGID_COUNT];

// The single application object and the shared GDI set; NULL until InitPartsDLL succeeds.
extern PARTS_API CVEMOPartsApp* m_pDllComVEMOPartsApp;
extern PARTS_API CPartsComObj* m_pDllComPartsComObj;

// 1 while one of the library's message boxes is open, else 0, and that box's style.
extern PARTS_API int mDllComMsgBoxState;
extern PARTS_API unsigned int mDllComMsgBoxStyle;

// Set to 3 at load; kept for hosts that look at it.
extern PARTS_API int m_DllComsecret;

// The holiday caches of the calendar parts, m_DllHolidayFgTbl, m_HolidayDBid and
// nMemorialAry, are declared in PIMDColor.h; zero and empty at load.

// Once per process: 1 when it made the application object and the GDI set now; 0 when that
// was done before (nothing changes then) or when making either failed (nothing is kept, so
// a later call may try again).
PARTS_API int InitPartsDLL();

// The application object; NULL before InitPartsDLL has succeeded.
PARTS_API CVEMOPartsApp* GetPartsApp();

// The current values of mDllComMsgBoxState and mDllComMsgBoxStyle.
PARTS_API int GetMessageBoxStatus();
PARTS_API unsigned int GetMessageBoxStyle();

// The version record: record[0] = 2 (the parts library's module type code), record[1..4]
// = the file version of the library's version resource, major, minor, build, revision.
// 0 on success; 1 when the record is NULL or the library's file name, its version resource
// or the resource's fixed part cannot be read (the record is then untouched). Exported by
// its plain name.
extern "C" PARTS_API DWORD GetVersionInfo(DWORD* record);
