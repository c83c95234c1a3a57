// Device contexts: CDC and CClientDC, CWindowDC, CPaintDC.
//
// SelectObject returns the previously selected object as a wrapper (permanent when that
// handle belongs to an object, else temporary until AfxDeleteTempMaps).
#pragma once

#include <windows.h>

#include "ClassLibApi.h"
#include "CObject.h"
#include "CRect.h"
#include "CString.h"
#include "CGdiObject.h"

// Wraps GDI device contexts so that drawing code calls methods on an object that knows how its
// handle must be given back. CDC holds the handle and the drawing calls, and can create, attach or
// detach a context. The derived classes obtain one for a window in their constructors and return
// it in their destructors, which makes them fit for local variables. Selections and attributes
// stay in the context between calls, so code sharing a context should restore what it changes.
class CWnd;

class CLASSLIB_API CDC : public CObject {
    DECLARE_DYNCREATE(CDC)
public:
    CDC();
    ~CDC() override;   // deletes a device context it owns (made by CreateCompatibleDC...)

    // By the usual class-library convention drawing goes to m_hDC and queries to m_hAttribDC; the
    // two are normally the same handle.
    HDC m_hDC;
    HDC m_hAttribDC;
    operator HDC() const { return this ? m_hDC : nullptr; }
    HDC GetSafeHdc() const { return this ? m_hDC : nullptr; }

    // The wrapper may be temporary, so use it at once and do not store it.
    static CDC* PASCAL FromHandle(HDC hDC);
    // Takes the handle. When another object already holds it (a CPaintDC lent to a helper
    // object, say), this one only borrows it: FromHandle still gives the owner, and Detach
    // leaves the owner's entry alone.
    BOOL Attach(HDC hDC);
    // The object gives up the handle without deleting it, so the caller must now release or delete
    // it.
    HDC Detach();
    BOOL CreateDC(LPCSTR lpszDriverName, LPCSTR lpszDeviceName, LPCSTR lpszOutput, const void* lpInitData);
    BOOL CreateIC(LPCSTR lpszDriverName, LPCSTR lpszDeviceName, LPCSTR lpszOutput, const void* lpInitData);
    // A null HDC makes GDI match the screen. A new memory context holds a one-by-one monochrome
    // bitmap, so select a real bitmap before drawing.
    BOOL CreateCompatibleDC(CDC* pDC);
    BOOL DeleteDC();
    CWnd* GetWindow() const;

    int SaveDC();
    // Takes a level from SaveDC, or a negative number counted back from the latest. After saves 1
    // and 2, restoring 1 also discards 2.
    BOOL RestoreDC(int nSavedDC);
    int GetDeviceCaps(int nIndex) const;

    // Objects.
    CGdiObject* SelectStockObject(int nIndex);
    // Keep the returned object and select it back before the new pen is destroyed, because GDI
    // does not delete a pen that is still selected.
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CFont* SelectObject(CFont* pFont);
    // GDI accepts bitmaps only in memory contexts, and a bitmap in only one context at a time.
    CBitmap* SelectObject(CBitmap* pBitmap);
    // Returns the kind of region, not an earlier object: GDI copies the region into the clipping,
    // so there is nothing to select back.
    int SelectObject(CRgn* pRgn);
    CGdiObject* SelectObject(CGdiObject* pObject);
    HGDIOBJ SelectObject(HGDIOBJ hObject);
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;
    CPalette* GetCurrentPalette() const;
    // Selecting alone does not map the colours; RealizePalette must follow before drawing.
    CPalette* SelectPalette(CPalette* pPalette, BOOL bForceBackground);
    UINT RealizePalette();

