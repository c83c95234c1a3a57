/*
 * Wraps the standard Windows controls as CWnd classes. Create hands the system window class name
 * to CWnd::Create, and most other methods send one control message and cast its reply, so the
 * state stays in the control and the window must exist first. Owner-draw messages arrive through
 * OnChildNotify, which passes them to DrawItem or MeasureItem by way of OwnerDraw. CBitmapButton
 * adds state of its own: four bitmaps, loaded first and then chosen from at each drawing.
 */
#include "CButton.h"

namespace {

// WM_DRAWITEM and WM_MEASUREITEM of an owner-drawn control, run by its own object.
bool OwnerDraw(CWnd* w, UINT message, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM) {
        w->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    } else if (message == WM_MEASUREITEM) {
        w->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
    } else {
        return false;
    }
    // TRUE is the reply that Windows expects for a processed owner-draw message; pResult may be
    // null when the caller doesn't want it.
    if (pResult)
        *pResult = TRUE;
    return true;
}

}  // namespace

// ---- CStatic ----
IMPLEMENT_DYNAMIC(CStatic, CWnd)
CStatic::CStatic() {}
CStatic::~CStatic() {}
BOOL CStatic::Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}
// The reply is the icon shown before, or null if there was none. SetBitmap below works the same
// way with bitmaps.
HICON CStatic::SetIcon(HICON h) { return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(h))); }
HICON CStatic::GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETICON)); }
HBITMAP CStatic::SetBitmap(HBITMAP h) { return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(h))); }
HBITMAP CStatic::GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }
BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // OwnerDraw would also accept WM_MEASUREITEM; testing for WM_DRAWITEM first leaves measuring
    // to CWnd.
    if (message == WM_DRAWITEM && OwnerDraw(this, message, lParam, pResult))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- CButton ----
IMPLEMENT_DYNAMIC(CButton, CWnd)
CButton::CButton() {}
CButton::~CButton() {}
BOOL CButton::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}
// The reply is a set of bits that combines the check state with flags such as pushed and focused;
// GetCheck gives the check state alone.
UINT CButton::GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
// Changes only the pushed look, as if the mouse were held down on the button; the check mark
// belongs to SetCheck.
void CButton::SetState(BOOL b) { SendMessage(BM_SETSTATE, b); }
int CButton::GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
void CButton::SetCheck(int n) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(n)); }
// Keeps the low byte, where the button type sits, and drops the general window styles: 0x5001000B
// gives 0x0B, which is BS_OWNERDRAW.
UINT CButton::GetButtonStyle() const { return static_cast<UINT>(GetStyle() & 0xFF); }
void CButton::SetButtonStyle(UINT n, BOOL bRedraw) { SendMessage(BM_SETSTYLE, n, bRedraw); }
// BM_SETIMAGE replies with the handle of the previous image, and the image type in wParam must
// match the handle passed. SetIcon differs only in that type.
HBITMAP CButton::SetBitmap(HBITMAP h) { return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(h))); }
HBITMAP CButton::GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(BM_GETIMAGE, IMAGE_BITMAP)); }
HICON CButton::SetIcon(HICON h) { return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(h))); }
HICON CButton::GetIcon() const { return reinterpret_cast<HICON>(SendMessage(BM_GETIMAGE, IMAGE_ICON)); }
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // As in CStatic, only drawing is taken here. CBitmapButton defines no OnChildNotify of its own
    // in this source and relies on this one to get its WM_DRAWITEM.
    if (message == WM_DRAWITEM && OwnerDraw(this, message, lParam, pResult))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- CEdit ----
