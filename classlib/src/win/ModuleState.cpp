/*
 * Keeps the module states of the process and the resource search built on them. The state selected
 * on the thread, or the application's when none is selected, decides which application object and
 * resource handle are current. AFX_MAINTAIN_STATE selects another for a scope and may start a
 * DLL's application on the way in. String and resource lookups walk a chain of modules taken from
 * that state, the application's state and the class library. The process lock guards the table of
 * DLL states and the lists of linked libraries; InitInstance and ExitInstance are called after it
 * is released.
 */
#include "ModuleState.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include <new>
#include <unordered_map>

#include "CString.h"
#include "CWinApp.h"
#include "ThreadState.h"

#include <commctrl.h>

extern "C" IMAGE_DOS_HEADER __ImageBase;

// The linker places __ImageBase at the start of the module this code is linked into, so its
// address is that module's handle, in an EXE or a DLL.
HINSTANCE ClassLibModule() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

CRITICAL_SECTION& ClassLibProcessLock()
{
    // Made on first use; a function-local static is initialised once even with threads.
    struct Holder {
        CRITICAL_SECTION cs;
        Holder() { InitializeCriticalSection(&cs); }
    };
    static Holder* holder = new Holder;   // never destroyed: used until the process ends
    return holder->cs;
}

namespace {
thread_local ClassLibThreadState* t_threadState = nullptr;
}  // namespace

// Asking for the state also makes it, so even a plain query such as AfxGetModuleState allocates on
// a thread's first use.
ClassLibThreadState* AfxThreadState()
{
    if (!t_threadState)
        t_threadState = new ClassLibThreadState;   // until the thread ends (ClassLibFreeThreadState)
    return t_threadState;
}

void ClassLibFreeThreadState()
{
    if (!t_threadState)
        return;
    // The temporary wrappers are listed in the state, so they go while it can still be reached.
    AfxDeleteTempMaps();
    ClassLibThreadState* state = t_threadState;
    if (state->hHookCbt)
        ::UnhookWindowsHookEx(state->hHookCbt);
    t_threadState = nullptr;
    delete state;
}

namespace {

AFX_MODULE_STATE* NewModuleState(HINSTANCE hModule, BOOL bDLL)
{
    AFX_MODULE_STATE* s = new AFX_MODULE_STATE;
    // Gives null application and library-list pointers, which callers test for. The structure must
    // stay free of members that need a constructor.
    std::memset(s, 0, sizeof *s);
    s->m_hCurrentInstanceHandle = hModule;
    s->m_hCurrentResourceHandle = hModule;
    s->m_bDLL = bDLL;
    return s;
}

std::unordered_map<HINSTANCE, AFX_MODULE_STATE*>& OwnStates()
{
    static auto* states = new std::unordered_map<HINSTANCE, AFX_MODULE_STATE*>;
    return *states;
}

bool HasResource(HINSTANCE h, LPCSTR name, LPCSTR type)
{
    return h && FindResourceA(h, name, type) != nullptr;
}

}  // namespace

AFX_MODULE_STATE* AfxGetAppModuleState()
{
    static AFX_MODULE_STATE* state = NewModuleState(GetModuleHandleA(nullptr), FALSE);
    return state;
}

AFX_MODULE_STATE* AfxGetModuleStateOf(HINSTANCE hModule)
{
    if (!hModule || hModule == GetModuleHandleA(nullptr))
        return AfxGetAppModuleState();
    ClassLibLock lock(ClassLibProcessLock());
    // A handle not seen before gets a null entry, and s refers to that entry: assigning it puts
    // the new state in the table for the next call.
    AFX_MODULE_STATE*& s = OwnStates()[hModule];
    if (!s)
        s = NewModuleState(hModule, TRUE);
    return s;
}

AFX_MODULE_STATE* AfxGetModuleState()
{
    AFX_MODULE_STATE* s = AfxThreadState()->pModuleState;
    return s ? s : AfxGetAppModuleState();
}

// Null selects the application state. The result may be null too and is handed back as it is to
// restore the earlier choice.
AFX_MODULE_STATE* AfxSetModuleState(AFX_MODULE_STATE* pState)
{
    ClassLibThreadState* t = AfxThreadState();
    AFX_MODULE_STATE* prev = t->pModuleState;
    t->pModuleState = pState;
    return prev;
}

AFX_MAINTAIN_STATE::AFX_MAINTAIN_STATE(AFX_MODULE_STATE* pNewState)
    : m_pPrevModuleState(AfxSetModuleState(pNewState))
{
    // A DLL's application starts at the first switch into its state, not at load. While it has no
    // application object nothing is marked, so a later switch tries again.
    if (pNewState && pNewState->m_bDLL && pNewState->m_nDllAppState == AFX_DLLAPP_NOT_STARTED)
        ClassLibStartDllApp(pNewState);
}

