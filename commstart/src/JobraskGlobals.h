// What the library's sources share (internal).
#pragma once

#include <windows.h>

class CWarpRelay;

// The library's own module: its texts, its dialog and its icon.
extern HINSTANCE g_hJobraskInstance;

// Registered when the library is loaded.
extern UINT g_nMsgBackupEnd;     // "PDA_BACKUP_END"
extern UINT g_nMsgRestoreEnd;    // "PDA_RESTORE_END"
extern UINT g_nMsgProxyNotify;   // "VEMOMSG_PROXY_NOTIFY"

// The suite's 62 registered messages from the message library, filled by the relay.
enum { XEL_SUITE_MESSAGES = 62, XEL_FIRST_FORWARDED = 39, XEL_LAST_FORWARDED = 44, XEL_LINE_OPENED = 53,
       XEL_LINE_CLOSED = 54 };
extern UINT g_nSuiteMessageID[XEL_SUITE_MESSAGES];

// The mapping sizes, fixed for every module of the suite.
enum { XEL_RELAY_MAP_SIZE = 112, XEL_PROXY_MAP_SIZE = 840, XEL_INTER_MAP_SIZE = 340 };

// A new page-file mapping of that name, mapped whole: the view and its handle, or NULL (and
// nothing open) when the name exists already or the system refuses.
void* JobraskCreateMap(const char* name, DWORD size, HANDLE* handle);

// The process's relay, made by a CXelAccess; NULL when there is none.
extern CWarpRelay* g_pProcessRelay;
// A deletion asked for while a transfer waits: done when the wait is over.
extern bool g_bRelayDeletePending;
// Destroys the relay and its companions (windows, objects, mappings).
void JobraskDestroyRelay();
