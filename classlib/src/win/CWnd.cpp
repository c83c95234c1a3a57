/*
 * Ties Win32 window handles to CWnd objects and turns window messages into member calls. A map
 * shared by the process pairs a permanent window's handle with its object and module state;
 * AfxWndProc looks the handle up, switches to that state, notes the message in the thread state
 * and calls WindowProc. From there OnWndMsg routes commands and notifications, offers a child's
 * message back to the child's object, or runs a message-map entry through DispatchEntry; what
 * stays unhandled goes to the procedure the window had before. Objects enter the map through
 * Attach, called by SubclassWindow or by a CBT hook while CreateEx is creating the window, and
 * leave it through Detach, at the latest on WM_NCDESTROY or in the destructor. Code that restores
 * the old window procedure must do so before Detach, which forgets it.
 */
#include "CWnd.h"

#include <cstdio>
#include <cstring>
#include <shellapi.h>
#include <string>
#include <unordered_map>
#include <vector>

#include "CDC.h"
#include "CGdiObject.h"
#include "CMenu.h"
#include "CWinApp.h"
#include "ThreadState.h"

// ---- handle map -------------------------------------------------------------------------

namespace {

// A permanent window's object and the module state that was current when it was attached:
// every message of the window is handled in that state.
struct PermanentWnd {
    // Borrowed: erasing the entry does not delete the object.
    CWnd* pWnd;
    AFX_MODULE_STATE* pState;
};

// Hands out a reference to shared data, so MapWnd, LookupPermanent and ClassLibAbandonWindows hold
// ClassLibProcessLock for as long as they use it. New code that touches the map must do the same.
std::unordered_map<HWND, PermanentWnd>& PermanentWnds()
{
    // Allocated once and not deleted, so that windows and objects that go away during process exit
    // still find a live map, whatever the order of static destruction.
    static auto* map = new std::unordered_map<HWND, PermanentWnd>;
    return *map;
}

// With an object, adds the handle or replaces the entry it had; with null, removes the entry.
// Erasing a handle that is not in the map does nothing.
void MapWnd(HWND h, CWnd* p)
{
    // Fetched before the lock is taken, so the lock covers the map work alone. A removal needs no
    // state.
    AFX_MODULE_STATE* state = p ? AfxGetModuleState() : nullptr;
    ClassLibLock lock(ClassLibProcessLock());
    if (p)
        PermanentWnds()[h] = {p, state};
    else
        PermanentWnds().erase(h);
}

// Copies the entry out under the lock. The caller then works on its copy, so the lock is not held
// while window code runs and a change of the map cannot invalidate what the caller reads.
bool LookupPermanent(HWND h, PermanentWnd& out)
{
    ClassLibLock lock(ClassLibProcessLock());
    auto it = PermanentWnds().find(h);
    if (it == PermanentWnds().end())
        return false;
    out = it->second;
    return true;
}

// A window object is gone: no application keeps it as its main or active window. Only the
// host's own application ends its message loop for it; a DLL's application never does.
void ForgetMainWindow(CWnd* pWnd)
{
    // Collected in the loop and acted on after it, so WM_QUIT is posted at most once even if
    // several states named this window.
    bool quit = false;
    for (AFX_MODULE_STATE* state : ClassLibModuleStates()) {
        CWinApp* app = state->m_pCurrentWinApp;
        if (!app)
            continue;
        // Compares addresses and does not look into the window object.
        if (app->m_pMainWnd == pWnd) {
            app->m_pMainWnd = nullptr;
            if (!state->m_bDLL)
                quit = true;
        }
        if (app->m_pActiveWnd == pWnd)
            app->m_pActiveWnd = nullptr;
    }
    // PostQuitMessage posts to the calling thread, so the loop that ends is the one of the thread
    // running this code.
    if (quit)
        ::PostQuitMessage(0);
}

// The system reports HCBT_CREATEWND before it sends WM_NCCREATE and WM_CREATE. Attaching here lets
// the object's own handlers see both of them. Other hook codes are just passed along.
LRESULT CALLBACK CbtHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    ClassLibThreadState* t = AfxThreadState();
    if (nCode == HCBT_CREATEWND)
        ClassLibAttachCreatingWindow(reinterpret_cast<HWND>(wParam));
    return ::CallNextHookEx(t->hHookCbt, nCode, wParam, lParam);
}

// Marks pWnd as the object that the next window created on this thread belongs to. The hook is set
// once per thread and stays for later creations; whether it does anything depends on pWndInit.
void HookWindowCreate(CWnd* pWnd)
{
    ClassLibThreadState* t = AfxThreadState();
    // No module handle is needed because the hook is limited to the current thread and its
    // procedure lies in this process.
    if (!t->hHookCbt)
        t->hHookCbt = ::SetWindowsHookExA(WH_CBT, CbtHook, nullptr, ::GetCurrentThreadId());
    t->pWndInit = pWnd;
}

// Clears the mark and tells whether the hook had used it up. The hook itself stays installed.
bool UnhookWindowCreate()
{
    ClassLibThreadState* t = AfxThreadState();
    // Has to be read before the next line clears the slot: null here means
    // ClassLibAttachCreatingWindow took the object.
    bool attached = t->pWndInit == nullptr;
    t->pWndInit = nullptr;
    return attached;
}

// The child window a notification comes from.
HWND NotifyingChild(HWND hParent, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null result means there is no child to ask, and OnWndMsg then goes straight to the
    // window's own message map.
    switch (message) {
    case WM_COMMAND:
        return reinterpret_cast<HWND>(lParam);
    case WM_NOTIFY:
        return lParam ? reinterpret_cast<NMHDR*>(lParam)->hwndFrom : nullptr;
    case WM_DRAWITEM: {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // For an owner-drawn menu hwndItem holds a menu handle, not a window, so it must not be
        // looked up as a child.
        return (d && d->CtlType != ODT_MENU) ? d->hwndItem : nullptr;
    }
    case WM_MEASUREITEM: {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        // This structure carries a control id and no window handle, so the child is found through
        // its parent.
        return (m && m->CtlType != ODT_MENU) ? ::GetDlgItem(hParent, static_cast<int>(m->CtlID)) : nullptr;
    }
    case WM_COMPAREITEM: {
        auto* c = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam);
        return c ? c->hwndItem : nullptr;
    }
    case WM_DELETEITEM: {
        auto* d = reinterpret_cast<DELETEITEMSTRUCT*>(lParam);
        return d ? d->hwndItem : nullptr;
    }
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
    case WM_HSCROLL: case WM_VSCROLL:
    case WM_VKEYTOITEM: case WM_CHARTOITEM:
        // For the scroll messages lParam is null when the window's own scroll bar sent them; the
        // result is then null and the window handles them itself.
        return reinterpret_cast<HWND>(lParam);
    default:
        return nullptr;
    }
}

