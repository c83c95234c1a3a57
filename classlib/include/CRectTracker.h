// CRectTracker: a rectangle drawn as a frame over a window's contents, and the rubber band
// with which the user drags one out.
//
// TrackRubberBand runs a modal loop of its own with the mouse captured by the window: mouse
// moves stretch the rectangle from its starting point (drawn inverted as a dotted focus
// frame, so drawing it again takes it away), letting go of the left button ends it, Escape,
// the right button or losing the capture cancel it. Other messages are dispatched as usual.
#pragma once

#include <windows.h>

#include "ClassLibApi.h"
#include "CRect.h"

class CDC;
class CWnd;

class CLASSLIB_API CRectTracker {
public:
    enum StyleFlags {
        solidLine = 1,
        dottedLine = 2,
        hatchedBorder = 4,
        resizeInside = 8,
        resizeOutside = 16,
        hatchInside = 32,
    };

    CRectTracker();
    CRectTracker(LPCRECT lpSrcRect, UINT nStyle);
    virtual ~CRectTracker();

    // A one-pixel black frame along the (normalised) rectangle: solid or dotted by the style.
    void Draw(CDC* pDC) const;
    // The rectangle with what Draw covers (normalised).
    void GetTrueRect(LPRECT lpTrueRect) const;
    // From point (client coordinates of pWnd) to where the left button is let go. TRUE with
    // a rectangle that is not empty; FALSE when cancelled (the rectangle is then empty at
    // the point) or empty. Without bAllowInvert the band never goes above or left of the
    // point. The rectangle is left as dragged: NormalizeRect it when inverting is allowed.
    BOOL TrackRubberBand(CWnd* pWnd, CPoint point, BOOL bAllowInvert = TRUE);

    CRect m_rect;
    UINT m_nStyle;
    CSize m_sizeMin;
};
