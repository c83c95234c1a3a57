// CXelAccess and the mappings: the relay and its companions are built in place in their
// named mappings, known to this process only, and torn down in the reverse order.
#include "XelAccess.h"

#include <new>

#include "InterPass.h"
#include "JobraskGlobals.h"
#include "ProxyPass.h"
#include "WarpRelay.h"

static_assert(sizeof(CWarpRelay) <= XEL_RELAY_MAP_SIZE, "the relay fits its mapping");
static_assert(sizeof(CProxyPass) <= XEL_PROXY_MAP_SIZE, "CProxyPass fits its mapping");
static_assert(sizeof(CInterPass) <= XEL_INTER_MAP_SIZE, "CInterPass fits its mapping");

CWarpRelay* g_pProcessRelay = nullptr;
bool g_bRelayDeletePending = false;

namespace {

HANDLE g_hLastSharedMap = nullptr;

}  // namespace

void* JobraskCreateMap(const char* name, DWORD size, HANDLE* handle)
{
    *handle = nullptr;
    if (!name || !size)
        return nullptr;
    HANDLE h = ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name);
    if (!h)
        return nullptr;
    // An existing mapping of the name comes back as a valid handle: it is not ours.
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(h);
        return nullptr;
    }
    void* view = ::MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (!view) {
        ::CloseHandle(h);
        return nullptr;
    }
    *handle = h;
    return view;
}

void* CreateSharedMap(const char* name, DWORD size)
{
    HANDLE h = nullptr;
    void* view = JobraskCreateMap(name, size, &h);
    if (view)
        g_hLastSharedMap = h;
    return view;
}

HANDLE GetLastSharedMap() { return g_hLastSharedMap; }

void JobraskDestroyRelay()
{
    CWarpRelay* relay = g_pProcessRelay;
    if (!relay)
        return;
    g_pProcessRelay = nullptr;
    g_bRelayDeletePending = false;
    // Windows first (the companions' go with the relay's), then each object's own end:
    // CInterPass closes a channel still open, the relay lets its companions' mappings go.
    relay->DestroyWindow();
    if (CProxyPass* proxy = relay->GetCProxyPass())
        proxy->~CProxyPass();
    if (CInterPass* inter = relay->GetCInterPass())
        inter->~CInterPass();
    HANDLE hRelayMap = relay->m_hRelayMap;
    relay->~CWarpRelay();
    ::UnmapViewOfFile(relay);
    ::CloseHandle(hRelayMap);
}

IMPLEMENT_DYNAMIC(CXelAccess, CWnd)

CXelAccess::CXelAccess() : m_pWarpRelay(nullptr), m_pMadeRelay(nullptr), m_pMadeProxy(nullptr), m_pMadeInter(nullptr) {}

CXelAccess::~CXelAccess() {}

BOOL CXelAccess::MakeWarpRelay(CWnd* parent)
{
    if (g_pProcessRelay)
        return FALSE;   // one relay per system: this process has it
    HANDLE hRelayMap = nullptr;
    void* view = JobraskCreateMap("WARPRELAY_MAP", XEL_RELAY_MAP_SIZE, &hRelayMap);
    if (!view)
        return FALSE;   // another process has it
    // Each step that fails undoes every earlier one, so the next attempt starts clean.
    CWarpRelay* relay = new (view) CWarpRelay(parent);
    relay->m_hRelayMap = hRelayMap;
    CProxyPass* proxy = nullptr;
    CInterPass* inter = nullptr;
    bool made = false;
    if (relay->GetProxyPassView() && relay->GetInterPassView()) {
        proxy = new (relay->GetProxyPassView()) CProxyPass(relay);
        relay->SetCProxyPass(proxy);
        inter = new (relay->GetInterPassView()) CInterPass(relay);
        relay->SetCInterPass(inter);
        made = relay->Create(nullptr, nullptr, WS_CHILD | WS_BORDER, CRect(10, 10, 20, 20), parent, 1245) != FALSE;
    }
    if (!made) {
        if (proxy)
            proxy->~CProxyPass();
        if (inter)
            inter->~CInterPass();
        relay->~CWarpRelay();
        ::UnmapViewOfFile(view);
        ::CloseHandle(hRelayMap);
        return FALSE;
    }
    g_pProcessRelay = relay;
    m_pWarpRelay = m_pMadeRelay = relay;
    m_pMadeProxy = proxy;
    m_pMadeInter = inter;
    return TRUE;
}

CWarpRelay* CXelAccess::GetWarpRelay()
{
    // The one live object at its own address, never a second view of the bytes.
    m_pWarpRelay = g_pProcessRelay;
    return m_pWarpRelay;
}

void CXelAccess::DeleteWarpRelay()
{
    if (!m_pMadeRelay || m_pMadeRelay != g_pProcessRelay)
        return;   // not this accessor's relay
    CWarpRelay* relay = m_pMadeRelay;
    m_pWarpRelay = m_pMadeRelay = nullptr;
    m_pMadeProxy = nullptr;
    m_pMadeInter = nullptr;
    if (relay->Busy()) {
        // A backup or restore is waiting inside the relay: it goes when the wait is over.
        g_bRelayDeletePending = true;
        return;
    }
    JobraskDestroyRelay();
}
