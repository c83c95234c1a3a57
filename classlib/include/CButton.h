// The system's standard controls as window objects: CStatic, CButton, CEdit, CListBox,
// CComboBox. Owner-drawn ones get their WM_DRAWITEM (and WM_MEASUREITEM) from the parent as
// the virtual DrawItem (MeasureItem) of the control's own object.
#pragma once

#include <windows.h>

#include "CGdiObject.h"
#include "CWnd.h"

// Wraps the system's control windows in CWnd objects, so that callers use typed methods where the
// system has control messages. Create makes a new control under a parent, while
// CBitmapButton::AutoLoad takes over an existing dialog item. The contents live in the control's
// window, not in members here, so the methods need a window to work on. Drawing travels the other
// way: the system notifies the parent, which passes the message to OnChildNotify and from there to
// DrawItem or MeasureItem.
class CLASSLIB_API CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    CStatic();
    ~CStatic() override;
    // The default identifier suits labels that nothing looks up; a control that code must find by
    // identifier needs its own.
    BOOL Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF);
    // The result is the icon shown before, which a caller that created it can then destroy.
    HICON SetIcon(HICON hIcon);
    HICON GetIcon() const;
    HBITMAP SetBitmap(HBITMAP hBitmap);
    HBITMAP GetBitmap() const;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CLASSLIB_API CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    CButton();
    ~CButton() override;
    BOOL Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // The system reports check, pressed and focus state together as bits, so test with a mask and
    // not for equality.
    UINT GetState() const;
    // Changes only the pressed look; it neither checks the button nor sends a click to the parent.
    void SetState(BOOL bHighlight);
    int GetCheck() const;
    // The system's values are 0 unchecked, 1 checked and 2 indeterminate, the last for three-state
    // buttons.
    void SetCheck(int nCheck);
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE);
    // The system shows the image only on a button with the matching style, and the bitmap must
    // outlive its use by the button.
    HBITMAP SetBitmap(HBITMAP hBitmap);
    HBITMAP GetBitmap() const;
    HICON SetIcon(HICON hIcon);
    HICON GetIcon() const;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// An owner-drawn button showing one of four bitmaps: normal, selected (pressed), focused
// and disabled; a missing one falls back to the normal bitmap.
class CLASSLIB_API CBitmapButton : public CButton {
    DECLARE_DYNAMIC(CBitmapButton)
public:
    CBitmapButton();
    ~CBitmapButton() override;
    // From the resource chain; FALSE when the normal bitmap cannot be loaded (the other
    // names may be NULL or 0).
    BOOL LoadBitmaps(LPCSTR lpszBitmapResource, LPCSTR lpszBitmapResourceSel = nullptr,
                     LPCSTR lpszBitmapResourceFocus = nullptr, LPCSTR lpszBitmapResourceDisabled = nullptr);
    BOOL LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel = 0, UINT nIDBitmapResourceFocus = 0,
                     UINT nIDBitmapResourceDisabled = 0);
    // Subclasses the dialog item and loads the bitmaps named after its text with "U", "D",
    // "F" and "X" appended.
    BOOL AutoLoad(UINT nID, CWnd* pParent);
    // Needs the bitmaps loaded first, since the size comes from them.
    void SizeToContent();
    // CButton declares no DrawItem, so this overrides the one from CWnd. The system asks for
    // drawing only when the button has the BS_OWNERDRAW style.
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;

    // Being members, the bitmaps last as long as the button, so a repaint can select them at any
    // time.
    CBitmap m_bitmap;
    CBitmap m_bitmapSel;
    CBitmap m_bitmapFocus;
    CBitmap m_bitmapDisabled;
};

