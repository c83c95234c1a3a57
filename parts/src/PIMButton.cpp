// The suite's buttons (see PIMButton.h).
#include "PIMButton.h"

#include "CDC.h"
#include "PartsDll.h"
#include "SysColorBitmap.h"

namespace {

// The mouse-over report of the push, bitmap and tab buttons.
void ReportHover(CWnd* button, UINT nFlags)
{
    // The test is for exact values: a lone mouse button suppresses the report, but a button
    // together with Ctrl or Shift does not.
    if (nFlags == MK_LBUTTON || nFlags == MK_RBUTTON || nFlags == MK_MBUTTON)
        return;
    // The parent receives the CWnd pointer in lParam, not a window handle; CPIMTabButton's click
    // messages pass the handle instead.
    HWND parent = ::GetParent(button->m_hWnd);
    if (parent)
        ::SendMessageA(parent, static_cast<UINT>(MsgId[20]), 0, reinterpret_cast<LPARAM>(button));
}

}  // namespace

// ---- CAPButton --------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CAPButton, CButton)

BEGIN_MESSAGE_MAP(CAPButton, CButton)
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CAPButton::CAPButton() {}
CAPButton::~CAPButton() {}

void CAPButton::OnMouseMove(UINT nFlags, CPoint point)
{
    CButton::OnMouseMove(nFlags, point);
    ReportHover(this, nFlags);
}

// ---- CPIMButton -------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPIMButton, CBitmapButton)

BEGIN_MESSAGE_MAP(CPIMButton, CBitmapButton)
    ON_WM_MOUSEMOVE()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CPIMButton::CPIMButton()
    : m_lpszNormal(nullptr), m_lpszSelected(nullptr), m_lpszFocus(nullptr), m_lpszDisabled(nullptr),
      m_hCallerBitmap(nullptr)
{
}

CPIMButton::~CPIMButton() {}

// Identifier 0 stands for "no picture" and becomes null; the others travel as resource references
// through the string overload.
BOOL CPIMButton::LoadBitmaps(UINT nIDNormal, UINT nIDSelected, UINT nIDFocus, UINT nIDDisabled)
{
    auto ref = [](UINT id) { return id ? MAKEINTRESOURCEA(id) : nullptr; };
    return LoadBitmaps(ref(nIDNormal), ref(nIDSelected), ref(nIDFocus), ref(nIDDisabled));
}

// The four references are stored because OnSysColorChange loads the pictures again from them. They
// are replaced before loading, so a failed call also leaves the new ones behind, and Remap is
// skipped.
BOOL CPIMButton::LoadBitmaps(const char* lpszNormal, const char* lpszSelected, const char* lpszFocus,
                             const char* lpszDisabled)
{
    // A name is kept in the object; an identifier stands as it is.
    auto keep = [](const char* given, CString& store) -> LPCSTR {
        // An identifier is no real pointer and must not be copied as text. A true name is copied,
        // and the returned pointer leads into the member string, so it outlives the caller's
        // buffer but becomes stale if that string changes.
        if (!given || IS_INTRESOURCE(given))
            return given;
        store = given;
        return store;
    };
    m_lpszNormal = keep(lpszNormal, m_strNormal);
    m_lpszSelected = keep(lpszSelected, m_strSelected);
    m_lpszFocus = keep(lpszFocus, m_strFocus);
    m_lpszDisabled = keep(lpszDisabled, m_strDisabled);
    if (!CBitmapButton::LoadBitmaps(m_lpszNormal, m_lpszSelected, m_lpszFocus, m_lpszDisabled))
        return FALSE;
    Remap();
    return TRUE;
}

// Works on freshly loaded pictures; states for which none was loaded are skipped.
void CPIMButton::Remap()
{
    bool ring = m_lpszNormal != nullptr;
    CBitmap* bitmaps[] = {&m_bitmap, &m_bitmapSel, &m_bitmapFocus, &m_bitmapDisabled};
    for (CBitmap* b : bitmaps) {
        if (b->GetSafeHandle())
            RemapSysColorBitmap(static_cast<HBITMAP>(b->GetSafeHandle()), RemapButton, ring);
    }
}