IMPLEMENT_DYNAMIC(CEdit, CWnd)
CEdit::CEdit() {}
CEdit::~CEdit() {}
BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("EDIT", nullptr, dwStyle, rect, pParentWnd, nID);
}
// The range runs from a up to but not including b. 0 and -1 select the whole text, and a start of
// -1 removes the selection.
void CEdit::SetSel(int a, int b, BOOL bNoScroll)
{
    SendMessage(EM_SETSEL, static_cast<WPARAM>(a), b);
    // EM_SETSEL by itself does not bring the caret into view, so scrolling takes a second message,
    // sent after the selection has moved.
    if (!bNoScroll)
        SendMessage(EM_SCROLLCARET);
}
void CEdit::GetSel(int& a, int& b) const
{
    // The control writes full 32-bit positions through these pointers, so this overload also works
    // beyond position 65535, where the packed reply of the other GetSel does not.
    DWORD s = 0, e = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    a = static_cast<int>(s);
    b = static_cast<int>(e);
}
// Start is in the low word and end in the high word: a selection from 3 to 7 gives 0x00070003.
DWORD CEdit::GetSel() const { return static_cast<DWORD>(SendMessage(EM_GETSEL)); }
// Without a selection the text goes in at the caret. bCanUndo decides whether Undo can take the
// change back.
void CEdit::ReplaceSel(LPCSTR s, BOOL bCanUndo) { SendMessage(EM_REPLACESEL, bCanUndo, reinterpret_cast<LPARAM>(s)); }
// Limits what the user can type or paste; text set by the program with WM_SETTEXT may be longer.
void CEdit::SetLimitText(UINT n) { SendMessage(EM_LIMITTEXT, n); }
UINT CEdit::GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
BOOL CEdit::GetModify() const { return static_cast<BOOL>(SendMessage(EM_GETMODIFY)); }
void CEdit::SetModify(BOOL b) { SendMessage(EM_SETMODIFY, b); }
BOOL CEdit::SetReadOnly(BOOL b) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, b)); }
int CEdit::GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
int CEdit::LineFromChar(int n) const { return static_cast<int>(SendMessage(EM_LINEFROMCHAR, static_cast<WPARAM>(n))); }
// Gives the position of the first character of line n, counted from the start of the text. -1
// means the line with the caret, and a line past the end gives -1.
int CEdit::LineIndex(int n) const { return static_cast<int>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(n))); }
int CEdit::LineLength(int n) const { return static_cast<int>(SendMessage(EM_LINELENGTH, static_cast<WPARAM>(n))); }
// Copies one line into buf and returns the number of characters copied. The control adds no
// terminating null, so the caller has to go by the count.
int CEdit::GetLine(int nIndex, LPSTR buf, int nMax) const
{
    // The size stored below takes two bytes, so a smaller buffer could not hold it.
    if (!buf || nMax < 2)
        return 0;
    *reinterpret_cast<WORD*>(buf) = static_cast<WORD>(nMax > 0xFFFF ? 0xFFFF : nMax);
    // EM_GETLINE reads the buffer size from the first word of buf, so that word must be written
    // before this call. It is capped to fit 16 bits: an nMax of 70000 is sent as 65535.
    return static_cast<int>(SendMessage(EM_GETLINE, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(buf)));
}
// The message takes characters in wParam and lines in lParam, the reverse of the parameter order
// here.
void CEdit::LineScroll(int nLines, int nChars) { SendMessage(EM_LINESCROLL, static_cast<WPARAM>(nChars), nLines); }
void CEdit::GetRect(LPRECT r) const { SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(r)); }
void CEdit::SetRect(LPCRECT r) { SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(r)); }
// Both flags are sent, so both margins change together; l goes in the low word and r in the high
// word, so 4 and 6 give 0x00060004.
void CEdit::SetMargins(UINT l, UINT r) { SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(l, r)); }
BOOL CEdit::CanUndo() const { return static_cast<BOOL>(SendMessage(EM_CANUNDO)); }
BOOL CEdit::Undo() { return static_cast<BOOL>(SendMessage(EM_UNDO)); }
void CEdit::EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
void CEdit::Clear() { SendMessage(WM_CLEAR); }
void CEdit::Copy() { SendMessage(WM_COPY); }
void CEdit::Cut() { SendMessage(WM_CUT); }
void CEdit::Paste() { SendMessage(WM_PASTE); }
// The cast to BYTE stops sign extension: where char is signed, 0xB7 would otherwise widen to a
// huge WPARAM. A zero character makes the control show the text itself.
void CEdit::SetPasswordChar(char ch) { SendMessage(EM_SETPASSWORDCHAR, static_cast<BYTE>(ch)); }
CPoint CEdit::PosFromChar(UINT n) const { return CPoint(static_cast<DWORD>(SendMessage(EM_POSFROMCHAR, n))); }
int CEdit::CharFromPos(CPoint pt) const { return static_cast<int>(SendMessage(EM_CHARFROMPOS, 0, MAKELPARAM(pt.x, pt.y))); }