void ClassLibStartDllApp(AFX_MODULE_STATE* pState)
{
    CWinApp* app = pState->m_pCurrentWinApp;
    if (!app)
        return;
    // Once, whichever thread gets here first.
    if (InterlockedCompareExchange(&pState->m_nDllAppState, AFX_DLLAPP_STARTING, AFX_DLLAPP_NOT_STARTED) !=
        AFX_DLLAPP_NOT_STARTED)
        return;
    AFX_MODULE_STATE* prev = AfxSetModuleState(pState);
    app->m_nThreadID = GetCurrentThreadId();
    BOOL ok = app->InitInstance();
    if (!ok)
        app->ExitInstance();
    AfxSetModuleState(prev);
    // Until here the value is STARTING, so a nested switch inside InitInstance does not start it
    // again. After a failure it is ENDED, and AfxTermDllApp will not call ExitInstance a second
    // time.
    InterlockedExchange(&pState->m_nDllAppState, ok ? AFX_DLLAPP_RUNNING : AFX_DLLAPP_ENDED);
}

void AfxTermDllApp(HINSTANCE hModule, BOOL bInLoaderLock)
{
    AFX_MODULE_STATE* state = nullptr;
    {
        ClassLibLock lock(ClassLibProcessLock());
        // find, unlike the [] of AfxGetModuleStateOf, makes no entry for a module that never had a
        // state.
        auto it = OwnStates().find(hModule);
        if (it != OwnStates().end())
            state = it->second;
    }
    if (!state)
        return;
    // Whatever ended before, no window may keep calling into a DLL that goes.
    if (bInLoaderLock)
        ClassLibAbandonWindows(state);
    // Only the caller that moves RUNNING to ENDED goes on, so ExitInstance is not repeated when
    // ClassLibEndDllApps came before the unload.
    if (!state->m_pCurrentWinApp ||
        InterlockedCompareExchange(&state->m_nDllAppState, AFX_DLLAPP_ENDED, AFX_DLLAPP_RUNNING) != AFX_DLLAPP_RUNNING)
        return;
    AFX_MODULE_STATE* prev = AfxSetModuleState(state);
    state->m_pCurrentWinApp->ExitInstance();
    AfxSetModuleState(prev);
}

void ClassLibEndDllApps()
{
    // Handles are gathered first: ExitInstance may make a module state, and an insert during the
    // walk could rehash the map.
    std::vector<HINSTANCE> running;
    {
        ClassLibLock lock(ClassLibProcessLock());
        for (auto& kv : OwnStates()) {
            if (kv.second->m_nDllAppState == AFX_DLLAPP_RUNNING)
                running.push_back(kv.first);
        }
    }
    for (HINSTANCE h : running)
        AfxTermDllApp(h, FALSE);
}

std::vector<AFX_MODULE_STATE*> ClassLibModuleStates()
{
    std::vector<AFX_MODULE_STATE*> all{AfxGetAppModuleState()};
    ClassLibLock lock(ClassLibProcessLock());
    for (auto& kv : OwnStates())
        all.push_back(kv.second);
    return all;
}

AFX_MAINTAIN_STATE::~AFX_MAINTAIN_STATE() { AfxSetModuleState(m_pPrevModuleState); }

HINSTANCE AfxGetInstanceHandle() { return AfxGetModuleState()->m_hCurrentInstanceHandle; }
HINSTANCE AfxGetResourceHandle() { return AfxGetModuleState()->m_hCurrentResourceHandle; }
void AfxSetResourceHandle(HINSTANCE hInstResource) { AfxGetModuleState()->m_hCurrentResourceHandle = hInstResource; }

namespace {

// The modules of the resource chain in search order, without repeats.
std::vector<HINSTANCE> ResourceChain()
{
    std::vector<HINSTANCE> chain;
    // The first place of a handle counts: A, null, B, A gives A, B.
    auto add = [&](HINSTANCE h) {
        if (h && std::find(chain.begin(), chain.end(), h) == chain.end())
            chain.push_back(h);
    };
    AFX_MODULE_STATE* state = AfxGetModuleState();
    add(state->m_hCurrentResourceHandle);
    {
        ClassLibLock lock(ClassLibProcessLock());
        // Link adds at the head, so the library linked last is searched first.
        for (CDynLinkLibrary* p = state->m_pFirstLibrary; p; p = p->m_pNextDLL) {
            if (!p->m_bSystem)
                add(p->m_hResource);
        }
        AFX_MODULE_STATE* app = AfxGetAppModuleState();
        // A DLL on its own state falls back to the application's modules after its own.
        if (state != app) {
            add(app->m_hCurrentResourceHandle);
            for (CDynLinkLibrary* p = app->m_pFirstLibrary; p; p = p->m_pNextDLL) {
                if (!p->m_bSystem)
                    add(p->m_hResource);
            }
        }
    }
    add(ClassLibModule());
    return chain;
}

}  // namespace

