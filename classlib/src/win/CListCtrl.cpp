/*
 * Wraps the header and list-view common controls, turning each method into a window message and
 * casting the reply. The controls hold the items, columns and colours, so the window must exist
 * before the methods are useful. Convenience overloads fill an item or column structure and pass
 * it to the overload that sends it. Returned image lists go through CImageList::FromHandle and may
 * therefore be temporary wrappers. Owner-draw requests arrive in OnChildNotify, which routes them
 * to DrawItem.
 */
#include "CListCtrl.h"

#include "CButton.h"
#include "CImageList.h"
#include "ThreadState.h"

namespace {

// Packs a pointer into a message's LPARAM. It accepts pointers to const too, so the const-ness is
// dropped here and the control is relied on to only read such structures.
template <class T>
LPARAM P(T* p) { return reinterpret_cast<LPARAM>(p); }

}  // namespace

// ---- CHeaderCtrl ----
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
CHeaderCtrl::CHeaderCtrl() {}
CHeaderCtrl::~CHeaderCtrl() {}
BOOL CHeaderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The window class must be registered before CreateWindow can find it, so this has to come
    // first.
    ClassLibInitCommonControls();
    return CWnd::Create(WC_HEADERA, nullptr, dwStyle, rect, pParentWnd, nID);
}
int CHeaderCtrl::GetItemCount() const { return static_cast<int>(SendMessage(HDM_GETITEMCOUNT)); }
// Returns the new item's index, or -1 on failure.
int CHeaderCtrl::InsertItem(int n, HDITEMA* p) { return static_cast<int>(SendMessage(HDM_INSERTITEMA, static_cast<WPARAM>(n), P(p))); }
BOOL CHeaderCtrl::DeleteItem(int n) { return static_cast<BOOL>(SendMessage(HDM_DELETEITEM, static_cast<WPARAM>(n))); }
BOOL CHeaderCtrl::GetItem(int n, HDITEMA* p) const { return static_cast<BOOL>(SendMessage(HDM_GETITEMA, static_cast<WPARAM>(n), P(p))); }
BOOL CHeaderCtrl::SetItem(int n, HDITEMA* p) { return static_cast<BOOL>(SendMessage(HDM_SETITEMA, static_cast<WPARAM>(n), P(p))); }
// Only computes: the control fills in the size and position the header should have within the
// given rectangle, and the caller has to apply them.
BOOL CHeaderCtrl::Layout(HDLAYOUT* p) { return static_cast<BOOL>(SendMessage(HDM_LAYOUT, 0, P(p))); }
BOOL CHeaderCtrl::GetItemRect(int n, LPRECT r) const { return static_cast<BOOL>(SendMessage(HDM_GETITEMRECT, static_cast<WPARAM>(n), P(r))); }
int CHeaderCtrl::HitTest(HDHITTESTINFO* p) { return static_cast<int>(SendMessage(HDM_HITTEST, 0, P(p))); }
// Returns the list that was set before, or null if there was none, since FromHandle maps a null
// handle to null.
CImageList* CHeaderCtrl::SetImageList(CImageList* il)
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(HDM_SETIMAGELIST, 0, P(il->GetSafeHandle()))));
}
CImageList* CHeaderCtrl::GetImageList() const { return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(HDM_GETIMAGELIST))); }
// Draws nothing by default, although OnChildNotify still reports the message as handled.
void CHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT) {}
// Receives messages the parent passes back to the control. WM_DRAWITEM ends here with a TRUE
// result; other messages go on to CWnd.
BOOL CHeaderCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        // pResult may be null when the sender does not want the message result.
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- CListCtrl ----
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
CListCtrl::CListCtrl() {}
CListCtrl::~CListCtrl() {}
BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    ClassLibInitCommonControls();
    return CWnd::Create(WC_LISTVIEWA, nullptr, dwStyle, rect, pParentWnd, nID);
}