// Puts a recoloured copy in place of the normal picture. The caller's bitmap is neither changed
// nor deleted. If no copy can be made, the present picture stays.
void CPIMButton::ApplyCallerBitmap()
{
    HBITMAP copy = CopySysColorBitmap(m_hCallerBitmap, RemapButton, m_lpszNormal != nullptr);
    if (!copy)
        return;
    // Detached first, since a CBitmap must be empty before another handle is attached. The old
    // bitmap is deleted only at the end, after the control has been given the new one and no
    // longer draws with it.
    HBITMAP old = static_cast<HBITMAP>(m_bitmap.Detach());
    m_bitmap.Attach(copy);
    if (m_hWnd)
        CButton::SetBitmap(copy);
    if (old)
        ::DeleteObject(old);
}

// Returns the caller's previous bitmap, never the internal copy. The caller must keep the new one
// alive while it is set, because it is copied again at each change of system colours.
HBITMAP CPIMButton::SetBitmap(HBITMAP hBitmap)
{
    HBITMAP previous = m_hCallerBitmap;
    m_hCallerBitmap = hBitmap;
    ApplyCallerBitmap();
    return previous;
}

// Gives back the handle passed to SetBitmap, not the recoloured copy that is on screen.
HBITMAP CPIMButton::GetBitmap()
{
    return m_hCallerBitmap;
}

HBITMAP CPIMButton::GetBitmap() const
{
    return m_hCallerBitmap;
}

void CPIMButton::OnMouseMove(UINT nFlags, CPoint point)
{
    CBitmapButton::OnMouseMove(nFlags, point);
    ReportHover(this, nFlags);
}

void CPIMButton::OnSysColorChange()
{
    CBitmapButton::OnSysColorChange();
    // Loading again deletes the pictures of the old colours first.
    if (m_lpszNormal && CBitmapButton::LoadBitmaps(m_lpszNormal, m_lpszSelected, m_lpszFocus, m_lpszDisabled))
        Remap();
    // Has to follow the reload, which puts the resource picture back into m_bitmap; the caller's
    // picture takes its place again.
    if (m_hCallerBitmap)
        ApplyCallerBitmap();
    Invalidate();
}

// Claims the background is erased without painting it, which avoids a flash before the picture is
// drawn.
BOOL CPIMButton::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

// ---- CPIMCalButton ----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPIMCalButton, CBitmapButton)

BEGIN_MESSAGE_MAP(CPIMCalButton, CBitmapButton)
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CPIMCalButton::CPIMCalButton() : m_nCaptureMode(0) {}
CPIMCalButton::~CPIMCalButton() {}

// Any value other than 0 makes OnLButtonUp hand focus and capture to the parent. The former mode
// is returned so that it can be restored.
int CPIMCalButton::SetCaptureMode(int nMode)
{
    int previous = m_nCaptureMode;
    m_nCaptureMode = nMode;
    return previous;
}

int CPIMCalButton::GetCaptureMode()
{
    return m_nCaptureMode;
}

int CPIMCalButton::GetCaptureMode() const
{
    return m_nCaptureMode;
}

void CPIMCalButton::OnLButtonUp(UINT nFlags, CPoint point)
{
    // The base class goes first because it ends the button's own capture and sends the click; done
    // later, it would take away the capture given to the parent. The click's handler may destroy
    // the button, hence the check of m_hWnd afterwards.
    CBitmapButton::OnLButtonUp(nFlags, point);
    if (m_nCaptureMode && m_hWnd) {
        if (CWnd* parent = GetParent()) {
            parent->SetFocus();
            parent->SetCapture();
        }
    }
}

// ---- CPIMTabButton ----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPIMTabButton, CButton)

BEGIN_MESSAGE_MAP(CPIMTabButton, CButton)
    ON_WM_MOUSEMOVE()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_LBUTTONUP()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CPIMTabButton::CPIMTabButton() : m_nTabState(0), m_bRightPress(FALSE) {}
CPIMTabButton::~CPIMTabButton() {}

