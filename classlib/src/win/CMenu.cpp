/*
 * Wraps menu handles in owning objects. Attach registers an owner in a process-wide map under the
 * process lock, and Detach undoes this before DestroyMenu frees the menu. FromHandle returns the
 * owner or a per-thread temporary wrapper that lasts until ClassLibDeleteTempMenus.
 */
#include "CMenu.h"

#include <unordered_map>

#include "CWnd.h"
#include "ModuleState.h"
#include "ThreadState.h"

namespace {

std::unordered_map<HMENU, CMenu*>& Permanent()
{
    static auto* map = new std::unordered_map<HMENU, CMenu*>;
    return *map;
}

struct TempMenus {
    std::unordered_map<HMENU, CMenu*> map;
};
thread_local TempMenus* t_temp = nullptr;

// Takes the lock itself and releases it on return, so callers need not hold it.
CMenu* LookupPermanent(HMENU h)
{
    ClassLibLock lock(ClassLibProcessLock());
    auto it = Permanent().find(h);
    return it == Permanent().end() ? nullptr : it->second;
}

}  // namespace

void ClassLibDeleteTempMenus()
{
    if (!t_temp)
        return;
    auto map = std::move(t_temp->map);
    t_temp->map.clear();
    for (auto& kv : map) {
        // Clearing the handle keeps the destructor from destroying a borrowed menu.
        kv.second->m_hMenu = nullptr;
        delete kv.second;
    }
}

IMPLEMENT_DYNCREATE(CMenu, CObject)

CMenu::CMenu() : m_hMenu(nullptr) {}
// A menu assigned to a window is destroyed with that window, so call Detach before this object
// goes away.
CMenu::~CMenu() { DestroyMenu(); }

CMenu* CMenu::FromHandle(HMENU h)
{
    if (!h)
        return nullptr;
    if (CMenu* p = LookupPermanent(h))
        return p;
    if (!t_temp)
        t_temp = new TempMenus;
    CMenu*& temp = t_temp->map[h];
    if (!temp) {
        temp = new CMenu;
        temp->m_hMenu = h;
    }
    return temp;
}

// Needs an empty object: it returns FALSE while m_hMenu is set.
BOOL CMenu::Attach(HMENU h)
{
    if (!h || m_hMenu)
        return FALSE;
    m_hMenu = h;
    ClassLibLock lock(ClassLibProcessLock());
    Permanent()[h] = this;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    if (h && LookupPermanent(h) == this) {
        ClassLibLock lock(ClassLibProcessLock());
        Permanent().erase(h);
    }
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
BOOL CMenu::LoadMenu(LPCSTR name)
{
    HINSTANCE h = AfxFindResourceHandle(name, MAKEINTRESOURCEA(4) /* RT_MENU */);
    return Attach(::LoadMenuA(h, name));
}
BOOL CMenu::LoadMenu(UINT nID) { return LoadMenu(MAKEINTRESOURCEA(nID)); }
// The system destroys submenus along with the menu, so wrappers for them become stale.
BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    return ::DestroyMenu(Detach());
}

BOOL CMenu::AppendMenu(UINT f, UINT_PTR id, LPCSTR s) { return ::AppendMenuA(m_hMenu, f, id, s); }
BOOL CMenu::InsertMenu(UINT p, UINT f, UINT_PTR id, LPCSTR s) { return ::InsertMenuA(m_hMenu, p, f, id, s); }
BOOL CMenu::ModifyMenu(UINT p, UINT f, UINT_PTR id, LPCSTR s) { return ::ModifyMenuA(m_hMenu, p, f, id, s); }
// Also destroys a submenu opened by the item, whereas RemoveMenu leaves it alive for reuse.
BOOL CMenu::DeleteMenu(UINT p, UINT f) { return ::DeleteMenu(m_hMenu, p, f); }
BOOL CMenu::RemoveMenu(UINT p, UINT f) { return ::RemoveMenu(m_hMenu, p, f); }
// Returns the previous state; a missing item's -1 becomes 0xFFFFFFFF.
UINT CMenu::EnableMenuItem(UINT id, UINT e) { return static_cast<UINT>(::EnableMenuItem(m_hMenu, id, e)); }
UINT CMenu::CheckMenuItem(UINT id, UINT c) { return ::CheckMenuItem(m_hMenu, id, c); }
BOOL CMenu::CheckMenuRadioItem(UINT a, UINT b, UINT c, UINT f) { return ::CheckMenuRadioItem(m_hMenu, a, b, c, f); }
UINT CMenu::GetMenuState(UINT id, UINT f) const { return ::GetMenuState(m_hMenu, id, f); }
int CMenu::GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
UINT CMenu::GetMenuItemID(int p) const { return ::GetMenuItemID(m_hMenu, p); }
int CMenu::GetMenuString(UINT id, CString& r, UINT f) const
{
    // The null buffer asks only for the length. For "Open" it is 4, and the second call gets 5 for
    // the terminator. 0 covers both a missing item and one without text.
    int n = ::GetMenuStringA(m_hMenu, id, nullptr, 0, f);
    if (n <= 0) {
        r.Empty();
        return 0;
    }
    int got = ::GetMenuStringA(m_hMenu, id, r.GetBuffer(n + 1), n + 1, f);
    r.ReleaseBuffer(got < 0 ? 0 : got);
    return got;
}
// The parent menu keeps ownership; the result is null if the item opens no submenu.
CMenu* CMenu::GetSubMenu(int p) const { return FromHandle(::GetSubMenu(m_hMenu, p)); }
BOOL CMenu::SetDefaultItem(UINT item, BOOL byPos) { return ::SetMenuDefaultItem(m_hMenu, item, byPos); }
BOOL CMenu::TrackPopupMenu(UINT f, int x, int y, CWnd* pWnd, LPCRECT r)
{
    // x and y are screen coordinates. With TPM_RETURNCMD in f, the result is the chosen command id
    // instead of a success flag.
    return ::TrackPopupMenu(m_hMenu, f, x, y, 0, pWnd->GetSafeHwnd(), r);
}