// ---- CListBox ----
IMPLEMENT_DYNAMIC(CListBox, CWnd)
CListBox::CListBox() {}
CListBox::~CListBox() {}
BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("LISTBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}
int CListBox::GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
// Returns the index of the new item, which in a sorted list need not be the last. Negative replies
// are errors.
int CListBox::AddString(LPCSTR s) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
// Puts the string at index i even in a sorted list; -1 appends it.
int CListBox::InsertString(int i, LPCSTR s) { return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s))); }
int CListBox::DeleteString(UINT i) { return static_cast<int>(SendMessage(LB_DELETESTRING, i)); }
void CListBox::ResetContent() { SendMessage(LB_RESETCONTENT); }
// buf must have room for GetTextLen(i) characters and a terminating null, as the message carries
// no buffer size.
int CListBox::GetText(int i, LPSTR buf) const { return static_cast<int>(SendMessage(LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf))); }
// Asks for the length first and sizes the string's buffer to match. For "abc", n is 3, the buffer
// gets 4 characters and got is 3. A bad index leaves r empty.
void CListBox::GetText(int i, CString& r) const
{
    int n = GetTextLen(i);
    if (n < 0) {
        r.Empty();
        return;
    }
    int got = GetText(i, r.GetBuffer(n + 1));
    // The length reported may exceed the real one, so the count actually copied sets the final
    // length. ReleaseBuffer must also follow a failed read, here with 0, to close the GetBuffer
    // call.
    r.ReleaseBuffer(got < 0 ? 0 : got);
}
int CListBox::GetTextLen(int i) const { return static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(i))); }
int CListBox::GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
// -1 clears the selection, and the reply is then LB_ERR although nothing failed. Meant for
// single-selection lists; SetSel serves multiple-selection ones.
int CListBox::SetCurSel(int i) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(i))); }
int CListBox::GetSel(int i) const { return static_cast<int>(SendMessage(LB_GETSEL, static_cast<WPARAM>(i))); }
// The state goes in wParam and the index in lParam, unlike the neighbouring messages. An index of
// -1 applies the state to all items.
int CListBox::SetSel(int i, BOOL b) { return static_cast<int>(SendMessage(LB_SETSEL, b, i)); }
int CListBox::GetSelCount() const { return static_cast<int>(SendMessage(LB_GETSELCOUNT)); }
// An error comes back as LB_ERR with all bits set, which looks the same as a stored value of -1.
DWORD_PTR CListBox::GetItemData(int i) const { return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(i))); }
int CListBox::SetItemData(int i, DWORD_PTR d) { return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(d))); }
// Matches the beginning of items, ignoring case. The search starts after index a and wraps round
// to the top; -1 searches from the first item. FindStringExact needs the whole string to match.
int CListBox::FindString(int a, LPCSTR s) const { return static_cast<int>(SendMessage(LB_FINDSTRING, static_cast<WPARAM>(a), reinterpret_cast<LPARAM>(s))); }
int CListBox::FindStringExact(int a, LPCSTR s) const { return static_cast<int>(SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(a), reinterpret_cast<LPARAM>(s))); }
int CListBox::GetTopIndex() const { return static_cast<int>(SendMessage(LB_GETTOPINDEX)); }
int CListBox::SetTopIndex(int i) { return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(i))); }
int CListBox::GetItemHeight(int i) const { return static_cast<int>(SendMessage(LB_GETITEMHEIGHT, static_cast<WPARAM>(i))); }
int CListBox::SetItemHeight(int i, UINT h) { return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(i), MAKELONG(h, 0))); }
int CListBox::GetItemRect(int i, LPRECT r) const { return static_cast<int>(SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(r))); }
// Draws nothing by default; an owner-drawn list needs a derived class to do it. OwnerDraw still
// reports the message as handled.
void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Takes WM_MEASUREITEM as well as WM_DRAWITEM, since an owner-drawn list has to be given its
    // item heights.
    if (OwnerDraw(this, message, lParam, pResult))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- CComboBox ----
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
CComboBox::CComboBox() {}
CComboBox::~CComboBox() {}
BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("COMBOBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}
int CComboBox::GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
int CComboBox::AddString(LPCSTR s) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
int CComboBox::InsertString(int i, LPCSTR s) { return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s))); }
int CComboBox::DeleteString(UINT i) { return static_cast<int>(SendMessage(CB_DELETESTRING, i)); }
void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT); }
int CComboBox::GetLBText(int i, LPSTR buf) const { return static_cast<int>(SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf))); }
// Same steps as CListBox::GetText: length first, one extra character for the null, then the count
// really copied. A negative length empties r.
void CComboBox::GetLBText(int i, CString& r) const
{
    int n = GetLBTextLen(i);
    if (n < 0) {
        r.Empty();
        return;
    }
    int got = GetLBText(i, r.GetBuffer(n + 1));
    r.ReleaseBuffer(got < 0 ? 0 : got);
}
int CComboBox::GetLBTextLen(int i) const { return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(i))); }
int CComboBox::GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
int CComboBox::SetCurSel(int i) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(i))); }
DWORD_PTR CComboBox::GetItemData(int i) const { return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(i))); }
int CComboBox::SetItemData(int i, DWORD_PTR d) { return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(d))); }
int CComboBox::FindString(int a, LPCSTR s) const { return static_cast<int>(SendMessage(CB_FINDSTRING, static_cast<WPARAM>(a), reinterpret_cast<LPARAM>(s))); }
int CComboBox::FindStringExact(int a, LPCSTR s) const { return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(a), reinterpret_cast<LPARAM>(s))); }
// Searches like FindString, by the beginning of the item, but also selects the match and shows it
// in the edit field.
int CComboBox::SelectString(int a, LPCSTR s) { return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(a), reinterpret_cast<LPARAM>(s))); }
void CComboBox::ShowDropDown(BOOL b) { SendMessage(CB_SHOWDROPDOWN, b); }
BOOL CComboBox::GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
// The rectangle is in screen coordinates and describes the list in its dropped-down state.
void CComboBox::GetDroppedControlRect(LPRECT r) const { SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(r)); }
BOOL CComboBox::LimitText(int n) { return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(n))); }
DWORD CComboBox::GetEditSel() const { return static_cast<DWORD>(SendMessage(CB_GETEDITSEL)); }
// Packs a into the low word and b into the high word, so positions are limited to 16 bits. An end
// of -1 selects to the end of the text.
BOOL CComboBox::SetEditSel(int a, int b) { return static_cast<BOOL>(SendMessage(CB_SETEDITSEL, 0, MAKELONG(a, b))); }
int CComboBox::GetItemHeight(int i) const { return static_cast<int>(SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(i))); }
// An index of -1 sets the height of the selection field instead of the list items.
int CComboBox::SetItemHeight(int i, UINT h) { return static_cast<int>(SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(i), h)); }
void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (OwnerDraw(this, message, lParam, pResult))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- CBitmapButton ----
IMPLEMENT_DYNAMIC(CBitmapButton, CButton)
CBitmapButton::CBitmapButton() {}
CBitmapButton::~CBitmapButton() {}

