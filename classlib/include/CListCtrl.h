// The list-view and header controls of the common controls: CListCtrl and CHeaderCtrl.
// An owner-drawn list (LVS_OWNERDRAWFIXED) draws its rows in its virtual DrawItem, which the
// parent's WM_DRAWITEM reaches through reflection; the same holds for owner-drawn headers.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "CWnd.h"

// Wraps the list-view and header controls as window classes that add no fields to CWnd: rows,
// columns and settings live in the control, so its window must exist before they are used. Rows
// and columns go by zero-based index, which inserting, deleting or sorting can shift. Structures
// and strings are the ANSI forms in every build.
class CImageList;
class CEdit;

class CLASSLIB_API CHeaderCtrl : public CWnd {
    DECLARE_DYNAMIC(CHeaderCtrl)
public:
    CHeaderCtrl();
    ~CHeaderCtrl() override;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetItemCount() const;
    int InsertItem(int nPos, HDITEMA* phdi);
    BOOL DeleteItem(int nPos);
    BOOL GetItem(int nPos, HDITEMA* pHeaderItem) const;
    BOOL SetItem(int nPos, HDITEMA* pHeaderItem);
    // HDLAYOUT holds only pointers, so the caller supplies both the RECT and the WINDOWPOS it
    // refers to.
    BOOL Layout(HDLAYOUT* pHeaderLayout);
    BOOL GetItemRect(int nIndex, LPRECT lpRect) const;
    int HitTest(HDHITTESTINFO* pHitTestInfo);
    CImageList* SetImageList(CImageList* pImageList);
    CImageList* GetImageList() const;
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CLASSLIB_API CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    CListCtrl();
    ~CListCtrl() override;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Items.
    int GetItemCount() const;
    // An ordinary list just reserves room for this many rows; one with LVS_OWNERDATA takes it as
    // its actual row count.
    BOOL SetItemCount(int nItems);
    // Creates the row itself, so iSubItem must be 0; other columns are filled in afterwards. Use
    // the returned index, as a sorting list may place the row elsewhere than asked.
    int InsertItem(const LVITEMA* pItem);
    int InsertItem(int nItem, LPCSTR lpszItem);
    int InsertItem(int nItem, LPCSTR lpszItem, int nImage);
    int InsertItem(UINT nMask, int nItem, LPCSTR lpszItem, UINT nState, UINT nStateMask, int nImage, LPARAM lParam);
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    // The caller fills in mask, iItem and iSubItem, and for text also a buffer and its size.
    BOOL GetItem(LVITEMA* pItem) const;
    BOOL SetItem(const LVITEMA* pItem);
    BOOL SetItem(int nItem, int nSubItem, UINT nMask, LPCSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
                 LPARAM lParam);
    CString GetItemText(int nItem, int nSubItem) const;
    int GetItemText(int nItem, int nSubItem, LPSTR lpszText, int nLen) const;
    BOOL SetItemText(int nItem, int nSubItem, LPCSTR lpszText);
    // This value travels with its row through a sort, unlike the row's index.
    DWORD_PTR GetItemData(int nItem) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    UINT GetItemState(int nItem, UINT nMask) const;
    // Only bits in nMask change: state 0 with mask LVIS_SELECTED deselects the row and leaves its
    // focus alone.
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    int GetNextItem(int nItem, int nFlags) const;
    UINT GetSelectedCount() const;
    // Selected rows: the position is the row plus one, NULL at the end.
    POSITION GetFirstSelectedItemPosition() const;
    // The offset keeps row 0 apart from NULL: selected rows 0 and 4 have positions 1 and 5. Being
    // row numbers, positions go stale when rows are deleted during the loop.
    int GetNextSelectedItem(POSITION& pos) const;
    int FindItem(LVFINDINFOA* pFindInfo, int nStart = -1) const;
    // The callback receives the two rows' item data, not their indexes, so set that data before
    // sorting.
    BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData);
    BOOL EnsureVisible(int nItem, BOOL bPartialOK);
    BOOL RedrawItems(int nFirst, int nLast);
    BOOL Update(int nItem);
    BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
    BOOL GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const;
    BOOL GetItemPosition(int nItem, LPPOINT lpPoint) const;
    int HitTest(LVHITTESTINFO* pHitTestInfo) const;
    int HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    int SubItemHitTest(LVHITTESTINFO* pInfo);

    // Columns.
    int InsertColumn(int nCol, const LVCOLUMNA* pColumn);
    int InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                     int nSubItem = -1);
    BOOL DeleteColumn(int nCol);
    BOOL GetColumn(int nCol, LVCOLUMNA* pColumn) const;
    BOOL SetColumn(int nCol, const LVCOLUMNA* pColumn);
    int GetColumnWidth(int nCol) const;
    BOOL SetColumnWidth(int nCol, int cx);
    CHeaderCtrl* GetHeaderCtrl() const;

    // View.
    CImageList* SetImageList(CImageList* pImageList, int nImageList);
    CImageList* GetImageList(int nImageList) const;
    DWORD GetExtendedStyle() const;
    // There is no mask argument, so pass the styles to keep along with the new one, starting from
    // GetExtendedStyle.
    DWORD SetExtendedStyle(DWORD dwNewStyle);
    COLORREF GetBkColor() const;
    BOOL SetBkColor(COLORREF cr);
    COLORREF GetTextColor() const;
    BOOL SetTextColor(COLORREF cr);
    COLORREF GetTextBkColor() const;
    BOOL SetTextBkColor(COLORREF cr);
    int GetTopIndex() const;
    int GetCountPerPage() const;
    BOOL Scroll(CSize size);
    BOOL Arrange(UINT nCode);
    BOOL GetViewRect(LPRECT lpRect) const;
    BOOL GetOrigin(LPPOINT lpPoint) const;
    int GetStringWidth(LPCSTR lpsz) const;
    CSize SetIconSpacing(int cx, int cy);
    UINT GetCallbackMask() const;
    // For the state bits named here the control keeps no value and asks its parent through
    // LVN_GETDISPINFO.
    BOOL SetCallbackMask(UINT nMask);
    // The edit control exists only while a label is being edited, so fetch it anew each time.
    CEdit* GetEditControl() const;

    // Called once for a whole row, with the row in itemID, so an override draws every column
    // itself.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
