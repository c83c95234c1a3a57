// The balloon tip window (see PIMBalloon.h).
#include "PIMBalloon.h"

#include "CDC.h"

namespace {

// Shows a one-line tip in a popup window placed near a point of its owner and kept away from the
// mouse cursor. ShowBalloon stores the text, measures it into m_area and lets MoveBalloon pick one
// of up to four placements. While the owner has the mouse capture the balloon appears at once;
// otherwise a timer shows it when the cursor is over the owner. An empty m_strText is the signal
// to stop: the next tick hides the window and ends the timer. Create must come before ShowBalloon,
// which does nothing without a window and an owner.
const UINT_PTR kTimerId = 1;
const UINT kTickMs = 100;

// The shift of the balloon's rectangle that puts its base on the placement point.
POINT BaseShift(BALLOONBASE base, int width, int height)
{
    // For a balloon 100 by 20, the bottom centre gives {-50, -20}: the rectangle moves left by
    // half its width and up by its full height.
    switch (base) {
    case BALLOONBASE_TOPCENTER: return {-width / 2, 0};
    case BALLOONBASE_TOPRIGHT: return {-width, 0};
    case BALLOONBASE_LEFTMIDDLE: return {0, -height / 2};
    case BALLOONBASE_RIGHTMIDDLE: return {-width, -height / 2};
    case BALLOONBASE_BOTTOMLEFT: return {0, -height};
    case BALLOONBASE_BOTTOMCENTER: return {-width / 2, -height};
    case BALLOONBASE_BOTTOMRIGHT: return {-width, -height};
    default: return {0, 0};   // top left, and any other value
    }
}

// The window at the top of h's chain of parents and owners.
HWND RootOf(HWND h)
{
    // With no foreground window this gives null, which differs from the balloon's own root, so
    // ShowBalloon hides the balloon.
    return h ? ::GetAncestor(h, GA_ROOTOWNER) : nullptr;
}

}  // namespace

IMPLEMENT_DYNAMIC(CPIMBalloon, CWnd)

BEGIN_MESSAGE_MAP(CPIMBalloon, CWnd)
    ON_WM_TIMER()
    ON_WM_PAINT()
    ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
    ON_WM_MOUSEMOVE()
    ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CPIMBalloon::CPIMBalloon()
    : m_pOwner(nullptr), m_pFont(nullptr), m_nTimer(0), m_ptCursor{0, 0}, m_area{0, 0, 0, 0}, m_nPlacements(1),
      m_textColor(0)
{
    for (int i = 0; i < 4; ++i) {
        m_base[i] = BALLOONBASE_BOTTOMLEFT;
        m_offset[i] = CPoint(0, 0);
    }
}

CPIMBalloon::~CPIMBalloon() {}

// Owner and font are kept as pointers and must outlive their use here. The window starts hidden at
// 1 by 1; MoveBalloon gives it its real size.
BOOL CPIMBalloon::Create(CWnd* pOwner, CFont* pFont, DWORD textColor)
{
    LPCSTR cls = AfxRegisterWndClass(CS_BYTEALIGNCLIENT | CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW));
    m_pOwner = pOwner;
    m_pFont = pFont;
    m_textColor = textColor;
    return CreateEx(0, cls, "PIMBalloon", WS_POPUP, 0, 0, 1, 1, pOwner ? pOwner->GetSafeHwnd() : nullptr, nullptr);
}

// Both arrays must hold count entries, of which at most four are read. Slots beyond count fall
// back to no offset and bottom left. If a text is set, the balloon moves to its new place
// immediately.
void CPIMBalloon::SetPlacements(int count, const CPoint* offsets, const BALLOONBASE* bases)
{
    for (int i = 0; i < 4; ++i) {
        m_offset[i] = i < count ? offsets[i] : CPoint(0, 0);
        m_base[i] = i < count ? bases[i] : BALLOONBASE_BOTTOMLEFT;
    }
    m_nPlacements = count;
    if (!m_strText.IsEmpty() && m_hWnd)
        MoveBalloon(TRUE);
}

void CPIMBalloon::SetOffset(CPoint offset1, BALLOONBASE base1)
{
    const CPoint offsets[] = {offset1};
    const BALLOONBASE bases[] = {base1};
    SetPlacements(1, offsets, bases);
}