class CLASSLIB_API CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    CEdit();
    ~CEdit() override;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // In the system's convention 0 and -1 select the whole text, and a start of -1 removes the
    // selection.
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    void GetSel(int& nStartChar, int& nEndChar) const;
    // Start and end share one DWORD, start in the low word, so positions above 65535 do not fit;
    // the overload with two references has the wider type.
    DWORD GetSel() const;
    // With nothing selected the text goes in at the caret.
    void ReplaceSel(LPCSTR lpszNewText, BOOL bCanUndo = FALSE);
    void SetLimitText(UINT nMax);
    UINT GetLimitText() const;
    // The system takes 0 as its largest limit, not as a ban on typing.
    void LimitText(int nChars = 0) { SetLimitText(static_cast<UINT>(nChars)); }
    BOOL GetModify() const;
    void SetModify(BOOL bModified = TRUE);
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
    int GetLineCount() const;
    // The default of -1 asks for the line holding the caret, or the start of the selection.
    int LineFromChar(int nIndex = -1) const;
    int LineIndex(int nLine = -1) const;
    int LineLength(int nLine = -1) const;
    // The system's EM_GETLINE adds no terminating null, so rely on the returned count.
    int GetLine(int nIndex, LPSTR lpszBuffer, int nMaxLength) const;
    void LineScroll(int nLines, int nChars = 0);
    void GetRect(LPRECT lpRect) const;
    void SetRect(LPCRECT lpRect);
    void SetMargins(UINT nLeft, UINT nRight);
    BOOL CanUndo() const;
    BOOL Undo();
    void EmptyUndoBuffer();
    void Clear();
    void Copy();
    void Cut();
    void Paste();
    void SetPasswordChar(char ch);
    CPoint PosFromChar(UINT nChar) const;
    int CharFromPos(CPoint pt) const;
};

class CLASSLIB_API CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    CListBox();
    ~CListBox() override;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetCount() const;
    // In a sorted list the returned index is the place the string was sorted to; InsertString does
    // not sort.
    int AddString(LPCSTR lpszItem);
    int InsertString(int nIndex, LPCSTR lpszItem);
    // Later items move down by one, so delete several from the highest index to the lowest.
    int DeleteString(UINT nIndex);
    void ResetContent();
    // No buffer length is passed: the buffer must hold GetTextLen characters and the terminating
    // null. The CString overload avoids that duty.
    int GetText(int nIndex, LPSTR lpszBuffer) const;
    void GetText(int nIndex, CString& rString) const;
    int GetTextLen(int nIndex) const;
    int GetCurSel() const;
    // For single-selection lists. The system clears the selection for -1 and answers LB_ERR
    // although nothing failed.
    int SetCurSel(int nSelect);
    int GetSel(int nIndex) const;
    // For multiple-selection lists, where the system applies index -1 to all items.
    int SetSel(int nIndex, BOOL bSelect = TRUE);
    int GetSelCount() const;
    DWORD_PTR GetItemData(int nIndex) const;
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    // The system matches the start of an item without regard to case, and -1 begins at the top;
    // FindStringExact wants the whole string.
    int FindString(int nStartAfter, LPCSTR lpszItem) const;
    int FindStringExact(int nIndexStart, LPCSTR lpszFind) const;
    int GetTopIndex() const;
    int SetTopIndex(int nIndex);
    int GetItemHeight(int nIndex) const;
    int SetItemHeight(int nIndex, UINT cyItemHeight);
    int GetItemRect(int nIndex, LPRECT lpRect) const;
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    // The system asks once for a fixed-height owner-drawn list, at creation, but per item for a
    // variable-height one.
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CLASSLIB_API CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    CComboBox();
    ~CComboBox() override;
    // The height in rect includes the dropped list, so a rectangle only as high as the edit field
    // leaves the list no room.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetCount() const;
    int AddString(LPCSTR lpszString);
    int InsertString(int nIndex, LPCSTR lpszString);
    int DeleteString(UINT nIndex);
    void ResetContent();
    int GetLBText(int nIndex, LPSTR lpszText) const;
    void GetLBText(int nIndex, CString& rString) const;
    int GetLBTextLen(int nIndex) const;
    int GetCurSel() const;
    int SetCurSel(int nSelect);
    DWORD_PTR GetItemData(int nIndex) const;
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    int FindString(int nStartAfter, LPCSTR lpszString) const;
    int FindStringExact(int nIndexStart, LPCSTR lpszFind) const;
    // When nothing matches, the system leaves the current selection alone.
    int SelectString(int nStartAfter, LPCSTR lpszString);
    void ShowDropDown(BOOL bShowIt = TRUE);
    BOOL GetDroppedState() const;
    void GetDroppedControlRect(LPRECT lprect) const;
    BOOL LimitText(int nMaxChars);
    DWORD GetEditSel() const;
    BOOL SetEditSel(int nStartChar, int nEndChar);
    int GetItemHeight(int nIndex) const;
    // The system reads index -1 as the selection field and 0 as the list items, unless their
    // heights vary.
    int SetItemHeight(int nIndex, UINT cyItemHeight);
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
