// CPIMBalloon: a one-line tip window ("PIMBalloon") near a point of its owner window.
//
// The balloon is placed at the first of up to four placements that keeps it from under the
// mouse: each places one point of the balloon (its base) at the anchor plus an offset. It
// shows at once while the owner holds the mouse capture, otherwise on a 100 ms timer (id 1)
// once the mouse is over the owner, and hides one tick after the mouse has moved on, on an
// empty text, when another application's window comes to the front, and when the mouse
// reaches it with no free placement. Runs on the owner's thread.
//
// Exported with its virtual table, so another module may hold one by value (the viewer's
// frame does).
#pragma once

#include <windows.h>

#include "CGdiObject.h"
#include "CRect.h"
#include "CString.h"
#include "CWnd.h"
#include "PartsApi.h"

// The point of the balloon that sits on anchor + offset. Any other value acts as
// BALLOONBASE_TOPLEFT.
enum BALLOONBASE {
    BALLOONBASE_TOPCENTER = 1,
    BALLOONBASE_TOPRIGHT = 2,
    BALLOONBASE_LEFTMIDDLE = 3,
    BALLOONBASE_TOPLEFT = 4,
    BALLOONBASE_RIGHTMIDDLE = 5,
    BALLOONBASE_BOTTOMLEFT = 6,
    BALLOONBASE_BOTTOMCENTER = 7,
    BALLOONBASE_BOTTOMRIGHT = 8,
};

class PARTS_API CPIMBalloon : public CWnd {
    DECLARE_DYNAMIC(CPIMBalloon)
public:
    CPIMBalloon();
    ~CPIMBalloon() override;

    // The hidden pop-up window, owned by pOwner, drawing in pFont and colour; TRUE when made.
    virtual BOOL Create(CWnd* pOwner, CFont* pFont, DWORD textColor);

    // One to four placements, tried in this order; a showing balloon is placed again.
    void SetOffset(CPoint offset1, BALLOONBASE base1);
    void SetOffset(CPoint offset1, BALLOONBASE base1, CPoint offset2, BALLOONBASE base2);
    void SetOffset(CPoint offset1, BALLOONBASE base1, CPoint offset2, BALLOONBASE base2, CPoint offset3,
                   BALLOONBASE base3);
    void SetOffset(CPoint offset1, BALLOONBASE base1, CPoint offset2, BALLOONBASE base2, CPoint offset3,
                   BALLOONBASE base3, CPoint offset4, BALLOONBASE base4);

    // Shows text at point (the owner's client coordinates); width 0 takes the text's own
    // width. An empty text hides the balloon.
    void ShowBalloon(CString text, CPoint point, short width);

    // The rectangle of placement n (0 to 3) for the current anchor and size, in screen
    // coordinates.
    CRect PlacementRect(int n) const;

protected:
    // Moves the balloon to the first placement clear of the mouse (TRUE), or, with bForce
    // and none clear, to the first placement (FALSE).
    BOOL MoveBalloon(BOOL bForce);
    void SetPlacements(int count, const CPoint* offsets, const BALLOONBASE* bases);
    void Paint(CDC* pDC);

    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnPaint();
    afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    DECLARE_MESSAGE_MAP()

    struct Area {
        int left, top;       // the anchor, screen coordinates
        int width, height;   // the text's size + 4
    };

    CWnd* m_pOwner;
    CFont* m_pFont;
    UINT_PTR m_nTimer;       // 0: no timer running
    POINT m_ptCursor;        // where the mouse was when the text was set
    CString m_strText;       // empty: nothing to show
    Area m_area;
    int m_nPlacements;       // 1 to 4
    BALLOONBASE m_base[4];
    CPoint m_offset[4];
    COLORREF m_textColor;
};