// The colour messages have consecutive numbers, 0x0132 to 0x0138, so a range test covers them. The
// same order lets callers subtract WM_CTLCOLORMSGBOX to get the CTLCOLOR_ index.
bool IsCtlColor(UINT m) { return m >= WM_CTLCOLORMSGBOX && m <= WM_CTLCOLORSTATIC; }

// Runs a window-message entry; FALSE when the signature is not one for window messages.
BOOL DispatchEntry(CWnd* w, const AFX_MSGMAP_ENTRY* e, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& r)
{
    // Entries store their handler under one common member-pointer type, and CALL casts it back to
    // the type that nSig stands for. The two must agree: a handler declared with other parameters
    // than its nSig would be called with the wrong arguments.
    AFX_PMSG pfn = e->pfn;
#define CALL(type, ...) (w->*reinterpret_cast<type>(pfn))(__VA_ARGS__)
    // The casts to short keep the sign. A point 5 pixels left of the origin arrives as 0xFFFB;
    // LOWORD alone would make it 65531, the cast makes it -5.
    CPoint pt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    // Handlers that return nothing yield 0, which for most messages means processed; AfxSig_vOWNER
    // is the exception and yields TRUE.
    switch (e->nSig) {
    case AfxSig_vv: CALL(void (CWnd::*)()); r = 0; break;
    case AfxSig_lwl: r = CALL(LRESULT (CWnd::*)(WPARAM, LPARAM), wParam, lParam); break;
    case AfxSig_is:
        r = CALL(int (CWnd::*)(LPCREATESTRUCT), reinterpret_cast<LPCREATESTRUCT>(lParam));
        break;
    case AfxSig_vwii:
        CALL(void (CWnd::*)(UINT, int, int), static_cast<UINT>(wParam), static_cast<short>(LOWORD(lParam)),
             static_cast<short>(HIWORD(lParam)));
        r = 0;
        break;
    case AfxSig_vii:
        CALL(void (CWnd::*)(int, int), static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        r = 0;
        break;
    case AfxSig_bD: r = CALL(BOOL (CWnd::*)(CDC*), CDC::FromHandle(reinterpret_cast<HDC>(wParam))); break;
    case AfxSig_vwp: CALL(void (CWnd::*)(UINT, CPoint), static_cast<UINT>(wParam), pt); r = 0; break;
    // The low word of wParam holds the key flags, the high word a signed amount: 0xFF88 becomes
    // -120, a wheel notch towards the user.
    case AfxSig_bwsp:
        r = CALL(BOOL (CWnd::*)(UINT, short, CPoint), static_cast<UINT>(LOWORD(wParam)),
                 static_cast<short>(HIWORD(wParam)), pt);
        break;
    case AfxSig_vwww:
        CALL(void (CWnd::*)(UINT, UINT, UINT), static_cast<UINT>(wParam), static_cast<UINT>(LOWORD(lParam)),
             static_cast<UINT>(HIWORD(lParam)));
        r = 0;
        break;
    // FromHandle turns a null handle into a null pointer, so handlers that take a CWnd* must be
    // ready for null here and in the cases below.
    case AfxSig_vWp:
        CALL(void (CWnd::*)(CWnd*, CPoint), CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), pt);
        r = 0;
        break;
    case AfxSig_vW: {
        // WM_CAPTURECHANGED names the other window in lParam; the focus and palette messages name
        // it in wParam.
        HWND other = (message == WM_CAPTURECHANGED) ? reinterpret_cast<HWND>(lParam) : reinterpret_cast<HWND>(wParam);
        CALL(void (CWnd::*)(CWnd*), CWnd::FromHandle(other));
        r = 0;
        break;
    }
    case AfxSig_vPOS: CALL(void (CWnd::*)(WINDOWPOS*), reinterpret_cast<WINDOWPOS*>(lParam)); r = 0; break;
    case AfxSig_wp: r = CALL(UINT (CWnd::*)(CPoint), pt); break;
    case AfxSig_bWww:
        r = CALL(BOOL (CWnd::*)(CWnd*, UINT, UINT), CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),
                 static_cast<UINT>(LOWORD(lParam)), static_cast<UINT>(HIWORD(lParam)));
        break;
    case AfxSig_vw: CALL(void (CWnd::*)(UINT_PTR), static_cast<UINT_PTR>(wParam)); r = 0; break;
    case AfxSig_vbw: CALL(void (CWnd::*)(BOOL, UINT), static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); r = 0; break;
    // The position is the high word of wParam and so has 16 bits; a handler that needs a larger
    // range has to ask GetScrollInfo. The scroll bar pointer is null for the window's own bars.
    case AfxSig_vwwW:
        CALL(void (CWnd::*)(UINT, UINT, CScrollBar*), static_cast<UINT>(LOWORD(wParam)),
             static_cast<UINT>(HIWORD(wParam)),
             reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))));
        r = 0;
        break;
    // TRUE tells the sender that the owner-draw request was processed.
    case AfxSig_vOWNER: CALL(void (CWnd::*)(int, void*), static_cast<int>(wParam), reinterpret_cast<void*>(lParam)); r = TRUE; break;
    case AfxSig_hDWw: {
        // The last argument is the CTLCOLOR_ index of the control type: WM_CTLCOLOREDIT, 0x0133,
        // minus 0x0132 gives 1, CTLCOLOR_EDIT.
        HBRUSH hbr = CALL(HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), CDC::FromHandle(reinterpret_cast<HDC>(wParam)),
                          CWnd::FromHandle(reinterpret_cast<HWND>(lParam)),
                          static_cast<UINT>(message - WM_CTLCOLORMSGBOX));
        r = reinterpret_cast<LRESULT>(hbr);
        break;
    }
    case AfxSig_wv: r = CALL(UINT (CWnd::*)()); break;
    case AfxSig_vwWb:
        CALL(void (CWnd::*)(UINT, CWnd*, BOOL), static_cast<UINT>(LOWORD(wParam)),
             CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), static_cast<BOOL>(HIWORD(wParam)));
        r = 0;
        break;
    case AfxSig_vbh: CALL(void (CWnd::*)(BOOL, DWORD), static_cast<BOOL>(wParam), static_cast<DWORD>(lParam)); r = 0; break;
    case AfxSig_vwl: CALL(void (CWnd::*)(UINT, LPARAM), static_cast<UINT>(wParam), lParam); r = 0; break;
    case AfxSig_vb: CALL(void (CWnd::*)(BOOL), static_cast<BOOL>(wParam)); r = 0; break;
    case AfxSig_bv: r = CALL(BOOL (CWnd::*)()); break;
    case AfxSig_vMMI: CALL(void (CWnd::*)(MINMAXINFO*), reinterpret_cast<MINMAXINFO*>(lParam)); r = 0; break;
    case AfxSig_vHDROP: CALL(void (CWnd::*)(HDROP), reinterpret_cast<HDROP>(wParam)); r = 0; break;
    // The handler returns nothing and r is 0. When wParam is FALSE, lParam points to a single
    // RECT, so the handler may then touch rgrc[0] and nothing beyond it.
    case AfxSig_bNCCALC:
        CALL(void (CWnd::*)(BOOL, NCCALCSIZE_PARAMS*), static_cast<BOOL>(wParam),
             reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));
        r = 0;
        break;
    case AfxSig_vMwb:
        CALL(void (CWnd::*)(CMenu*, UINT, BOOL), CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)),
             static_cast<UINT>(LOWORD(lParam)), static_cast<BOOL>(HIWORD(lParam)));
        r = 0;
        break;
    case AfxSig_vws: CALL(void (CWnd::*)(UINT, LPCSTR), static_cast<UINT>(wParam), reinterpret_cast<LPCSTR>(lParam)); r = 0; break;
    // An unknown signature counts as not handled: OnWndMsg falls back to default processing,
    // ReflectChildNotify leaves the message to the parent.
    default:
        return FALSE;
    }