int CListCtrl::GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
// For a normal list this only reserves memory ahead of many inserts; with LVS_OWNERDATA it sets
// the actual number of rows.
BOOL CListCtrl::SetItemCount(int n) { return static_cast<BOOL>(SendMessage(LVM_SETITEMCOUNT, static_cast<WPARAM>(n))); }
int CListCtrl::InsertItem(const LVITEMA* p) { return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, P(p))); }
// The zeros are placeholders: with only LVIF_TEXT in the mask, the control ignores state, image
// and lParam.
int CListCtrl::InsertItem(int nItem, LPCSTR s) { return InsertItem(LVIF_TEXT, nItem, s, 0, 0, 0, 0); }
int CListCtrl::InsertItem(int nItem, LPCSTR s, int nImage) { return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, s, 0, 0, nImage, 0); }
// Returns the index the row really got, which can differ from nItem in a sorted list, or -1 on
// failure.
int CListCtrl::InsertItem(UINT nMask, int nItem, LPCSTR s, UINT nState, UINT nStateMask, int nImage, LPARAM lParam)
{
    // Zeroing leaves iSubItem at 0, which inserting requires; texts for further columns are set
    // afterwards with SetItemText.
    LVITEMA item = {};
    item.mask = nMask;
    item.iItem = nItem;
    // The structure is shared with reading messages and so has a non-const pointer; on insert the
    // control only reads the text.
    item.pszText = const_cast<LPSTR>(s);
    item.state = nState;
    item.stateMask = nStateMask;
    item.iImage = nImage;
    item.lParam = lParam;
    return InsertItem(&item);
}
BOOL CListCtrl::DeleteItem(int n) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(n))); }
BOOL CListCtrl::DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
BOOL CListCtrl::GetItem(LVITEMA* p) const { return static_cast<BOOL>(SendMessage(LVM_GETITEMA, 0, P(p))); }
BOOL CListCtrl::SetItem(const LVITEMA* p) { return static_cast<BOOL>(SendMessage(LVM_SETITEMA, 0, P(p))); }
// nMask decides which arguments count, so callers can pass 0 or null for the rest. State and image
// of a row are changed only where the mask names them.
BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCSTR s, int nImage, UINT nState, UINT nStateMask,
                        LPARAM lParam)
{
    LVITEMA item = {};
    item.mask = nMask;
    item.iItem = nItem;
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPSTR>(s);
    item.iImage = nImage;
    item.state = nState;
    item.stateMask = nStateMask;
    item.lParam = lParam;
    return SetItem(&item);
}
CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    // The control does not say how long a text is: grow until it stops filling the buffer.
    CString out;
    // Sizes run 256, 1024, 4096 and so on up to 262144. A 300-character text returns 255 in the
    // first round, which equals size - 1, so a second round with 1024 returns 300 and stops.
    for (int size = 256; size <= 0x40000; size *= 4) {
        // Rebuilt each round because GetBuffer may move the text to a new, larger block.
        LVITEMA item = {};
        item.iSubItem = nSubItem;
        item.pszText = out.GetBuffer(size);
        item.cchTextMax = size;
        int n = static_cast<int>(SendMessage(LVM_GETITEMTEXTA, static_cast<WPARAM>(nItem), P(&item)));
        // Clamps the length to what fits before the terminator; a negative reply becomes an empty
        // string.
        out.ReleaseBuffer(n < 0 ? 0 : (n < size ? n : size - 1));
        // A full buffer may mean cut text, so a text of exactly 255 characters costs one extra
        // round. Beyond the last size the text stays truncated.
        if (n < size - 1)
            break;
    }
    return out;
}
// Makes a single attempt into the caller's buffer: text longer than nLen - 1 characters is cut,
// and the return value is the number copied.
int CListCtrl::GetItemText(int nItem, int nSubItem, LPSTR s, int nLen) const
{
    LVITEMA item = {};
    item.iSubItem = nSubItem;
    item.pszText = s;
    item.cchTextMax = nLen;
    return static_cast<int>(SendMessage(LVM_GETITEMTEXTA, static_cast<WPARAM>(nItem), P(&item)));
}
BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCSTR s)
{
    LVITEMA item = {};
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPSTR>(s);
    // The row travels in wParam and the column in the structure, so iItem and mask stay zero.
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTA, static_cast<WPARAM>(nItem), P(&item)));
}
DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    // 0 is returned both for a failed read and for a stored 0, so callers cannot tell the two
    // apart.
    return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}