// Only the normal picture is required. If it fails, all four members stay empty; if another one
// fails, the result is FALSE but the pictures that did load are kept and used.
BOOL CBitmapButton::LoadBitmaps(LPCSTR normal, LPCSTR sel, LPCSTR focus, LPCSTR disabled)
{
    // Old bitmaps go first, so that each member is empty before a load and no picture from an
    // earlier set survives where the new set has none.
    m_bitmap.DeleteObject();
    m_bitmapSel.DeleteObject();
    m_bitmapFocus.DeleteObject();
    m_bitmapDisabled.DeleteObject();
    if (!normal || !m_bitmap.LoadBitmap(normal))
        return FALSE;
    BOOL ok = TRUE;
    if (sel && !m_bitmapSel.LoadBitmap(sel))
        ok = FALSE;
    if (focus && !m_bitmapFocus.LoadBitmap(focus))
        ok = FALSE;
    if (disabled && !m_bitmapDisabled.LoadBitmap(disabled))
        ok = FALSE;
    return ok;
}

BOOL CBitmapButton::LoadBitmaps(UINT normal, UINT sel, UINT focus, UINT disabled)
{
    // An optional id of 0 becomes a null name, which the other overload skips.
    return LoadBitmaps(MAKEINTRESOURCEA(normal), sel ? MAKEINTRESOURCEA(sel) : nullptr,
                       focus ? MAKEINTRESOURCEA(focus) : nullptr, disabled ? MAKEINTRESOURCEA(disabled) : nullptr);
}

