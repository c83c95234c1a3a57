/*
 * Draws a rectangle's outline and lets the user drag out a rubber band with the mouse.
 * TrackRubberBand runs a message loop of its own under mouse capture and writes the band into
 * m_rect as the mouse moves. With inversion allowed, m_rect can end with its right edge left of
 * its left edge, so Draw and GetTrueRect work on a normalized copy.
 */
#include "CRectTracker.h"

#include "CDC.h"
#include "CWnd.h"

CRectTracker::CRectTracker() : m_nStyle(0), m_sizeMin(0, 0) {}

CRectTracker::CRectTracker(LPCRECT lpSrcRect, UINT nStyle) : m_rect(*lpSrcRect), m_nStyle(nStyle), m_sizeMin(0, 0) {}

CRectTracker::~CRectTracker() {}

void CRectTracker::Draw(CDC* pDC) const
{
    HDC dc = pDC ? pDC->GetSafeHdc() : nullptr;
    // Without one of the two line styles nothing is drawn; with both set, the dotted line wins
    // below.
    if (!dc || !(m_nStyle & (solidLine | dottedLine)))
        return;
    CRect r = m_rect;
    r.NormalizeRect();
    HPEN pen = ::CreatePen((m_nStyle & dottedLine) ? PS_DOT : PS_SOLID, 0, RGB(0, 0, 0));
    // RestoreDC takes the pen out of the device context again, which has to happen before the pen
    // can be deleted.
    int saved = ::SaveDC(dc);
    ::SelectObject(dc, pen);
    ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::SetROP2(dc, R2_COPYPEN);
    ::SetBkMode(dc, OPAQUE);
    ::SetBkColor(dc, RGB(255, 255, 255));
    ::Rectangle(dc, r.left, r.top, r.right, r.bottom);
    ::RestoreDC(dc, saved);
    ::DeleteObject(pen);
}

void CRectTracker::GetTrueRect(LPRECT lpTrueRect) const
{
    CRect r = m_rect;
    r.NormalizeRect();
    *lpTrueRect = r;
}

namespace {

// The band as shown: an inverted dotted frame, so that drawing it twice takes it away.
void Invert(HWND hWnd, const CRect& band)
{
    CRect r = band;
    r.NormalizeRect();
    // A band without area is skipped, so the last Invert after a button release, when shown has
    // been emptied, draws nothing.
    if (r.IsRectEmpty())
        return;
    HDC dc = ::GetDC(hWnd);
    ::DrawFocusRect(dc, &r);
    ::ReleaseDC(hWnd, dc);
}

}  // namespace

BOOL CRectTracker::TrackRubberBand(CWnd* pWnd, CPoint point, BOOL bAllowInvert)
{
    m_rect.SetRect(point.x, point.y, point.x, point.y);
    HWND h = pWnd ? pWnd->GetSafeHwnd() : nullptr;
    if (!h)
        return FALSE;
    ::SetCapture(h);
    if (::GetCapture() != h)
        return FALSE;
    ::UpdateWindow(h);
    bool done = false, cancelled = false;
    CRect shown;
    MSG msg;
    while (!done) {
        // Another window has taken the capture, so button messages may no longer arrive here; the
        // drag counts as cancelled.
        if (::GetCapture() != h) {
            cancelled = true;
            break;
        }
        if (::GetMessageA(&msg, nullptr, 0, 0) <= 0) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));   // the loop above sees it again
            cancelled = true;
            break;
        }
        switch (msg.message) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP: {
            // The casts to short keep the sign: left of the window the low word may be 0xFFFB,
            // which means -5 and not 65531.
            POINT p = {static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
            if (msg.hwnd != h)
                ::MapWindowPoints(msg.hwnd, h, &p, 1);
            // Without inversion the band grows only right and down: from (50,40), a mouse at
            // (30,60) gives the corner (50,60).
            if (!bAllowInvert) {
                p.x = p.x < point.x ? point.x : p.x;
                p.y = p.y < point.y ? point.y : p.y;
            }
            Invert(h, shown);
            m_rect.right = p.x;
            m_rect.bottom = p.y;
            if (msg.message == WM_LBUTTONUP) {
                shown.SetRectEmpty();
                done = true;
            } else {
                shown = m_rect;
                Invert(h, shown);
            }
            break;
        }
        // Escape cancels; other keys are dropped while the band is being tracked.
        case WM_KEYDOWN:
            if (msg.wParam == VK_ESCAPE) {
                cancelled = true;
                done = true;
            }
            break;
        case WM_RBUTTONDOWN:
            cancelled = true;
            done = true;
            break;
        default:
            ::DispatchMessageA(&msg);
            break;
        }
    }
    // Takes away a band that a cancelled drag left on the screen.
    Invert(h, shown);
    if (::GetCapture() == h)
        ::ReleaseCapture();
    if (cancelled) {
        m_rect.SetRect(point.x, point.y, point.x, point.y);
        return FALSE;
    }
    CRect r = m_rect;
    r.NormalizeRect();
    // A click without a drag, or a band with no width or no height, gives FALSE although m_rect
    // keeps its corners.
    return !r.IsRectEmpty();
}