// The mask holds only LVIF_PARAM, so the null text and zero state do not overwrite anything.
BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR d) { return SetItem(nItem, 0, LVIF_PARAM, nullptr, 0, 0, 0, static_cast<LPARAM>(d)); }
UINT CListCtrl::GetItemState(int nItem, UINT nMask) const { return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(nItem), nMask)); }
// Only bits in nMask change: nState 0 with nMask LVIS_SELECTED deselects the row and leaves its
// focus alone. An nItem of -1 applies the change to every row.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    LVITEMA item = {};
    item.state = nState;
    item.stateMask = nMask;
    return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(nItem), P(&item)));
}
// The search starts after nItem, so -1 includes row 0. Returns -1 when nothing matches.
int CListCtrl::GetNextItem(int nItem, int nFlags) const { return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(nItem), nFlags)); }
UINT CListCtrl::GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
// A POSITION here is the row index plus one, so that row 0 differs from null and "not found" (-1)
// becomes null.
POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    return reinterpret_cast<POSITION>(static_cast<INT_PTR>(GetNextItem(-1, LVNI_SELECTED) + 1));
}
// Returns the row in pos and moves pos to the next selected one. With rows 0 and 3 selected, pos
// starts at 1; the first call returns 0 and sets 4, the second returns 3 and sets null. Stop at
// null: calling again would return -1 and restart from the top.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    int row = static_cast<int>(reinterpret_cast<INT_PTR>(pos)) - 1;
    // The next row is fixed before the caller acts on this one, so deselecting the returned row
    // does not disturb the walk, but deleting it shifts the index held in pos.
    pos = reinterpret_cast<POSITION>(static_cast<INT_PTR>(GetNextItem(row, LVNI_SELECTED) + 1));
    return row;
}
// The search begins after nStart; -1 covers the whole list.
int CListCtrl::FindItem(LVFINDINFOA* p, int nStart) const { return static_cast<int>(SendMessage(LVM_FINDITEMA, static_cast<WPARAM>(nStart), P(p))); }
// The callback receives the lParam values of two rows, not their indexes, so item data must be set
// for sorting to have something to compare. d is passed through as its third argument.
BOOL CListCtrl::SortItems(PFNLVCOMPARE fn, DWORD_PTR d) { return static_cast<BOOL>(SendMessage(LVM_SORTITEMS, d, reinterpret_cast<LPARAM>(fn))); }
BOOL CListCtrl::EnsureVisible(int n, BOOL bPartialOK) { return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(n), bPartialOK)); }
BOOL CListCtrl::RedrawItems(int a, int b) { return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(a), b)); }
BOOL CListCtrl::Update(int n) { return static_cast<BOOL>(SendMessage(LVM_UPDATE, static_cast<WPARAM>(n))); }
BOOL CListCtrl::GetItemRect(int n, LPRECT r, UINT nCode) const
{
    if (!r)
        return FALSE;
    // The message reads left as input, the part of the row wanted (an LVIR_ code), and then
    // overwrites the whole rectangle.
    r->left = static_cast<LONG>(nCode);
    return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(n), P(r)));
}
BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const
{
    // Here top carries the column and left the area code into the call; both are replaced by the
    // resulting coordinates.
    ref.top = iSubItem;
    ref.left = nArea;
    return static_cast<BOOL>(SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(iItem), P(static_cast<RECT*>(&ref))));
}
BOOL CListCtrl::GetItemPosition(int n, LPPOINT p) const { return static_cast<BOOL>(SendMessage(LVM_GETITEMPOSITION, static_cast<WPARAM>(n), P(p))); }
int CListCtrl::HitTest(LVHITTESTINFO* p) const { return static_cast<int>(SendMessage(LVM_HITTEST, 0, P(p))); }
// pt is in client coordinates. Flags are written even when no row is hit and -1 is returned, as
// they then tell where the point lies.
int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    LVHITTESTINFO info = {};
    info.pt = pt;
    int r = HitTest(&info);
    if (pFlags)
        *pFlags = info.flags;
    return r;
}
// Unlike HitTest, this also fills in iSubItem, the column under the point.
int CListCtrl::SubItemHitTest(LVHITTESTINFO* p) { return static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, P(p))); }