// Before the window exists the state is only recorded, and DrawItem picks it up later.
void CPIMTabButton::SetState(int nState)
{
    if (nState == m_nTabState)
        return;
    m_nTabState = nState;
    if (m_hWnd) {
        // The opposite state is sent first so that the second message is a real change whatever
        // the highlight was: for state 1 the button gets 0, then 1.
        SendMessage(BM_SETSTATE, !nState);
        SendMessage(BM_SETSTATE, static_cast<WPARAM>(nState));
    }
}

// Returns the tab's own state and hides CButton::GetState, which reports the control's check,
// highlight and focus bits.
int CPIMTabButton::GetState()
{
    return m_nTabState;
}

int CPIMTabButton::GetState() const
{
    return m_nTabState;
}

void CPIMTabButton::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    CDC* dc = CDC::FromHandle(lpDIS->hDC);
    CRect r = lpDIS->rcItem;
    // The tab looks raised when it is the chosen one, during a right press, or while the system
    // reports it as pressed. No edge is drawn at the top, so the deflation below leaves the top
    // alone too.
    bool raised = m_nTabState || m_bRightPress || (lpDIS->itemState & ODS_SELECTED);
    dc->DrawEdge(&r, raised ? EDGE_RAISED : EDGE_ETCHED, BF_LEFT | BF_RIGHT | BF_BOTTOM);
    r.DeflateRect(2, 0, 2, 2);
    // FillSolidRect changes the DC's background colour, so it is saved and put back.
    COLORREF back = dc->GetBkColor();
    dc->FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
    dc->SetBkColor(back);
    CString text;
    GetWindowText(text);
    int mode = dc->SetBkMode(TRANSPARENT);
    dc->DrawText(text, &r, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    dc->SetBkMode(mode);
}

void CPIMTabButton::OnMouseMove(UINT nFlags, CPoint point)
{
    CButton::OnMouseMove(nFlags, point);
    ReportHover(this, nFlags);
}

void CPIMTabButton::OnRButtonDown(UINT nFlags, CPoint point)
{
    // Only a right press with no other button, Ctrl or Shift starts a tab press; anything else
    // goes to the base class.
    if (nFlags != MK_RBUTTON) {
        CButton::OnRButtonDown(nFlags, point);
        return;
    }
    SetFocus();
    // With the capture, the release arrives here even if the cursor has left the tab.
    SetCapture();
    m_bRightPress = TRUE;
    RedrawWindow();
}

void CPIMTabButton::OnRButtonUp(UINT nFlags, CPoint)
{
    ReleaseCapture();
    // Flags of 0 mean no other button or modifier key is down. The message goes out before
    // m_bRightPress is cleared, so the tab still looks raised while the parent handles it, for
    // instance with a menu open.
    if (nFlags == 0 && m_bRightPress) {
        if (CWnd* parent = GetParent())
            parent->SendMessage(static_cast<UINT>(MsgId[16]), static_cast<WPARAM>(GetDlgCtrlID()),
                                reinterpret_cast<LPARAM>(m_hWnd));
    }
    m_bRightPress = FALSE;
    RedrawWindow();
}

void CPIMTabButton::OnLButtonUp(UINT nFlags, CPoint point)
{
    // The button's own release (and its BN_CLICKED) does not run: the parent hears of the
    // click through MsgId[17] only.
    ReleaseCapture();
    CPoint screen = point;
    ClientToScreen(&screen);
    // WindowFromPoint needs screen coordinates, hence the conversion. A release outside the tab,
    // with a key held or during a right press sends nothing.
    if (nFlags == 0 && !m_bRightPress && ::WindowFromPoint(screen) == m_hWnd) {
        if (CWnd* parent = GetParent())
            parent->SendMessage(static_cast<UINT>(MsgId[17]), static_cast<WPARAM>(GetDlgCtrlID()),
                                reinterpret_cast<LPARAM>(m_hWnd));
    }
    m_bRightPress = FALSE;
}

// DrawItem fills the button's face itself, so erasing first would only cause flicker.
BOOL CPIMTabButton::OnEraseBkgnd(CDC*)
{
    return TRUE;
}
