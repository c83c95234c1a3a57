/*
 * Routes commands, notifications and update requests to handlers found in message maps, and
 * manages the wait cursor. OnCmdMsg turns an ID and a code into a map search, FindMessageEntry
 * walks the maps from the most derived class to its bases, and the entry's signature decides how
 * the handler is called. CCmdUI::DoUpdate takes the same route with itself as the extra argument,
 * so a handler can set the state of a menu item or toolbar button. BeginWaitCursor and
 * EndWaitCursor share a counter in the thread state and must be paired, while CWaitCursor keeps
 * the previous cursor itself.
 */
#include "CCmdTarget.h"

#include "ThreadState.h"

#include <commctrl.h>

#include "CWnd.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CCmdTarget::CCmdTarget() {}
CCmdTarget::~CCmdTarget() {}

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP* pMap, UINT nMsg, UINT nCode, UINT nID)
{
    // A derived class's map is searched before its base's, so the first match found overrides
    // those further up.
    for (; pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e && e->nSig != AfxSig_end; ++e) {
            UINT msg = e->pnRegisteredMessage ? *e->pnRegisteredMessage : e->nMessage;
            // A registered message gets its number at run time; while that is still 0 the entry
            // must be skipped, or it would match a search for message 0.
            if (e->pnRegisteredMessage && msg == 0)
                continue;   // not registered yet
            // Both ends of the ID range count: an entry for 100 to 105 takes 100 and 105 but not
            // 106.
            if (msg == nMsg && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID)
                return e;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    const AFX_MSGMAP* map = GetMessageMap();
    const AFX_MSGMAP_ENTRY* e;
    if (nCode == CN_UPDATE_COMMAND_UI) {
        e = FindMessageEntry(map, CLASSLIB_WM_UPDATE_COMMAND_UI, 0, nID);
    } else if (nCode == CN_NOTIFY) {
        AFX_NOTIFY* n = static_cast<AFX_NOTIFY*>(pExtra);
        if (!n || !n->pNMHDR)
            return FALSE;
        e = FindMessageEntry(map, WM_NOTIFY, n->pNMHDR->code, nID);
    } else {
        e = FindMessageEntry(map, WM_COMMAND, static_cast<UINT>(nCode), nID);
    }
    if (!e)
        return FALSE;
    // With a handler record the call is only a question: the target and the handler are filled in
    // and nothing runs.
    if (pHandlerInfo) {
        pHandlerInfo->pTarget = this;
        pHandlerInfo->pmf = e->pfn;
        return TRUE;
    }
    // pfn is stored under one common type, so it has to be cast back to the handler's real
    // parameter list before the call.
    switch (e->nSig) {
    case AfxSig_cmd:
        (this->*e->pfn)();
        return TRUE;
    case AfxSig_cmd_range:
        (this->*reinterpret_cast<void (CCmdTarget::*)(UINT)>(e->pfn))(nID);
        return TRUE;
    case AfxSig_cmdui: {
        CCmdUI* ui = static_cast<CCmdUI*>(pExtra);
        (this->*reinterpret_cast<void (CCmdTarget::*)(CCmdUI*)>(e->pfn))(ui);
        return TRUE;
    }
    case AfxSig_notify: {
        AFX_NOTIFY* n = static_cast<AFX_NOTIFY*>(pExtra);
        (this->*reinterpret_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(n->pNMHDR, n->pResult);
        return TRUE;
    }
    case AfxSig_notify_range: {
        AFX_NOTIFY* n = static_cast<AFX_NOTIFY*>(pExtra);
        (this->*reinterpret_cast<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(e->pfn))(nID, n->pNMHDR, n->pResult);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

void CCmdTarget::BeginWaitCursor()
{
    ClassLibThreadState* t = AfxThreadState();
    HCURSOR prev = ::SetCursor(::LoadCursorA(nullptr, MAKEINTRESOURCEA(32514) /* IDC_WAIT */));
    // Only the outermost call saves the cursor; a nested one would save the wait cursor itself.
    if (t->nWaitCursor++ == 0)
        t->hcurWaitCursorRestore = prev;
}

void CCmdTarget::EndWaitCursor()
{
    ClassLibThreadState* t = AfxThreadState();
    if (t->nWaitCursor > 0 && --t->nWaitCursor == 0)
        ::SetCursor(t->hcurWaitCursorRestore ? t->hcurWaitCursorRestore
                                              : ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512) /* IDC_ARROW */));
}

void CCmdTarget::RestoreWaitCursor()
{
    if (AfxThreadState()->nWaitCursor > 0)
        ::SetCursor(::LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)));
}

CCmdUI::CCmdUI()
    : m_nID(0), m_nIndex(0), m_hMenu(nullptr), m_pOther(nullptr), m_bEnabled(TRUE), m_nCheck(0),
      m_bEnableChanged(FALSE)
{
}
CCmdUI::~CCmdUI() {}

void CCmdUI::Enable(BOOL bOn)
{
    m_bEnabled = bOn;
    m_bEnableChanged = TRUE;
    if (m_hMenu)
        ::EnableMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    else if (m_pOther)
        ::SendMessageA(m_pOther->GetSafeHwnd(), TB_ENABLEBUTTON, m_nID, MAKELONG(bOn ? 1 : 0, 0));
}

void CCmdUI::SetCheck(int nCheck)
{
    m_nCheck = nCheck;
    if (m_hMenu)
        ::CheckMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    else if (m_pOther)
        ::SendMessageA(m_pOther->GetSafeHwnd(), TB_CHECKBUTTON, m_nID, MAKELONG(nCheck ? 1 : 0, 0));
}

void CCmdUI::SetText(LPCSTR lpszText)
{
    if (m_hMenu && lpszText) {
        // ModifyMenuA replaces the item's flags as well, so its grayed and checked state is read
        // first and passed back.
        UINT state = ::GetMenuState(m_hMenu, m_nIndex, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
        ::ModifyMenuA(m_hMenu, m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, lpszText);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler)
{
    m_bEnableChanged = FALSE;
    if (!pTarget)
        return FALSE;
    BOOL handled = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    // No update handler answered, so the item is enabled only if a handler exists for the command
    // itself; the record makes this a lookup that doesn't run it.
    if (!handled && bDisableIfNoHandler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info = {nullptr, nullptr};
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, nullptr, &info));
    }
    return handled;
}

CWaitCursor::CWaitCursor() : m_hPrev(::SetCursor(::LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)))) {}
CWaitCursor::~CWaitCursor()
{
    ::SetCursor(m_hPrev ? m_hPrev : ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)));
}
void CWaitCursor::Restore() { ::SetCursor(::LoadCursorA(nullptr, MAKEINTRESOURCEA(32514))); }