int CListCtrl::InsertColumn(int nCol, const LVCOLUMNA* p) { return static_cast<int>(SendMessage(LVM_INSERTCOLUMNA, static_cast<WPARAM>(nCol), P(p))); }
int CListCtrl::InsertColumn(int nCol, LPCSTR heading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMNA col = {};
    col.mask = LVCF_TEXT | LVCF_FMT;
    col.pszText = const_cast<LPSTR>(heading);
    col.fmt = nFormat;
    // -1 stands for "not given": the field is left out of the mask and the control uses its
    // default. A width of 80 with nSubItem -1 sends text, format and width only.
    if (nWidth != -1) {
        col.mask |= LVCF_WIDTH;
        col.cx = nWidth;
    }
    if (nSubItem != -1) {
        col.mask |= LVCF_SUBITEM;
        col.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &col);
}
BOOL CListCtrl::DeleteColumn(int n) { return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(n))); }
BOOL CListCtrl::GetColumn(int n, LVCOLUMNA* p) const { return static_cast<BOOL>(SendMessage(LVM_GETCOLUMNA, static_cast<WPARAM>(n), P(p))); }
BOOL CListCtrl::SetColumn(int n, const LVCOLUMNA* p) { return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNA, static_cast<WPARAM>(n), P(p))); }
int CListCtrl::GetColumnWidth(int n) const { return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(n))); }
// The width travels in the low 16 bits, so LVSCW_AUTOSIZE (-1) is sent as 0xFFFF.
BOOL CListCtrl::SetColumnWidth(int n, int cx) { return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(n), MAKELPARAM(cx, 0))); }
CHeaderCtrl* CListCtrl::GetHeaderCtrl() const
{
    return CWnd::FromHandleAs<CHeaderCtrl>(reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER)));
}

// n selects which list is replaced, such as LVSIL_NORMAL or LVSIL_SMALL. Unless the control has
// LVS_SHAREIMAGELISTS, it destroys its lists with itself, so il must then not destroy the same
// handle.
CImageList* CListCtrl::SetImageList(CImageList* il, int n)
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(n), P(il->GetSafeHandle()))));
}
CImageList* CListCtrl::GetImageList(int n) const
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(n))));
}
DWORD CListCtrl::GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
// The zero wParam means no mask, so s replaces the whole set and styles missing from it are
// switched off. To add one, combine it with GetExtendedStyle().
DWORD CListCtrl::SetExtendedStyle(DWORD s) { return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(s))); }
COLORREF CListCtrl::GetBkColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETBKCOLOR)); }
BOOL CListCtrl::SetBkColor(COLORREF c) { return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(c))); }
COLORREF CListCtrl::GetTextColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETTEXTCOLOR)); }
BOOL CListCtrl::SetTextColor(COLORREF c) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(c))); }
COLORREF CListCtrl::GetTextBkColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETTEXTBKCOLOR)); }
BOOL CListCtrl::SetTextBkColor(COLORREF c) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(c))); }
int CListCtrl::GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
int CListCtrl::GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
// The amounts are relative to the current scroll position, in pixels for most views.
BOOL CListCtrl::Scroll(CSize size) { return static_cast<BOOL>(SendMessage(LVM_SCROLL, static_cast<WPARAM>(size.cx), size.cy)); }
BOOL CListCtrl::Arrange(UINT n) { return static_cast<BOOL>(SendMessage(LVM_ARRANGE, n)); }
BOOL CListCtrl::GetViewRect(LPRECT r) const { return static_cast<BOOL>(SendMessage(LVM_GETVIEWRECT, 0, P(r))); }
BOOL CListCtrl::GetOrigin(LPPOINT p) const { return static_cast<BOOL>(SendMessage(LVM_GETORIGIN, 0, P(p))); }
int CListCtrl::GetStringWidth(LPCSTR s) const { return static_cast<int>(SendMessage(LVM_GETSTRINGWIDTHA, 0, P(s))); }
// The old spacing comes back packed in one DWORD, low word x and high word y: 0x00500040 is 64 by
// 80.
CSize CListCtrl::SetIconSpacing(int cx, int cy) { return CSize(static_cast<DWORD>(SendMessage(LVM_SETICONSPACING, 0, MAKELPARAM(cx, cy)))); }
UINT CListCtrl::GetCallbackMask() const { return static_cast<UINT>(SendMessage(LVM_GETCALLBACKMASK)); }
BOOL CListCtrl::SetCallbackMask(UINT n) { return static_cast<BOOL>(SendMessage(LVM_SETCALLBACKMASK, n)); }
// The edit window exists only while a label is being edited; at other times the message returns a
// null handle.
CEdit* CListCtrl::GetEditControl() const
{
    return CWnd::FromHandleAs<CEdit>(reinterpret_cast<HWND>(SendMessage(LVM_GETEDITCONTROL)));
}
// Empty as in CHeaderCtrl: an LVS_OWNERDRAWFIXED list shows no rows until a derived class draws
// them.
void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}
BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