#undef CALL
    return TRUE;
}

}  // namespace

CWnd* ClassLibLookupPermanentWnd(HWND hWnd)
{
    PermanentWnd entry;
    return LookupPermanent(hWnd, entry) ? entry.pWnd : nullptr;
}

// Gives the state recorded when the window was attached, or null when no permanent object has this
// handle.
AFX_MODULE_STATE* ClassLibWindowModuleState(HWND hWnd)
{
    PermanentWnd entry;
    return LookupPermanent(hWnd, entry) ? entry.pState : nullptr;
}

// Cuts the windows attached under pState loose from their objects. The windows live on with their
// earlier procedure and the objects are not deleted; top-level windows are asked to close.
void ClassLibAbandonWindows(AFX_MODULE_STATE* pState)
{
    // The list is built first and worked through after the lock is released. Detach erases from
    // the map, which would break a loop still iterating over it.
    std::vector<std::pair<HWND, CWnd*>> mine;
    {
        ClassLibLock lock(ClassLibProcessLock());
        for (auto& kv : PermanentWnds()) {
            if (kv.second.pState == pState)
                mine.push_back({kv.first, kv.second.pWnd});
        }
    }
    for (auto& w : mine) {
        // Serves to reach m_pfnSuper from a free function. No Access object is created; the cast
        // is sound in practice as long as the class adds no data and no virtual functions.
        struct Access : CWnd {
            static WNDPROC Super(CWnd* p) { return static_cast<Access*>(p)->m_pfnSuper; }
        };
        // Read before Detach below, which sets m_pfnSuper to null.
        WNDPROC super = Access::Super(w.second);
        // The procedure is replaced only while AfxWndProc is the outermost one. If someone
        // subclassed the window later, replacing it would cut them out; their calls still reach
        // AfxWndProc, which finds no entry any more and uses DefWindowProcA.
        if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(w.first, GWLP_WNDPROC)) == &AfxWndProc)
            ::SetWindowLongPtrA(w.first, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super ? super : ::DefWindowProcA));
        w.second->Detach();
        ForgetMainWindow(w.second);
        // Child windows go with their parents. The close request is posted, not sent, so it is
        // handled later by the thread's message loop and by the restored procedure.
        if (!(::GetWindowLongA(w.first, GWL_STYLE) & WS_CHILD))
            ::PostMessageA(w.first, WM_CLOSE, 0, 0);
    }
}

// ---- AfxWndProc -----------------------------------------------------------------------

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    // One procedure serves all attached windows. A handle without an entry, such as one already
    // detached, gets default processing.
    PermanentWnd entry;
    if (!LookupPermanent(hWnd, entry))
        return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
    CWnd* pWnd = entry.pWnd;
    // The window's own module: its application, resources and command routing, whichever
    // module's loop dispatched the message.
    AFX_MAINTAIN_STATE ownState(entry.pState);
    ClassLibThreadState* t = AfxThreadState();
    // Handlers can send further messages, which come back in here and overwrite lastMsg. Saving
    // and restoring it means that a paint handler which triggers WM_ERASEBKGND still finds
    // WM_PAINT in lastMsg when it calls Default() afterwards.
    MSG saved = t->lastMsg;
    t->lastMsg.hwnd = hWnd;
    t->lastMsg.message = nMsg;
    t->lastMsg.wParam = wParam;
    t->lastMsg.lParam = lParam;
    LRESULT r = pWnd->WindowProc(nMsg, wParam, lParam);
    t->lastMsg = saved;
    // The second test skips the cleanup if a handler has already detached the object from this
    // window.
    if (nMsg == WM_NCDESTROY && pWnd->m_hWnd == hWnd) {
        // The window is gone: its control and its drop target let go, it leaves the map, the
        // applications forget it, the object goes.
        ClassLibDestroyControl(pWnd);
        ClassLibRevokeDropTarget(hWnd);
        ForgetMainWindow(pWnd);
        pWnd->Detach();
        // Must stay the last use of pWnd, since an override may delete the object.
        pWnd->PostNcDestroy();
    }
    return r;
}

// ---- CWnd -------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() : m_hWnd(nullptr), m_pfnSuper(nullptr), m_pCtrlSite(nullptr) {}

