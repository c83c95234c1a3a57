// The way in to the relay: CXelAccess makes the process's one relay, finds it for any module
// of the process and deletes it again.
//
// The relay (CWarpRelay) and its two companions (CProxyPass, CInterPass) live in the named
// page-file mappings "WARPRELAY_MAP" (112 bytes), "PROXYPASS_MAP" (840 bytes) and
// "INTERPASS_MAP" (340 bytes), each object built in place in its mapping. There is one
// relay in the whole system: a second MakeWarpRelay fails, from this process or any other,
// while the first relay exists. The objects are this process's (their virtual tables,
// windows and pointers mean nothing elsewhere), so GetWarpRelay answers the relay only in
// the process that made it and NULL in any other.
//
// Everything here runs on the host's user-interface thread.
#pragma once

#include <windows.h>

#include "CWnd.h"
#include "JobraskApi.h"

class CWarpRelay;
class CProxyPass;
class CInterPass;

// Makes a page-file mapping of size bytes with read-write access under the name and maps
// all of it: the view, or NULL when a mapping of that name exists already or the system
// refuses (nothing is left open then). The mapping's handle is remembered as the last one
// made (GetLastSharedMap); the caller closes it, and unmaps the view, when done.
JOBRASK_API void* CreateSharedMap(const char* name, DWORD size);
// The handle of the mapping that CreateSharedMap made last (NULL before any).
JOBRASK_API HANDLE GetLastSharedMap();

class JOBRASK_API CXelAccess : public CWnd {
    DECLARE_DYNAMIC(CXelAccess)
public:
    CXelAccess();
    ~CXelAccess() override;

    // Makes the relay as a hidden child of parent (WS_CHILD | WS_BORDER, (10, 10, 20, 20),
    // id 1245), with its companions as its own children. FALSE when a relay exists already
    // (in any process) or any step fails; a failed step leaves nothing behind.
    BOOL MakeWarpRelay(CWnd* parent);
    // The relay of this process, or NULL when there is none (or another process made it).
    CWarpRelay* GetWarpRelay();
    // Deletes the relay this object made: windows, objects, mappings. An accessor that did
    // not make it deletes nothing. Called while a backup or restore is waiting, it takes
    // effect when the wait is over.
    void DeleteWarpRelay();

private:
    CWarpRelay* m_pWarpRelay;     // the relay, as GetWarpRelay found it
    CWarpRelay* m_pMadeRelay;     // what this accessor built (NULL when it built nothing)
    CProxyPass* m_pMadeProxy;
    CInterPass* m_pMadeInter;
};
