// CPIMDC: a device context over another one's handle, with the suite's edges, frames,
// titles, lines, kind pictures and icons.
//
// It borrows the handle of the context it is made from (that context keeps it and stays
// the one CDC::FromHandle gives) and lets it go in its destructor without deleting it.
// Rectangles and points are in the context's coordinates. Operations that fill with a
// solid colour put the background colour back afterwards. Kind pictures come from the
// library's own resources and are drawn at their own size.
#pragma once

#include <windows.h>

#include "CDC.h"
#include "CGdiObject.h"
#include "CRect.h"
#include "CString.h"
#include "PartsApi.h"

class CWnd;

class PARTS_API CPIMDC : public CDC {
    DECLARE_DYNAMIC(CPIMDC)
public:
    explicit CPIMDC(CDC* pDC);
    ~CPIMDC() override;

    // Edges (the result is DrawEdge's).
    BOOL DrawControlRect(CRect rect);                 // button face, raised edge
    BOOL DrawControlEdge(CRect rect);                 // raised
    BOOL DrawFieldEdge(CRect rect);                   // sunken
    BOOL DrawGroupEdge(CRect rect);                   // etched
    BOOL DrawHorizonEdge(CRect rect);                 // etched, top side only
    BOOL DrawHorizonEdge(CPoint from, CPoint to);
    BOOL DrawHeaderEdge(CRect rect, int flag);        // raised; soft when flag > 0, else flat
    BOOL DrawButtonEdge(CRect rect, int flag);        // soft; raised when flag > 0, else sunken
    // Frames and fills (result 1).
    BOOL DrawLocalEdge(CRect rect);
    BOOL DrawStatusEdge(CRect rect);
    BOOL DrawFaceRect(CRect rect);
    BOOL DrawFieldRect(CRect rect);

    // Lines: with the current pen, with a pen of their own, with a geometric pen.
    BOOL DrawLine(POINT from, POINT to);
    BOOL DrawLine(POINT from, POINT to, COLORREF color, int width, int style);
    BOOL Line(int x1, int y1, int x2, int y2, COLORREF color, int width, int style);

    // Titled panels: the text's DrawText result (1 for a header too narrow for its text).
    int DrawTitleRect(CRect rect, CString text, UINT format, int raised);
    int DrawTitleRect(COLORREF base, CRect rect, CString text, UINT format, int raised);
    int DrawHeaderRect(CRect rect, CString text, UINT format, int flag);
    int DrawHeaderRect(COLORREF base, CRect rect, CString text, UINT format, int flag);
    int DrawTextRect(CRect rect, CString text, UINT format);
    // A square of the colour left of the caption buttons of the window's title bar.
    void DrawTitlebarDb(CWnd* pWnd, COLORREF color);

    // The picture of an item kind (kind AND 0xF00); 0 for a kind without one.
    BOOL DrawIcon(CPoint point, WORD kind);
    // The document picture for kinds 0x600 and 0xF00; 1 for any other kind.
    BOOL DrawItemBitmap(CPoint point, WORD kind, CString name);
    // The shell's small icon of a file (with the link overlay when link is non-zero); 0
    // when the shell has none.
    BOOL DrawIcon(CPoint point, CString& path);
    BOOL DrawLinkIcon(CPoint point, CString& path, int link);
    // An icon at 16 x 16; 0 for a NULL icon.
    BOOL DrawIcon(CPoint point, HICON& icon);

    // out becomes a white size x size bitmap with the 32-pixel picture centred in it (at
    // 16, 16 for 64 and 32, 32 for 96). 1; 0 when the context or bitmap cannot be made.
    static BOOL MakeSenterBitmap(CDC* pDC, CBitmap* out, HICON* icon, int size);
    static BOOL MakeSenterBitmap(CDC* pDC, CBitmap* out, CBitmap* source, int size);
    // out becomes a white width x height bitmap (height 0: square) with the top-left part of
    // source copied in, in halftone stretching mode.
    static BOOL MakeCopyBitmap(CDC* pDC, CBitmap* out, CBitmap* source, int width, int height);
};