// Destroys the window if this object is its permanent one. The old procedure is put back and the
// object detached first, so WM_DESTROY and WM_NCDESTROY of this window do not reach the
// half-destroyed object or its PostNcDestroy.
CWnd::~CWnd()
{
    ClassLibDestroyControl(this);
    // A temporary wrapper also has m_hWnd set but is not in the map, so deleting it leaves the
    // window alone.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        // Still owns a live window: destroy it; the window must not call into a dead object.
        HWND h = m_hWnd;
        // With no saved procedure AfxWndProc stays in place; after Detach it finds no entry and
        // hands the messages to DefWindowProcA.
        if (m_pfnSuper)
            ::SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        Detach();
        ::DestroyWindow(h);
    }
}

// Makes no temporary: null means that no object is permanently attached to the handle.
CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    return ClassLibLookupPermanentWnd(hWnd);
}

// Gives the permanent object or, failing that, a temporary wrapper kept in this thread's state.
// Repeated calls on a thread return the same wrapper while it is cached. The thread state holds
// it, so callers neither delete it nor pass it to another thread.
CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    if (CWnd* p = FromHandlePermanent(hWnd))
        return p;
    ClassLibThreadState* t = AfxThreadState();
    // A reference to the map slot: a handle seen for the first time gets a null slot, which the
    // lines below fill.
    CWnd*& temp = t->tempWnd[hWnd];
    if (!temp) {
        temp = new CWnd;
        // Set directly and not through Attach, which keeps the wrapper out of the permanent map.
        // Its destructor will therefore not destroy a window it merely refers to.
        temp->m_hWnd = hWnd;
    }
    return temp;
}

// Like FromHandle, for callers that need an object of a given class. A permanent object counts
// only if it is of that class; otherwise pfnNew makes a temporary, so pfnNew must create an object
// of pClass.
CWnd* CWnd::FromHandleOfClass(HWND hWnd, const CRuntimeClass* pClass, CWnd* (*pfnNew)())
{
    if (!hWnd || !pClass || !pfnNew)
        return nullptr;
    CWnd* p = FromHandlePermanent(hWnd);
    if (p && p->IsKindOf(pClass))
        return p;
    ClassLibThreadState* t = AfxThreadState();
    // Keyed by handle and class together, so one window can have several typed wrappers at once
    // without one replacing another.
    CWnd*& temp = t->tempTypedWnd[std::make_pair(hWnd, pClass)];
    if (!temp) {
        temp = pfnNew();
        temp->m_hWnd = hWnd;
    }
    return temp;
}

// Makes this the permanent object of the window and records the current module state, so the right
// module must be current when it is called. It leaves the window procedure alone: messages reach
// the object only once AfxWndProc is installed. A null handle or an object that already has a
// window is refused.
BOOL CWnd::Attach(HWND hWndNew)
{
    if (!hWndNew || m_hWnd)
        return FALSE;
    m_hWnd = hWndNew;
    MapWnd(hWndNew, this);
    return TRUE;
}

// Ends the tie and returns the handle, or null if there was none. The window itself and its
// procedure are not changed.
HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (h) {
        // Removes the entry only if it is this object's own. A temporary wrapper for the same
        // handle must not unmap the permanent object.
        if (FromHandlePermanent(h) == this)
            MapWnd(h, nullptr);
        m_hWnd = nullptr;
    }
    m_pfnSuper = nullptr;
    return h;
}

// Takes over an existing window. It fails if the handle is no window, if the window already has a
// permanent object, or if this object already has a window.
BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!::IsWindow(hWnd) || FromHandlePermanent(hWnd) || !Attach(hWnd))
        return FALSE;
    // Runs with m_hWnd valid but before AfxWndProc is installed, so messages an override sends to
    // the window still go to the old procedure.
    PreSubclassWindow();
    WNDPROC old = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // If AfxWndProc was already installed it must not be saved as the old procedure: DefWindowProc
    // would call it, and it would come back to DefWindowProc without end.
    if (old != &AfxWndProc)
        m_pfnSuper = old;
    return TRUE;
}

// FALSE for a null parent or when the parent has no control with this id.
BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    if (!pParent)
        return FALSE;
    HWND h = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
    return h ? SubclassWindow(h) : FALSE;
}

// Gives the window its old procedure back and returns the handle, still alive. The procedure comes
// first because Detach clears m_pfnSuper.
HWND CWnd::UnsubclassWindow()
{
    if (!m_hWnd)
        return nullptr;
    if (m_pfnSuper)
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    return Detach();
}

// Registers a window class for this combination of style, cursor, brush and icon, and returns its
// name; the same four values give the same class again. The returned text stays valid, because
// entries are not erased and an unordered_map does not move its elements when it grows.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    static auto* names = new std::unordered_map<std::string, std::string>;
    // Large enough: 12 characters of prefix, up to 8 hex digits, three more colons and three
    // pointers of up to 18 characters make 77, plus the terminator.
    char name[96];
    std::snprintf(name, sizeof name, "ClassLibWnd:%x:%p:%p:%p", nClassStyle, static_cast<void*>(hCursor),
                  static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
    // Held until the name is stored, so two threads asking for the same class cannot both try to
    // register it.
    ClassLibLock lock(ClassLibProcessLock());
    auto it = names->find(name);
    if (it != names->end())
        return it->second.c_str();
    WNDCLASSA wc = {};
    wc.style = nClassStyle;
    // AfxWndProc is not the class procedure; it is set on the single window when the object is
    // attached, and DefWindowProcA then becomes m_pfnSuper.
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = AfxGetClassLibInstance();
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.hIcon = hIcon;
    wc.lpszClassName = name;
    WNDCLASSA existing;
    // A class that is already registered under this name is accepted. On failure nothing is
    // stored, so a later call tries again.
    if (!::GetClassInfoA(wc.hInstance, name, &existing) && !::RegisterClassA(&wc))
        return nullptr;
    auto& stored = (*names)[name];
    stored = name;
    return stored.c_str();
}

HINSTANCE AfxGetClassLibInstance() { return ClassLibModule(); }

// Fills in a default class when the caller gave none. Returning FALSE from an override makes
// CreateEx give up before a window exists.
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass) {
        // A class brush may be a system colour index plus one in place of a real brush; the one
        // added keeps index 0 from looking like no brush.
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                           ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)),
                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
        // The class was registered under the library's instance, so the window has to be created
        // with that instance too.
        cs.hInstance = AfxGetClassLibInstance();
    }
    return TRUE;
}