HINSTANCE AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType)
{
    for (HINSTANCE h : ResourceChain()) {
        if (HasResource(h, lpszName, lpszType))
            return h;
    }
    // Also the answer when no module has the resource, so a handle returned here does not prove
    // that it exists.
    return AfxGetResourceHandle();
}

int AfxLoadString(UINT nID, char* lpszBuf, UINT nMaxBuf)
{
    if (!lpszBuf || nMaxBuf == 0)
        return 0;
    lpszBuf[0] = 0;
    // Texts live in blocks of sixteen: a module may hold the block but not this text, so
    // each module is asked for the text itself.
    for (HINSTANCE h : ResourceChain()) {
        // A text too long is cut to nMaxBuf - 1 characters, and that count is returned;
        // LoadGrowing takes a full buffer as the sign to retry.
        int n = LoadStringA(h, nID, lpszBuf, static_cast<int>(nMaxBuf));
        if (n > 0)
            return n;
    }
    lpszBuf[0] = 0;
    return 0;
}

namespace {

// A string-table text is at most 65535 characters: the buffer grows until the text fits.
// load(buffer, size) gives the characters it wrote, 0 when the text is missing.
template <class Load>
BOOL LoadGrowing(CString& text, Load load)
{
    // Sizes run 256, 1024, 4096, 16384, 65536. A text of 300 characters first gives 255, which is
    // size - 1 and may be cut, so it is read again with 1024.
    for (int size = 256; size <= 0x20000; size *= 4) {
        char* buf = text.GetBuffer(size);
        int n = load(buf, size);
        if (n < 0)
            n = 0;
        if (n < size - 1) {
            text.ReleaseBuffer(n);
            return n > 0;
        }
        text.ReleaseBuffer(0);
    }
    text.Empty();
    return FALSE;
}

}  // namespace

BOOL CString::LoadStringA(UINT nID)
{
    return LoadGrowing(*this, [nID](char* buf, int size) { return AfxLoadString(nID, buf, static_cast<UINT>(size)); });
}

BOOL CString::LoadStringA(HINSTANCE hInstance, UINT nID)
{
    if (!hInstance) {
        Empty();
        return FALSE;
    }
    // The :: is needed, as LoadStringA alone would name the member functions here.
    return LoadGrowing(*this, [hInstance, nID](char* buf, int size) { return ::LoadStringA(hInstance, nID, buf, size); });
}

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule)
{
    if (!hModule)
        return FALSE;
    if (state.bInitialized)
        return TRUE;
    state.hModule = hModule;
    state.hResource = hModule;
    state.bInitialized = TRUE;
    return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL bAll)
{
    if (!state.bInitialized)
        return;
    // Collect under the lock, delete outside it (the destructor unlinks with the lock).
    std::vector<CDynLinkLibrary*> doomed;
    {
        ClassLibLock lock(ClassLibProcessLock());
        // One extension may have linked objects into several states, so every list is searched by
        // module handle.
        auto collect = [&](AFX_MODULE_STATE* s) {
            for (CDynLinkLibrary* p = s->m_pFirstLibrary; p; p = p->m_pNextDLL) {
                if (p->m_hModule == state.hModule)
                    doomed.push_back(p);
            }
        };
        collect(AfxGetAppModuleState());
        for (auto& kv : OwnStates())
            collect(kv.second);
    }
    for (CDynLinkLibrary* p : doomed)
        delete p;
    state.bInitialized = FALSE;
}

IMPLEMENT_DYNAMIC(CDynLinkLibrary, CCmdTarget)

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem)
    : m_hModule(state.hModule), m_hResource(state.hResource), m_bSystem(bSystem), m_pNextDLL(nullptr),
      m_pModuleState(nullptr)
{
    Link();
}

CDynLinkLibrary::CDynLinkLibrary(HINSTANCE hModule, HINSTANCE hResource)
    : m_hModule(hModule), m_hResource(hResource), m_bSystem(FALSE), m_pNextDLL(nullptr), m_pModuleState(nullptr)
{
    Link();
}

void CDynLinkLibrary::Link()
{
    ClassLibLock lock(ClassLibProcessLock());
    // Remembered because another state may be selected when the object is destroyed.
    m_pModuleState = AfxGetModuleState();
    m_pNextDLL = m_pModuleState->m_pFirstLibrary;
    m_pModuleState->m_pFirstLibrary = this;
}

CDynLinkLibrary::~CDynLinkLibrary()
{
    ClassLibLock lock(ClassLibProcessLock());
    if (!m_pModuleState)
        return;
    // link addresses the pointer that leads to an entry, so the head and a middle entry are
    // unlinked by the same assignment.
    for (CDynLinkLibrary** link = &m_pModuleState->m_pFirstLibrary; *link; link = &(*link)->m_pNextDLL) {
        if (*link == this) {
            *link = m_pNextDLL;
            break;
        }
    }
    m_pModuleState = nullptr;
}

void ClassLibInitCommonControls()
{
    static const bool done = [] {
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_USEREX_CLASSES | ICC_COOL_CLASSES};
        return ::InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)done;
}