void CPIMBalloon::SetOffset(CPoint offset1, BALLOONBASE base1, CPoint offset2, BALLOONBASE base2)
{
    const CPoint offsets[] = {offset1, offset2};
    const BALLOONBASE bases[] = {base1, base2};
    SetPlacements(2, offsets, bases);
}

void CPIMBalloon::SetOffset(CPoint offset1, BALLOONBASE base1, CPoint offset2, BALLOONBASE base2, CPoint offset3,
                            BALLOONBASE base3)
{
    const CPoint offsets[] = {offset1, offset2, offset3};
    const BALLOONBASE bases[] = {base1, base2, base3};
    SetPlacements(3, offsets, bases);
}

void CPIMBalloon::SetOffset(CPoint offset1, BALLOONBASE base1, CPoint offset2, BALLOONBASE base2, CPoint offset3,
                            BALLOONBASE base3, CPoint offset4, BALLOONBASE base4)
{
    const CPoint offsets[] = {offset1, offset2, offset3, offset4};
    const BALLOONBASE bases[] = {base1, base2, base3, base4};
    SetPlacements(4, offsets, bases);
}

// An index outside 0 to 3 means placement 0. m_area's left and top are the anchor point in screen
// coordinates, not the window's corner. With anchor (200, 100), size 60 by 20, offset (0, -4) and
// bottom left, the top is 100 - 4 - 20 = 76 and the result is (200, 76, 260, 96).
CRect CPIMBalloon::PlacementRect(int n) const
{
    if (n < 0 || n > 3)
        n = 0;
    POINT shift = BaseShift(m_base[n], m_area.width, m_area.height);
    int x = m_area.left + m_offset[n].x + shift.x;
    int y = m_area.top + m_offset[n].y + shift.y;
    return CRect(x, y, x + m_area.width, y + m_area.height);
}