// Called when the object has its handle but AfxWndProc is not installed yet, both for new windows
// and for subclassed ones.
void CWnd::PreSubclassWindow() {}
// The last call for an object, after WM_NCDESTROY or when PreCreateWindow refuses. An override may
// delete the object here: AfxWndProc and CreateEx use no member after it.
void CWnd::PostNcDestroy() {}

// Creates the window and attaches this object while CreateWindowExA is still running, so
// WM_NCCREATE and WM_CREATE already reach its handlers. Fails if the object already has a window.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    if (m_hWnd)
        return FALSE;
    // The arguments travel in a structure so that PreCreateWindow can change them; from there on
    // the values in cs count, not the parameters.
    CREATESTRUCTA cs = {};
    cs.dwExStyle = static_cast<LONG>(dwExStyle);
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    // A class of AfxRegisterWndClass belongs to the class library's instance, whichever
    // module creates the window: the system finds a module's own classes by instance only.
    WNDCLASSA known;
    if (cs.lpszClass && !::GetClassInfoA(cs.hInstance, cs.lpszClass, &known) &&
        ::GetClassInfoA(AfxGetClassLibInstance(), cs.lpszClass, &known))
        cs.hInstance = AfxGetClassLibInstance();
    // Set right before the creation call: a window created on this thread in between would be
    // taken for this object's.
    HookWindowCreate(this);
    HWND h = ::CreateWindowExA(static_cast<DWORD>(cs.dwExStyle), cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style),
                               cs.x, cs.y, cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // If the hook did not run, the mark must still go, or the next unrelated window on this thread
    // would be attached to this object.
    UnhookWindowCreate();
    if (!h) {
        // WM_NCDESTROY has already detached the object when creation failed half-way.
        if (m_hWnd)
            Detach();
        return FALSE;
    }
    // TRUE requires that the hook attached the object to this very window and that it is still
    // attached.
    return m_hWnd == h;
}

// Turns corners into a size: {10, 20, 110, 70} creates a window of 100 by 50 at (10, 20). The id
// goes in as the menu handle, which is where the system expects it for a child window.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

// Forces WS_CHILD. The context is passed as the creation parameter and so arrives in
// lpCreateParams of WM_CREATE.
BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

// WM_NCDESTROY is handled inside this call, so on success the object is normally detached when it
// returns, and a PostNcDestroy override may have deleted it.
BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

// FALSE lets the message be translated and dispatched as usual.
BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Offers a message to its target window and then to the parents, each in its own module state,
// until one takes it. Windows without a permanent object are passed over. A thread message has no
// window, so the loop does not run and the result is FALSE.
BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
        PermanentWnd entry;
        if (LookupPermanent(h, entry)) {
            AFX_MAINTAIN_STATE ownState(entry.pState);
            if (entry.pWnd->PreTranslateMessage(pMsg))
                return TRUE;
        }
        // Tested after the offer, so the stop window and the top-level window get their turn as
        // well. Stopping at the first window without WS_CHILD matters because GetParent of a popup
        // returns its owner, and the walk would go on there.
        if (h == hWndStop || !(::GetWindowLongA(h, GWL_STYLE) & WS_CHILD))
            break;
    }
    return FALSE;
}

// Turns a client rectangle into a window rectangle, in place. adjustBorder leaves the client edge
// out of the sum; adjustOutside adds the scroll bars, which AdjustWindowRectEx does not count.
void CWnd::CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType)
{
    DWORD style = GetStyle();
    DWORD exStyle = GetExStyle();
    if (nAdjustType == adjustBorder)
        exStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
    // For a child window the menu field holds its id, so GetMenu is asked only for other windows.
    BOOL menu = !(style & WS_CHILD) && ::GetMenu(m_hWnd) != nullptr;
    ::AdjustWindowRectEx(lpClientRect, style, menu, exStyle);
    // With a scroll bar 17 pixels wide, WS_VSCROLL moves a right edge of 200 to 217; left and top
    // stay as they are.
    if (nAdjustType == adjustOutside) {
        if (style & WS_VSCROLL)
            lpClientRect->right += ::GetSystemMetrics(SM_CXVSCROLL);
        if (style & WS_HSCROLL)
            lpClientRect->bottom += ::GetSystemMetrics(SM_CYHSCROLL);
    }
}

// Passes the request to the current module's application; without one nothing happens.
void CWnd::WinHelp(DWORD_PTR dwData, UINT nCmd)
{
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(dwData, nCmd);
}

// A message that OnWndMsg handles gets no default processing, unless the handler itself calls
// Default().
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT r = 0;
    if (!OnWndMsg(message, wParam, lParam, &r))
        r = DefWindowProc(message, wParam, lParam);
    return r;
}

// The saved procedure is called through CallWindowProcA because SetWindowLongPtr may return a
// special value, not a plain function address, when ANSI and Unicode procedures meet.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Runs default processing for the message being handled, with the parameters it arrived with.
// Meaningful only inside a message handler.
LRESULT CWnd::Default()
{
    const MSG* m = GetCurrentMessage();
    return DefWindowProc(m->message, m->wParam, m->lParam);
}

// Points into the thread state, and the contents change while nested messages run; copy the MSG to
// keep it.
const MSG* CWnd::GetCurrentMessage() { return &AfxThreadState()->lastMsg; }

// TRUE means handled, with the result in *pResult if the caller passed one. Commands and
// notifications leave through OnCommand and OnNotify and are not looked up as plain messages.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT r = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        if (pResult)
            *pResult = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        // Null is turned away here because OnNotify reads the header without a test of its own.
        if (!lParam || !OnNotify(wParam, lParam, &r))
            return FALSE;
        if (pResult)
            *pResult = r;
        return TRUE;
    }
    if (HWND child = NotifyingChild(m_hWnd, message, wParam, lParam)) {
        // The child goes first; if it takes the message, this window's own handler is not called.
        // The comparison keeps a window from reflecting a message to itself.
        if (child != m_hWnd && ReflectLastMsg(child, &r)) {
            if (pResult)
                *pResult = r;
            return TRUE;
        }
    }
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), message, 0, 0);
    if (!e && IsCtlColor(message)) {
        // ON_WM_CTLCOLOR lists each colour message; nothing more to look for.
    }
    if (!e)
        return FALSE;
    if (!DispatchEntry(this, e, message, wParam, lParam, r))
        return FALSE;
    if (pResult)
        *pResult = r;
    return TRUE;
}