    // Attributes.
    COLORREF GetBkColor() const;
    // Returns the previous colour, so the caller can put it back afterwards.
    COLORREF SetBkColor(COLORREF crColor);
    int GetBkMode() const;
    int SetBkMode(int nBkMode);
    COLORREF GetTextColor() const;
    COLORREF SetTextColor(COLORREF crColor);
    int GetMapMode() const;
    int SetMapMode(int nMapMode);
    int SetROP2(int nDrawMode);
    int GetROP2() const;
    int SetStretchBltMode(int nStretchMode);
    int GetStretchBltMode() const;
    UINT SetTextAlign(UINT nFlags);
    UINT GetTextAlign() const;
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT point);
    CPoint GetViewportOrg() const;
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT point);
    CPoint GetWindowOrg() const;
    CPoint OffsetViewportOrg(int nWidth, int nHeight);
    // GDI ignores extents except in the isotropic and anisotropic mapping modes; in the isotropic
    // one the window extent must be set before the viewport extent.
    CSize SetViewportExt(int cx, int cy);
    CSize SetWindowExt(int cx, int cy);
    // Converts in place, overwriting the caller's points. A rectangle goes through as its two
    // corner points.
    void LPtoDP(LPPOINT lpPoints, int nCount = 1) const;
    void LPtoDP(LPRECT lpRect) const;
    void DPtoLP(LPPOINT lpPoints, int nCount = 1) const;
    void DPtoLP(LPRECT lpRect) const;
    CPoint GetCurrentPosition() const;

    // Clipping.
    int GetClipBox(LPRECT lpRect) const;
    // The region is in device units, unlike the clip rectangles below, and a null region removes
    // the clipping.
    int SelectClipRgn(CRgn* pRgn);
    int SelectClipRgn(CRgn* pRgn, int nMode);
    // Can only narrow the current clipping; widening it again takes SelectClipRgn or RestoreDC.
    int IntersectClipRect(int x1, int y1, int x2, int y2);
    int IntersectClipRect(LPCRECT lpRect);
    int ExcludeClipRect(int x1, int y1, int x2, int y2);
    int ExcludeClipRect(LPCRECT lpRect);
    BOOL PtVisible(int x, int y) const;
    BOOL RectVisible(LPCRECT lpRect) const;

    // Lines and shapes.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT point);
    // Draws from the current position up to, but not including, the end point, which becomes the
    // new position.
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT point);
    // Neither uses nor moves the current position. Polygon also joins the last point to the first
    // and fills the inside.
    BOOL Polyline(const POINT* lpPoints, int nCount);
    BOOL Polygon(const POINT* lpPoints, int nCount);
    // Outlines with the current pen and fills with the current brush; the right and bottom edges
    // lie outside the figure.
    BOOL Rectangle(int x1, int y1, int x2, int y2);
    BOOL Rectangle(LPCRECT lpRect);
    // The last pair is the width and height of the corner ellipse, not a point.
    BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    BOOL RoundRect(LPCRECT lpRect, POINT point);
    BOOL Ellipse(int x1, int y1, int x2, int y2);
    BOOL Ellipse(LPCRECT lpRect);
    // The first four values bound the ellipse; the two points after them give the directions where
    // the arc starts and ends.
    BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    BOOL Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void FillRect(LPCRECT lpRect, CBrush* pBrush);
    void FrameRect(LPCRECT lpRect, CBrush* pBrush);
    void InvertRect(LPCRECT lpRect);
    void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    // Takes a width and height instead of corners: 10, 10, 20, 5 covers the rectangle 10, 10, 30,
    // 15.
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    void Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
    // The rectangle is not const because BF_ADJUST shrinks it to the area inside the edge.
    BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags);
    BOOL DrawFrameControl(LPRECT lpRect, UINT nType, UINT nState);
    // Drawn by XOR, so a second call with the same rectangle removes it.
    void DrawFocusRect(LPCRECT lpRect);
    BOOL DrawIcon(int x, int y, HICON hIcon);
    BOOL DrawIcon(POINT point, HICON hIcon);
    // The icon stretched or shrunk to cx by cy pixels (0: the icon's own size).
    BOOL DrawIcon(int x, int y, HICON hIcon, int cx, int cy);
    BOOL DrawIcon(POINT point, HICON hIcon, SIZE size);
    BOOL FillRgn(CRgn* pRgn, CBrush* pBrush);
    BOOL FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight);
    BOOL PaintRgn(CRgn* pRgn);
    // GDI answers CLR_INVALID for a point outside the clipping region.
    COLORREF GetPixel(int x, int y) const;
    COLORREF GetPixel(POINT point) const;
    // Returns the colour really set, which may differ when the device cannot show crColor.
    COLORREF SetPixel(int x, int y, COLORREF crColor);
    COLORREF SetPixel(POINT point, COLORREF crColor);

    // Bitmaps.
    BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop);
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);
    // Opposite signs of the source and destination width or height mirror the image along that
    // axis.
    BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                    int nSrcWidth, int nSrcHeight, DWORD dwRop);

    // Text.
    BOOL TextOut(int x, int y, LPCSTR lpszString, int nCount);
    BOOL TextOut(int x, int y, const CString& str);
    BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCSTR lpszString, UINT nCount, LPINT lpDxWidths);
    BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, LPINT lpDxWidths);
    // A count of -1 stands for a null-terminated string. With DT_CALCRECT nothing is drawn and the
    // rectangle receives the size needed.
    int DrawText(LPCSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat);
    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat);
    // Measures with the font selected at that moment, so select the font first; line breaks are
    // not taken into account.
    CSize GetTextExtent(LPCSTR lpszString, int nCount) const;
    CSize GetTextExtent(const CString& str) const;
    BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const;
    int GetTextFace(int nCount, LPSTR lpszFacename) const;
    int GetTextFace(CString& rString) const;
    int SetTextCharacterExtra(int nCharExtra);

protected:
    // GDI wants DeleteDC only for created contexts; those from a window go back by ReleaseDC or
    // EndPaint.
    BOOL m_bOwned;   // DeleteDC in the destructor
};

// The client area of a window, released by the destructor.
class CLASSLIB_API CClientDC : public CDC {
    DECLARE_DYNAMIC(CClientDC)
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

protected:
    // Kept because ReleaseDC needs the window as well as the context.
    HWND m_hWnd;
};

// The whole window, released by the destructor.
class CLASSLIB_API CWindowDC : public CDC {
    DECLARE_DYNAMIC(CWindowDC)
public:
    // The origin is the window's upper left corner, frame and caption included, not that of the
    // client area.
    explicit CWindowDC(CWnd* pWnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd;
};

// BeginPaint in the constructor, EndPaint in the destructor (for WM_PAINT handlers).
class CLASSLIB_API CPaintDC : public CDC {
    DECLARE_DYNAMIC(CPaintDC)
public:
    // BeginPaint also clears the update region; a WM_PAINT handler that leaves it uncleared gets
    // the message again and again.
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

    // EndPaint needs the structure that BeginPaint filled. Its rcPaint tells a handler which part
    // needs drawing.
    PAINTSTRUCT m_ps;

protected:
    HWND m_hWnd;
};
