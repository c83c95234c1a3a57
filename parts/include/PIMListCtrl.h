// CPIMListCtrl: the owner-drawn report list, whose rows carry a record of cell texts, a
// check word, a value and a text colour, with an optional check-box column and an optional
// icon column drawn by the list; and CPIMHeaderCtrl, subclassed onto its header, which keeps
// those two columns fixed and reports header clicks.
//
// The list tells its parent through the registered messages MsgId (PartsDll.h), all sent
// but 41, which is posted:
//   40 a click on a header item (option 0x10): wParam the point (screen), lParam the column
//   41 a check box clicked: wParam the new check word, lParam the row
//   42 Delete with a selection, 43 the start of a drag, 44 a change of a row's selected
//      state, 45 a double click or Enter with a selection: wParam the list, lParam 0
//   47 the context menu: wParam the list, lParam the cursor position (screen)
// Pointers given with a message are valid during the call only.
//
// Options of Create: 0x01 no column header, 0x02 header dividers cannot be dragged (the
// cursor stays the arrow), 0x04 clicks on header items are swallowed, 0x08 no snapping of
// the height to whole rows, 0x10 header clicks send MsgId[40].
#pragma once

#include <windows.h>

#include "CArray.h"
#include "CGdiObject.h"
#include "CImageList.h"
#include "CListCtrl.h"
#include "CString.h"
#include "PartsApi.h"

class CSelectTips;
class CDC;

class PARTS_API CPIMHeaderCtrl : public CHeaderCtrl {
    DECLARE_DYNAMIC(CPIMHeaderCtrl)
public:
    CPIMHeaderCtrl(int iconColumn = 0, int checkColumn = 1, UINT option = 0);
    ~CPIMHeaderCtrl() override;

protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg UINT OnNcHitTest(CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    DECLARE_MESSAGE_MAP()

private:
    bool IsFixed(int column) const { return column >= 0 && (column == m_nIconColumn || column == m_nCheckColumn); }
    // TRUE when the click is swallowed.
    BOOL Click(CPoint point, bool notify);

    int m_nIconColumn;
    int m_nCheckColumn;
    UINT m_nOption;
    BOOL m_bArrow;
};

class PARTS_API CPIMListCtrl : public CListCtrl {
    DECLARE_DYNAMIC(CPIMListCtrl)
public:
    // The record of a row. The list owns every record attached to a row and deletes it
    // (through this virtual destructor) when the row goes.
    class PARTS_API CPIMListCtrlDataType {
    public:
        CPIMListCtrlDataType();
        virtual ~CPIMListCtrlDataType();
        CStringArray texts;   // one per column, column 0 first (missing ones show empty)
        int check;            // 1 ticked, anything else not
        DWORD value;          // the caller's value (the data library's item id here)
        COLORREF colour;      // colour of the row's texts
    };

    explicit CPIMListCtrl(UINT iconBitmap = 833);
    ~CPIMListCtrl() override;

    BOOL Create(const RECT& rect, CWnd* parent, UINT id, DWORD style, DWORD exStyle, UINT option, int iconColumn,
                int checkColumn);
    int InsertColumn(int col, const char* title, int width, int format);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    // A row for a record of the caller's (the list takes it) / for a copy of one. 1.
    virtual int AddData(CPIMListCtrlDataType* record);
    virtual int AddData(CPIMListCtrlDataType& record);
    // Replaces the row's texts, check, value and colour. 1; 0 for a row without a record.
    virtual int SetData(int row, CPIMListCtrlDataType& record);
    virtual BOOL DeleteData(int row);
    virtual void DeleteAllData();
    virtual void DeleteSelectData();
    virtual int SetIconImage(int image, CBitmap* bitmap, DWORD reserved);
    virtual int SetIconImage(int image, HICON icon);
    virtual int AddIconImage(HICON icon);
    virtual int AddIconImage(CBitmap* bitmap, DWORD reserved);
    // Copies the texts, check and value out: the row, or -1 for a row without a record.
    virtual int GetData(int row, CPIMListCtrlDataType* record);
    // The row under the point (-1: none, and always without a check column); field becomes
    // 1 on the row's check box, 2 on its icon, else 0.
    virtual int CaluclatePositionToField(CPoint point, int& field);
    virtual void DrawCheckBox(CDC* pDC, CRect cell, int check);
    virtual void DrawIcon(CDC* pDC, CRect cell);

    // Selection.
    void GetSelectItems(CDWordArray* rows);
    void GetSelectItems(CSelectTips* values);
    void SetSelectItems(CDWordArray* rows);
    // Selects the first row whose value is the id: its row; 0 for id 0, the row count when
    // no row has it.
    int SetSelectItem(long id);
    void SetSelectItems(CSelectTips& values);
    void AllSelectItem();
    void AllSelectCancel();
    void SetCurSel(int row);
    int GetCurSel();
    void SetCurPos(int row, int mode);
    void SetTopIndex(int row);

    // Columns.
    void SetTitle(CStringArray& titles);
    void GetTitle(CStringArray* titles);
    int SetSelWidth(CDWordArray& widths);
    int GetSelWidth(CDWordArray* widths);
    int GetColumCount();
    CDWordArray* GetColumnWidth();

    // 1: report view, 0: icon view.
    void ChangeViewStyle(UINT view);
    BOOL IsVScrollBar();
    HWND GetHeaderHwnd();
    int GetHeaderHeight();
    int GetHeightAdjust(int height);
    int GetHscrollMargin();   // the left edge of the last row drawn

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    afx_msg void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnReturn(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    CPIMListCtrlDataType* RecordOf(int row) const;
    void Notify(int index, WPARAM wParam, LPARAM lParam);
    int RowHeight() const;

private:
    UINT m_nIconBitmap;
    CDWordArray m_ColumnWidths;
    int m_nColumnCount;
    BOOL m_bReport;
    CImageList m_RowHeightList;

protected:
    // Images 0-2: the check boxes and the icon column's picture; lists built on this one
    // may add their rows' own pictures after them.
    CImageList m_StateList;

private:
    CImageList m_IconList;
    UINT m_nOption;
    CBitmap m_CheckedBitmap;
    CBitmap m_UncheckedBitmap;
    CBitmap m_IconBitmap;
    BOOL m_bSubclassed;
    int m_nIconColumn;
    int m_nCheckColumn;
    int m_nHorzOffset;
    CPIMHeaderCtrl* m_pHeader;
    HWND m_hHeader;
    int m_nCurrentRow;
};