// Handles a control's notification as well as a menu or accelerator command. An accelerator with
// wParam 0x00010064 has id 100 and high word 1, a menu item has 0 there; both become CN_COMMAND,
// so one map entry serves both.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    HWND hCtl = reinterpret_cast<HWND>(lParam);
    int nCode = HIWORD(wParam);
    if (hCtl) {
        if (hCtl != m_hWnd && ReflectLastMsg(hCtl))
            return TRUE;
    } else {
        nCode = CN_COMMAND;   // menus and accelerators alike
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

// Offers the notification to the sending control first, then routes it by control id. The header
// and the result pointer travel together in an AFX_NOTIFY so that the handler can set the result.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* p = reinterpret_cast<NMHDR*>(lParam);
    if (p->hwndFrom && p->hwndFrom != m_hWnd && ReflectLastMsg(p->hwndFrom, pResult))
        return TRUE;
    AFX_NOTIFY notify = {pResult, p};
    return OnCmdMsg(static_cast<UINT>(p->idFrom), CN_NOTIFY, &notify, nullptr);
}

// Passes the current message to the child's object, if it has a permanent one. The parameters come
// from lastMsg, so it may be called only while the parent is handling that message.
BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult)
{
    CWnd* child = FromHandlePermanent(hWndChild);
    if (!child)
        return FALSE;
    const MSG* m = GetCurrentMessage();
    return child->OnChildNotify(m->message, m->wParam, m->lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Looks in the control's own map for a handler of a message sent to its parent. Such entries are
// stored at WM_REFLECT_BASE plus the message number, which keeps them apart from messages the
// control gets itself. FALSE leaves the message to the parent.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const AFX_MSGMAP* map = GetMessageMap();
    const AFX_MSGMAP_ENTRY* e = nullptr;
    LRESULT r = 0;
    switch (message) {
    case WM_COMMAND:
        e = FindMessageEntry(map, WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0);
        // The signature is checked before the stored pointer is used, since the call is only right
        // for a handler of that type.
        if (!e || e->nSig != AfxSig_cmd)
            return FALSE;
        (this->*e->pfn)();
        r = 1;
        break;
    case WM_NOTIFY: {
        NMHDR* p = reinterpret_cast<NMHDR*>(lParam);
        if (!p)
            return FALSE;
        // The entry is matched by notification code; r starts at 0 and is what the sender gets if
        // the handler does not set it.
        e = FindMessageEntry(map, WM_REFLECT_BASE + WM_NOTIFY, p->code, 0);
        if (!e || e->nSig != AfxSig_notify)
            return FALSE;
        (this->*reinterpret_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(p, &r);
        break;
    }
    case WM_DRAWITEM: case WM_MEASUREITEM:
        e = FindMessageEntry(map, WM_REFLECT_BASE + message, 0, 0);
        if (!e || e->nSig != AfxSig_vPtr)
            return FALSE;
        (this->*reinterpret_cast<void (CWnd::*)(void*)>(e->pfn))(reinterpret_cast<void*>(lParam));
        r = TRUE;
        break;
    default:
        if (IsCtlColor(message)) {
            // All colour messages share this one entry. The handler learns the control type from
            // its second argument: WM_CTLCOLORSTATIC, 0x0138, minus 0x0132 gives 6.
            e = FindMessageEntry(map, WM_REFLECT_BASE + 0x0019, 0, 0);
            if (!e || e->nSig != AfxSig_hDw)
                return FALSE;
            HBRUSH hbr = (this->*reinterpret_cast<HBRUSH (CWnd::*)(CDC*, UINT)>(e->pfn))(
                CDC::FromHandle(reinterpret_cast<HDC>(wParam)), message - WM_CTLCOLORMSGBOX);
            if (!hbr)
                return FALSE;   // the parent's handler decides
            r = reinterpret_cast<LRESULT>(hbr);
            break;
        }
        // Other reflected messages, such as scrolling, use the same signatures as direct ones and
        // so go through DispatchEntry.
        e = FindMessageEntry(map, WM_REFLECT_BASE + message, 0, 0);
        if (!e || !DispatchEntry(this, e, message, wParam, lParam, r))
            return FALSE;
        break;
    }
    if (pResult)
        *pResult = r;
    return TRUE;
}

void CWnd::DrawItem(LPDRAWITEMSTRUCT) {}
void CWnd::MeasureItem(LPMEASUREITEMSTRUCT) {}

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType)
{
    if (!lpszCaption)
        lpszCaption = AfxGetAppName();
    return AfxShowMessageBox(GetSafeHwnd(), lpszText, lpszCaption, nType);
}

// ---- wrappers ---------------------------------------------------------------------------

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const { return ::SendMessageA(m_hWnd, message, wParam, lParam); }
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const { return ::PostMessageA(m_hWnd, message, wParam, lParam); }

// Sends to the children from the top of the Z order down and, with bDeep, to their children too.
// The next sibling is asked of h after h has handled the message, so h has to survive it for the
// walk to go on.
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep)
{
    for (HWND h = ::GetTopWindow(m_hWnd); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        ::SendMessageA(h, message, wParam, lParam);
        if (bDeep && ::GetTopWindow(h)) {
            CWnd* w = FromHandle(h);
            w->SendMessageToDescendants(message, wParam, lParam, TRUE);
        }
    }
}

DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }

namespace {
// Removes first and adds second, so a bit named in both ends up set: 5 with 4 removed and 2 added
// gives 3. FALSE means that nothing changed.
BOOL ModifyLong(HWND h, int index, DWORD remove, DWORD add, UINT nFlags)
{
    DWORD style = static_cast<DWORD>(::GetWindowLongA(h, index));
    DWORD fresh = (style & ~remove) | add;
    if (style == fresh)
        return FALSE;
    ::SetWindowLongA(h, index, static_cast<LONG>(fresh));
    // The caller's flags, SWP_FRAMECHANGED for example, are applied with position, size, Z order
    // and activation left alone. With 0 the style changes but the window is not updated for it.
    if (nFlags)
        ::SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}
}  // namespace

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) { return ModifyLong(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags); }
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) { return ModifyLong(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
int CWnd::SetDlgCtrlID(int nID) { return static_cast<int>(::SetWindowLongPtrA(m_hWnd, GWLP_ID, nID)); }
CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::SetParent(CWnd* pWndNewParent) { return FromHandle(::SetParent(m_hWnd, pWndNewParent->GetSafeHwnd())); }
// A child window has no owner, so its parent stands in.
CWnd* CWnd::GetOwner() const
{
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    return FromHandle(owner ? owner : ::GetParent(m_hWnd));
}
void CWnd::SetOwner(CWnd* pOwnerWnd) { ::SetWindowLongPtrA(m_hWnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(pOwnerWnd->GetSafeHwnd())); }
// Climbs until a window without WS_CHILD, which may be this window itself.
CWnd* CWnd::GetTopLevelParent() const
{
    HWND h = m_hWnd;
    while (h && (::GetWindowLongA(h, GWL_STYLE) & WS_CHILD))
        h = ::GetParent(h);
    return FromHandle(h);
}
CWnd* CWnd::GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
CWnd* CWnd::GetNextWindow(UINT nFlag) const { return FromHandle(::GetWindow(m_hWnd, nFlag)); }
CWnd* CWnd::GetLastActivePopup() const { return FromHandle(::GetLastActivePopup(m_hWnd)); }
BOOL CWnd::IsChild(const CWnd* pWnd) const { return ::IsChild(m_hWnd, pWnd->GetSafeHwnd()); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) { ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint); }
void CWnd::MoveWindow(LPCRECT r, BOOL bRepaint) { MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, bRepaint); }
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // The special insert-after values (HWND_TOP, HWND_TOPMOST...) arrive as pointers too.
    HWND after = reinterpret_cast<HWND>(const_cast<CWnd*>(pWndInsertAfter));
    // 0, 1, -1 and -2 are HWND_TOP, HWND_BOTTOM, HWND_TOPMOST and HWND_NOTOPMOST and are passed on
    // unchanged; reading m_hWnd through them would crash. Other values are real objects.
    UINT_PTR v = reinterpret_cast<UINT_PTR>(pWndInsertAfter);
    if (v > 2 && v != static_cast<UINT_PTR>(-1) && v != static_cast<UINT_PTR>(-2))
        after = pWndInsertAfter->m_hWnd;
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, nFlags);
}
void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
void CWnd::ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
// Treats the rectangle as two adjacent points. With the client origin at (100, 50) on the screen,
// {0, 0, 20, 10} becomes {100, 50, 120, 60}.
void CWnd::ClientToScreen(LPRECT r) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(r));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(r) + 1);
}
void CWnd::ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
void CWnd::ScreenToClient(LPRECT r) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(r));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(r) + 1);
}
void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const { ::MapWindowPoints(m_hWnd, pwndTo->GetSafeHwnd(), lpPoint, nCount); }
// A count of 2 makes the system treat the points as a rectangle, which keeps left and right in
// order when a window is mirrored.
void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const { ::MapWindowPoints(m_hWnd, pwndTo->GetSafeHwnd(), reinterpret_cast<LPPOINT>(lpRect), 2); }

