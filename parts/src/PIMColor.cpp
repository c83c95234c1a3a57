// The colour picker and the colour dialog (see PIMColor.h).
#include "PIMColor.h"

#include "CDC.h"
#include "CGdiObject.h"

namespace {

// Offers a fixed list of colours in an owner-drawn drop-down list, together with a thin subclass
// of the system colour dialog. Each item has an empty text and carries its colour as item data,
// which DrawItem paints and GetColor reads. The last item doubles as a free slot: SetColor
// overwrites it with any colour not found among the others. The list is filled once, in OnCreate
// for a control made by Create, or in PreSubclassWindow for one attached to an existing window.
const COLORREF PIMColorList[PIMCOLOR_COUNT] = {
    RGB(0, 0, 0),       RGB(0, 0, 255),     RGB(0, 255, 0),     RGB(0, 255, 255),
    RGB(255, 0, 0),     RGB(255, 0, 255),   RGB(255, 255, 0),   RGB(255, 255, 255),
    RGB(64, 64, 64),    RGB(128, 128, 255), RGB(128, 255, 128), RGB(128, 255, 255),
    RGB(255, 128, 128), RGB(255, 128, 255), RGB(255, 255, 128), RGB(0, 128, 255),
};

}  // namespace

IMPLEMENT_DYNAMIC(CPIMColor, CComboBox)

BEGIN_MESSAGE_MAP(CPIMColor, CComboBox)
    ON_WM_CREATE()
    ON_WM_CTLCOLOR()
    ON_CONTROL_REFLECT(CBN_DROPDOWN, OnDropDown)
    ON_CONTROL_REFLECT(CBN_CLOSEUP, OnCloseUp)
END_MESSAGE_MAP()

CPIMColor::CPIMColor() : m_bFillOnSubclass(TRUE), m_bDroppedDown(FALSE) {}
CPIMColor::~CPIMColor() {}

BOOL CPIMColor::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // PreSubclassWindow also runs during creation, before the combo box can take items, so it is
    // told to leave the filling to OnCreate.
    m_bFillOnSubclass = FALSE;
    // The two type bits are cleared and set again together, as CBS_DROPDOWNLIST is both of them
    // combined. The control thus stays a fixed-height list whatever the caller asks for.
    DWORD style = (dwStyle & ~static_cast<DWORD>(CBS_OWNERDRAWVARIABLE | CBS_SIMPLE | CBS_DROPDOWN)) |
                  CBS_OWNERDRAWFIXED | CBS_DROPDOWNLIST;
    return CComboBox::Create(style, rect, pParentWnd, nID);
}

// An existing window, such as one from a dialog template, is past its WM_CREATE, so OnCreate does
// not run and the list is filled here.
void CPIMColor::PreSubclassWindow()
{
    CComboBox::PreSubclassWindow();
    if (m_bFillOnSubclass)
        FillColors();
}

int CPIMColor::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CComboBox::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Returning -1 makes the window's creation fail if the list could not be filled.
    return FillColors() ? 0 : -1;
}

BOOL CPIMColor::FillColors()
{
    // Index -1 addresses the closed control's selection field, not a list item.
    SetItemHeight(-1, PIMCOLOR_ITEM_HEIGHT);
    ResetContent();
    for (COLORREF c : PIMColorList) {
        int index = AddString("");
        // A negative index covers both a general error and lack of space.
        if (index < 0 || SetItemData(index, c) == CB_ERR)
            return FALSE;
    }
    // The measure request may have come before the control had its object.
    SetItemHeight(0, PIMCOLOR_ITEM_HEIGHT);
    SetCurSel(0);
    return TRUE;
}