// Takes the resource names from the control's own text: "OK" loads OKU and OKD, then OKF and OKX
// if they exist. Subclassing comes first because GetWindowText needs the attached window.
BOOL CBitmapButton::AutoLoad(UINT nID, CWnd* pParent)
{
    if (!SubclassDlgItem(nID, pParent))
        return FALSE;
    CString name;
    GetWindowText(name);
    if (name.IsEmpty())
        return FALSE;
    if (!LoadBitmaps(name + "U", name + "D", nullptr, nullptr))
        return FALSE;
    // The focused and disabled pictures are optional.
    m_bitmapFocus.LoadBitmap(name + "F");
    // These two loads must follow LoadBitmaps, which deletes all four bitmaps. Their results are
    // ignored, and DrawItem falls back when one is empty.
    m_bitmapDisabled.LoadBitmap(name + "X");
    SizeToContent();
    return TRUE;
}

// Takes the size from the normal picture alone, so the others should have the same dimensions.
// SWP_NOMOVE and SWP_NOZORDER make the zero position and the null window irrelevant.
void CBitmapButton::SizeToContent()
{
    BITMAP bm;
    if (!m_bitmap.m_hObject || !m_bitmap.GetBitmap(&bm))
        return;
    SetWindowPos(nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Picks one picture by priority: selected, focused, disabled, then normal. A state whose bitmap is
// not loaded is passed over, so a pressed button with focus but no selected picture shows the
// focused one.
void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    CBitmap* pick = &m_bitmap;
    if ((lpDIS->itemState & ODS_SELECTED) && m_bitmapSel.m_hObject)
        pick = &m_bitmapSel;
    else if ((lpDIS->itemState & ODS_FOCUS) && m_bitmapFocus.m_hObject)
        pick = &m_bitmapFocus;
    else if ((lpDIS->itemState & ODS_DISABLED) && m_bitmapDisabled.m_hObject)
        pick = &m_bitmapDisabled;
    if (!pick->m_hObject)
        return;
    HDC mem = ::CreateCompatibleDC(lpDIS->hDC);
    // The old object is kept so that it can be selected back before DeleteDC, leaving the button's
    // bitmap free of the memory DC. BitBlt copies without scaling, which is why SizeToContent
    // matters.
    HGDIOBJ old = ::SelectObject(mem, pick->m_hObject);
    const RECT& r = lpDIS->rcItem;
    ::BitBlt(lpDIS->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
}