// Centres the window on the given window, else on its parent or owner, else on the work area of
// the screen.
void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    HWND centerOn = pAlternateOwner ? pAlternateOwner->m_hWnd : nullptr;
    if (!centerOn)
        centerOn = (GetStyle() & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    RECT area, me;
    // A top-level window is placed in screen coordinates, so the other window's screen rectangle
    // is used; a child is placed relative to its parent's client area, so the client rectangle is.
    if (centerOn && !(GetStyle() & WS_CHILD)) {
        ::GetWindowRect(centerOn, &area);
    } else if (centerOn) {
        ::GetClientRect(centerOn, &area);
    } else {
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    }
    ::GetWindowRect(m_hWnd, &me);
    int w = me.right - me.left, h = me.bottom - me.top;
    // A window of 200 by 100 in an area of 800 by 600 goes to (300, 250). Nothing is clamped: a
    // width of 1000 would give x = -100.
    int x = (area.left + area.right - w) / 2, y = (area.top + area.bottom - h) / 2;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
void CWnd::SetWindowText(LPCSTR s) { ::SetWindowTextA(m_hWnd, s); }
int CWnd::GetWindowText(LPSTR buf, int n) const { return ::GetWindowTextA(m_hWnd, buf, n); }
// The buffer needs one character more for the terminator. The reported length can be larger than
// the real text, so the string is cut to what was actually copied.
void CWnd::GetWindowText(CString& rString) const
{
    int n = ::GetWindowTextLengthA(m_hWnd);
    char* buf = rString.GetBuffer(n + 1);
    int got = ::GetWindowTextA(m_hWnd, buf, n + 1);
    rString.ReleaseBuffer(got < 0 ? 0 : got);
}
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
// The window keeps the handle but does not own the font, so the font has to outlive its use there.
void CWnd::SetFont(CFont* pFont, BOOL bRedraw) { SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont->GetSafeHandle()), bRedraw); }
CFont* CWnd::GetFont() const { return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT))); }
HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) { return reinterpret_cast<HICON>(SendMessage(WM_SETICON, bBigIcon, reinterpret_cast<LPARAM>(hIcon))); }
HICON CWnd::GetIcon(BOOL bBigIcon) const { return reinterpret_cast<HICON>(SendMessage(WM_GETICON, bBigIcon)); }
void CWnd::SetRedraw(BOOL bRedraw) { SendMessage(WM_SETREDRAW, bRedraw); }
void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::InvalidateRect(LPCRECT r, BOOL bErase) { ::InvalidateRect(m_hWnd, r, bErase); }
void CWnd::InvalidateRgn(CRgn* pRgn, BOOL bErase) { ::InvalidateRgn(m_hWnd, static_cast<HRGN>(pRgn->GetSafeHandle()), bErase); }
void CWnd::ValidateRect(LPCRECT r) { ::ValidateRect(m_hWnd, r); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
BOOL CWnd::RedrawWindow(LPCRECT r, CRgn* rgn, UINT flags) { return ::RedrawWindow(m_hWnd, r, static_cast<HRGN>(rgn->GetSafeHandle()), flags); }
BOOL CWnd::GetUpdateRect(LPRECT r, BOOL bErase) { return ::GetUpdateRect(m_hWnd, r, bErase); }
void CWnd::ScrollWindow(int x, int y, LPCRECT r, LPCRECT clip) { ::ScrollWindow(m_hWnd, x, y, r, clip); }
int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw) { return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw); }
int CWnd::GetScrollPos(int nBar) const { return ::GetScrollPos(m_hWnd, nBar); }
void CWnd::SetScrollRange(int nBar, int nMin, int nMax, BOOL bRedraw) { ::SetScrollRange(m_hWnd, nBar, nMin, nMax, bRedraw); }
void CWnd::GetScrollRange(int nBar, LPINT pMin, LPINT pMax) const { ::GetScrollRange(m_hWnd, nBar, pMin, pMax); }
// Returns TRUE because the system call returns the scroll position, and a position of 0 would look
// like failure.
BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO si, BOOL bRedraw)
{
    si->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(m_hWnd, nBar, si, bRedraw);
    return TRUE;
}
// The mask comes from nMask and overwrites whatever the caller put into fMask.
BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO si, UINT nMask)
{
    si->cbSize = sizeof(SCROLLINFO);
    si->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, nBar, si);
}
void CWnd::ShowScrollBar(UINT nBar, BOOL bShow) { ::ShowScrollBar(m_hWnd, static_cast<int>(nBar), bShow); }
UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC fn) { return ::SetTimer(m_hWnd, nIDEvent, nElapse, fn); }
BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
// The DC has to be given back with ReleaseDC, on the same thread.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* pDC) { return ::ReleaseDC(m_hWnd, pDC->GetSafeHdc()); }
// Needs a matching EndPaint with the same structure.
CDC* CWnd::BeginPaint(LPPAINTSTRUCT ps) { return CDC::FromHandle(::BeginPaint(m_hWnd, ps)); }
void CWnd::EndPaint(LPPAINTSTRUCT ps) { ::EndPaint(m_hWnd, ps); }
void CWnd::DragAcceptFiles(BOOL bAccept) { ::DragAcceptFiles(m_hWnd, bAccept); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
// After success the system owns the region, and the caller must not use or delete the handle any
// more.
BOOL CWnd::SetWindowRgn(HRGN hRgn, BOOL bRedraw) { return ::SetWindowRgn(m_hWnd, hRgn, bRedraw) != 0; }
BOOL CWnd::FlashWindow(BOOL bInvert) { return ::FlashWindow(m_hWnd, bInvert); }
BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* p) const
{
    p->length = sizeof(WINDOWPLACEMENT);
    return ::GetWindowPlacement(m_hWnd, p);
}
// Unlike GetWindowPlacement above, this does not fill in length; the caller has to set it.
BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* p) { return ::SetWindowPlacement(m_hWnd, p); }
CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
BOOL CWnd::SetMenu(CMenu* pMenu) { return ::SetMenu(m_hWnd, pMenu->GetSafeHmenu()); }
void CWnd::DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
CMenu* CWnd::GetSystemMenu(BOOL bRevert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert)); }
CWnd* CWnd::ChildWindowFromPoint(POINT point) const { return FromHandle(::ChildWindowFromPoint(m_hWnd, point)); }

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendDlgItemMessageA(m_hWnd, nID, message, wParam, lParam);
}
void CWnd::SetDlgItemText(int nID, LPCSTR s) { ::SetDlgItemTextA(m_hWnd, nID, s); }
int CWnd::GetDlgItemText(int nID, LPSTR s, int n) const { return static_cast<int>(::GetDlgItemTextA(m_hWnd, nID, s, n)); }
// A missing control gives an empty string and 0, so the result alone does not tell it from an
// empty one.
int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    HWND h = ::GetDlgItem(m_hWnd, nID);
    if (!h) {
        rString.Empty();
        return 0;
    }
    FromHandle(h)->GetWindowText(rString);
    return rString.GetLength();
}
void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) { ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned); }
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const { return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned); }
void CWnd::CheckDlgButton(int nID, UINT nCheck) { ::CheckDlgButton(m_hWnd, nID, nCheck); }
UINT CWnd::IsDlgButtonChecked(int nID) const { return ::IsDlgButtonChecked(m_hWnd, nID); }
void CWnd::CheckRadioButton(int a, int b, int c) { ::CheckRadioButton(m_hWnd, a, b, c); }

CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
CWnd* CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
CWnd* CWnd::GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
CWnd* CWnd::WindowFromPoint(POINT point) { return FromHandle(::WindowFromPoint(point)); }
CWnd* CWnd::FindWindow(LPCSTR c, LPCSTR w) { return FromHandle(::FindWindowA(c, w)); }

// ---- default handlers: hand the message on -----------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
// This and the handlers below ignore their arguments, since Default() takes the message from
// lastMsg. An override that calls its base with changed arguments therefore does not change what
// the system gets.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
UINT CWnd::OnNcHitTest(CPoint) { return static_cast<UINT>(Default()); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }
void CWnd::OnNcPaint() { Default(); }
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnPaletteChanged(CWnd*) { Default(); }
BOOL CWnd::OnQueryNewPalette() { return static_cast<BOOL>(Default()); }
void CWnd::OnCancelMode() { Default(); }
void CWnd::OnSettingChange(UINT, LPCSTR) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }

IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
CScrollBar::CScrollBar() {}
CScrollBar::~CScrollBar() {}

// Joins the window being created to the object CreateEx left in pWndInit, then routes its messages
// through AfxWndProc. Without a waiting object the window belongs to other code and is left alone.
void ClassLibAttachCreatingWindow(HWND hWnd)
{
    ClassLibThreadState* t = AfxThreadState();
    CWnd* pWnd = t->pWndInit;
    if (!pWnd)
        return;
    // Emptied before any further call, so a window created from within PreSubclassWindow is not
    // attached to this object as well. The null also tells UnhookWindowCreate that the object was
    // used.
    t->pWndInit = nullptr;
    pWnd->Attach(hWnd);
    pWnd->PreSubclassWindow();
    WNDPROC old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // Gives this free function write access to m_pfnSuper, the way ClassLibAbandonWindows reads
    // it.
    struct Access : CWnd {
        static void SetSuper(CWnd* w, WNDPROC p) { static_cast<Access*>(w)->m_pfnSuper = p; }
    };
    // As in SubclassWindow, AfxWndProc must not become its own fallback.
    if (old != &AfxWndProc)
        Access::SetSuper(pWnd, old);
}