// Takes the first placement, in the order given, whose rectangle does not contain the cursor. If
// the cursor lies in all of them, bForce uses placement 0, yet the result is still FALSE.
BOOL CPIMBalloon::MoveBalloon(BOOL bForce)
{
    POINT cursor;
    ::GetCursorPos(&cursor);
    // SetPlacements stores the count as given, so it is limited here to the four slots; 0 or less
    // still tries placement 0.
    int count = m_nPlacements < 1 ? 1 : m_nPlacements > 4 ? 4 : m_nPlacements;
    for (int i = 0; i < count; ++i) {
        CRect r = PlacementRect(i);
        if (!r.PtInRect(cursor)) {
            SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
            return TRUE;
        }
    }
    if (bForce) {
        CRect r = PlacementRect(0);
        SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return FALSE;
}

void CPIMBalloon::ShowBalloon(CString text, CPoint point, short width)
{
    if (!m_hWnd || !m_pOwner || !m_pOwner->GetSafeHwnd())
        return;
    // An owner holding the capture gets no timer, so the balloon then stays until a later call or
    // a mouse move over it hides it.
    bool ownerCaptures = ::GetCapture() == m_pOwner->m_hWnd;
    if (!ownerCaptures) {
        if (!m_nTimer)
            m_nTimer = SetTimer(kTimerId, kTickMs);
    } else if (m_nTimer) {
        KillTimer(m_nTimer);
        m_nTimer = 0;
    }
    // Nothing to show, or the user is in another application's window.
    HWND foreground = ::GetForegroundWindow();
    // Emptying the text also makes a running timer end itself at its next tick.
    if (text.IsEmpty() || RootOf(foreground) != RootOf(m_hWnd)) {
        m_strText.Empty();
        ShowWindow(SW_HIDE);
        return;
    }
    if (text != m_strText) {
        Invalidate();
        m_strText = text;
    }
    CPoint anchor = point;
    // The caller's point is in the owner's client coordinates, while a popup is placed in screen
    // coordinates.
    m_pOwner->ClientToScreen(&anchor);
    CSize size;
    {
        CClientDC dc(this);
        CFont* old = m_pFont ? dc.SelectObject(m_pFont) : nullptr;
        // Measured with the font that Paint uses, otherwise the text would not fit the window.
        size = dc.GetTextExtent(m_strText);
        if (old)
            dc.SelectObject(old);
    }
    if (width != 0)
        size.cx = width;
    // The extra 4 leaves 2 pixels on each side, which Paint takes off again: a text of 50 by 12
    // gives a balloon of 54 by 16. A width other than 0 replaces the measured text width, not the
    // total.
    m_area = {anchor.x, anchor.y, size.cx + 4, size.cy + 4};
    MoveBalloon(TRUE);
    ::GetCursorPos(&m_ptCursor);
    if (IsWindowVisible()) {
        // What the move uncovered is painted now: the balloon, its owner, and the owner's
        // ancestors up to one that holds the whole balloon.
        UpdateWindow();
        CRect balloon;
        GetWindowRect(&balloon);
        for (HWND h = m_pOwner->m_hWnd; h; h = ::GetParent(h)) {
            ::UpdateWindow(h);
            RECT r;
            ::GetWindowRect(h, &r);
            // PtInRect leaves out the right and bottom edges, so the balloon's last pixel is at
            // right - 1 and bottom - 1.
            POINT tl = {balloon.left, balloon.top}, br = {balloon.right - 1, balloon.bottom - 1};
            if (::PtInRect(&r, tl) && ::PtInRect(&r, br))
                break;
        }
    } else if (m_nTimer) {
        // Setting the same timer again restarts its interval, so each call while the balloon is
        // hidden puts off its appearance by a full 100 ms.
        m_nTimer = SetTimer(kTimerId, kTickMs);   // a later tick shows it
    } else if (ownerCaptures) {
        // Shown without activation, so the user's current window keeps the keyboard.
        ShowWindow(SW_SHOWNOACTIVATE);
    }
}

void CPIMBalloon::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimerId) {
        CWnd::OnTimer(nIDEvent);
        return;
    }
    if (m_strText.IsEmpty()) {
        ShowWindow(SW_HIDE);
        KillTimer(kTimerId);
        m_nTimer = 0;
        return;
    }
    POINT cursor;
    ::GetCursorPos(&cursor);
    if (!IsWindowVisible() && m_pOwner && m_pOwner->GetSafeHwnd()) {
        CRect owner;
        m_pOwner->GetWindowRect(&owner);
        if (owner.PtInRect(cursor))
            ShowWindow(SW_SHOWNOACTIVATE);
    }
    // The position is compared with the one stored by ShowBalloon. If ShowBalloon is called again
    // before the next tick, it refills the text and the balloon stays.
    if (cursor.x != m_ptCursor.x || cursor.y != m_ptCursor.y)
        m_strText.Empty();   // the next tick hides the balloon
}

// Serves both OnPaint and OnPrintClient. The DC may belong to someone else, so font, background
// mode and text colour are put back. DT_NOPREFIX draws an ampersand as itself.
void CPIMBalloon::Paint(CDC* pDC)
{
    CRect r;
    GetClientRect(&r);
    pDC->FillSolidRect(&r, RGB(255, 255, 255));
    CBrush frame(RGB(0, 0, 0));
    pDC->FrameRect(&r, &frame);
    CFont* old = m_pFont ? pDC->SelectObject(m_pFont) : nullptr;
    int mode = pDC->SetBkMode(TRANSPARENT);
    COLORREF color = pDC->SetTextColor(m_textColor);
    r.DeflateRect(2, 2);
    pDC->DrawText(m_strText, &r, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    pDC->SetTextColor(color);
    pDC->SetBkMode(mode);
    if (old)
        pDC->SelectObject(old);
}

void CPIMBalloon::OnPaint()
{
    CPaintDC dc(this);
    Paint(&dc);
}

LRESULT CPIMBalloon::OnPrintClient(WPARAM wParam, LPARAM)
{
    CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
    if (dc)
        Paint(dc);
    return 0;
}

// The cursor has reached the balloon, so it jumps to a placement clear of it, or hides if there is
// none. The text is kept in that case.
void CPIMBalloon::OnMouseMove(UINT, CPoint)
{
    if (!MoveBalloon(FALSE))
        ShowWindow(SW_HIDE);
}

// Focus is passed straight back, so the owner goes on receiving the keys.
void CPIMBalloon::OnSetFocus(CWnd*)
{
    if (m_pOwner && m_pOwner->GetSafeHwnd())
        m_pOwner->SetFocus();
}