// The whole value is compared with all items but the last. RGB(255, 0, 0) selects item 4 of the
// original list; RGB(1, 2, 3) is not there and replaces the last item, and a later unknown colour
// replaces that one in turn. An empty list is left alone.
void CPIMColor::SetColor(COLORREF color)
{
    int count = GetCount();
    if (count <= 0)
        return;
    for (int i = 0; i < count - 1; ++i) {
        if (static_cast<COLORREF>(GetItemData(i)) == color) {
            SetCurSel(i);
            return;
        }
    }
    SetItemData(count - 1, color);
    SetCurSel(count - 1);
    Invalidate();
}

// Needs a selection: without one the result is the error value CB_ERR cast to a colour.
COLORREF CPIMColor::GetColor()
{
    return static_cast<COLORREF>(GetItemData(GetCurSel()));
}

COLORREF CPIMColor::GetColor() const
{
    return const_cast<CPIMColor*>(this)->GetColor();
}

BOOL CPIMColor::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return CComboBox::OnChildNotify(message, wParam, lParam, pResult);
}

void CPIMColor::MeasureItem(LPMEASUREITEMSTRUCT lpMIS)
{
    lpMIS->itemHeight = PIMCOLOR_ITEM_HEIGHT;
}

void CPIMColor::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    // An item number of -1 means there is no item to draw.
    if (static_cast<int>(lpDIS->itemID) < 0)
        return;
    CDC* dc = CDC::FromHandle(lpDIS->hDC);
    CRect item = lpDIS->rcItem;
    if (lpDIS->itemAction & ODA_DRAWENTIRE) {
        CRect swatch = item;
        // The 2-pixel inset leaves a border in which the focus rectangle can be drawn and removed
        // without touching the colour.
        swatch.DeflateRect(2, 2);
        COLORREF back = dc->GetBkColor();
        dc->FillSolidRect(&swatch, static_cast<COLORREF>(lpDIS->itemData));
        dc->SetBkColor(back);
        CBrush black(RGB(0, 0, 0));
        dc->FrameRect(&swatch, &black);
        // The last item is labelled only while the list is open; closed, the control shows the
        // plain colour.
        if (static_cast<int>(lpDIS->itemID) == GetCount() - 1 && m_bDroppedDown) {
            int mode = dc->SetBkMode(TRANSPARENT);
            COLORREF text = dc->SetTextColor(RGB(255, 255, 255));
            dc->DrawText("その他", -1, &swatch, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            dc->SetTextColor(text);
            dc->SetBkMode(mode);
        }
    }
    if (lpDIS->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        if (lpDIS->itemState & ODS_SELECTED) {
            dc->DrawFocusRect(&item);
        } else if (lpDIS->itemAction & ODA_SELECT) {
            // On losing the selection, a frame in the window colour covers the old focus
            // rectangle.
            CBrush window(::GetSysColor(COLOR_WINDOW));
            dc->FrameRect(&item, &window);
        }
    }
}

HBRUSH CPIMColor::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // The list keeps its height whatever the control's size asks for.
    if (nCtlColor == CTLCOLOR_LISTBOX && pWnd && pWnd->GetSafeHwnd()) {
        CRect r;
        pWnd->GetWindowRect(&r);
        // The list asks for its colour whenever it paints, so it is resized only when the height
        // differs; its width is kept.
        if (r.Height() != PIMCOLOR_LIST_HEIGHT)
            pWnd->SetWindowPos(nullptr, 0, 0, r.Width(), PIMCOLOR_LIST_HEIGHT, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return CComboBox::OnCtlColor(pDC, pWnd, nCtlColor);
}

// The notification meant for the parent is reflected to the control, so the flag needs no help
// from the parent.
void CPIMColor::OnDropDown()
{
    m_bDroppedDown = TRUE;
}

void CPIMColor::OnCloseUp()
{
    m_bDroppedDown = FALSE;
    // Repaints so that the closed control drops the label if the last item is selected.
    Invalidate();
}

IMPLEMENT_DYNAMIC(CPIMColorDialog, CColorDialog)

CPIMColorDialog::CPIMColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd)
    : CColorDialog(clrInit, dwFlags, pParentWnd)
{
}

CPIMColorDialog::~CPIMColorDialog() {}
