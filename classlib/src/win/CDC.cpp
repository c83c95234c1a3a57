/*
 * Wraps a device context handle in an object and forwards drawing calls to the system. Attach
 * enters the object in a process-wide map, guarded by a lock, so FromHandle can get from a handle
 * back to its object; for other handles FromHandle makes temporary objects held in the thread
 * state, which AfxDeleteTempMaps destroys later. How a handle is given back depends on how it was
 * obtained: created contexts are marked as owned and deleted, while the client, window and paint
 * classes give theirs back in their own destructors. Drawing goes to m_hDC, while some queries
 * prefer m_hAttribDC.
 */
#include "CDC.h"

#include <unordered_map>

#include "CWinApp.h"
#include "CWnd.h"
#include "ThreadState.h"

namespace {

std::unordered_map<HDC, CDC*>& PermanentDCs()
{
    // Allocated and never freed, so that a static object destroyed at program exit can still look
    // itself up and leave the map.
    static auto* map = new std::unordered_map<HDC, CDC*>;
    return *map;
}

}  // namespace

CDC* ClassLibLookupPermanentDC(HDC hDC)
{
    ClassLibLock lock(ClassLibProcessLock());
    auto it = PermanentDCs().find(hDC);
    return it == PermanentDCs().end() ? nullptr : it->second;
}

void ClassLibSetPermanentDC(HDC hDC, CDC* pDC)
{
    ClassLibLock lock(ClassLibProcessLock());
    if (pDC)
        PermanentDCs()[hDC] = pDC;
    else
        PermanentDCs().erase(hDC);
}

void ClassLibDeleteTempImageLists();
void ClassLibDeleteTempMenus();

// Destroys this thread's temporary wrappers. A pointer that FromHandle returned for a handle
// without a permanent object is dead after this call, so it must not be kept across it.
void AfxDeleteTempMaps()
{
    ClassLibDeleteTempImageLists();
    ClassLibDeleteTempMenus();
    ClassLibThreadState* t = AfxThreadState();
    // Swap out first: a destructor may make new temporary objects.
    auto wnds = std::move(t->tempWnd);
    auto typedWnds = std::move(t->tempTypedWnd);
    auto dcs = std::move(t->tempDC);
    auto gdis = std::move(t->tempGdi);
    // Standard C++ leaves a moved-from map in an unspecified state, so each is cleared explicitly
    // before the destructors below can add to it.
    t->tempWnd.clear();
    t->tempTypedWnd.clear();
    t->tempDC.clear();
    t->tempGdi.clear();
    for (auto& kv : wnds) {
        // The wrapper only borrowed the handle; clearing it keeps the destructor from acting on a
        // window that belongs to someone else.
        kv.second->m_hWnd = nullptr;
        delete kv.second;
    }
    for (auto& kv : typedWnds) {
        kv.second->m_hWnd = nullptr;
        delete kv.second;
    }
    for (auto& kv : dcs) {
        // With m_hDC null the CDC destructor takes neither of its branches, so the context itself
        // stays alive.
        kv.second->m_hDC = kv.second->m_hAttribDC = nullptr;
        delete kv.second;
    }
    for (auto& kv : gdis) {
        kv.second->m_hObject = nullptr;
        delete kv.second;
    }
}

IMPLEMENT_DYNCREATE(CDC, CObject)

CDC::CDC() : m_hDC(nullptr), m_hAttribDC(nullptr), m_bOwned(FALSE) {}

CDC::~CDC()
{
    if (m_hDC && m_bOwned)
        DeleteDC();
    else if (m_hDC)
        Detach();
}

CDC* CDC::FromHandle(HDC hDC)
{
    if (!hDC)
        return nullptr;
    if (CDC* p = ClassLibLookupPermanentDC(hDC))
        return p;
    // The reference names the slot in the map: a new key starts as null, and assigning to temp
    // stores the new object there.
    CDC*& temp = AfxThreadState()->tempDC[hDC];
    if (!temp) {
        temp = new CDC;
        // Set directly, not through Attach, so a temporary object never enters the permanent map.
        temp->m_hDC = temp->m_hAttribDC = hDC;
    }
    return temp;
}

BOOL CDC::Attach(HDC hDC)
{
    // Refuses a null handle, such as a failed create call returns, and refuses to replace a handle
    // the object already holds.
    if (!hDC || m_hDC)
        return FALSE;
    m_hDC = m_hAttribDC = hDC;
    // Held from the search to the insertion, so no other thread can enter the same handle in
    // between.
    ClassLibLock lock(ClassLibProcessLock());
    auto it = PermanentDCs().find(hDC);
    // The first object attached to a handle keeps the entry; a second one still gets the handle,
    // but FromHandle won't return it.
    if (it == PermanentDCs().end())
        PermanentDCs()[hDC] = this;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    // Removes the entry only if it is this object's own, since another object may have registered
    // the same handle first.
    if (h && ClassLibLookupPermanentDC(h) == this)
        ClassLibSetPermanentDC(h, nullptr);
    m_hDC = m_hAttribDC = nullptr;
    // Ownership ends here: the caller now has to delete or release the returned handle.
    m_bOwned = FALSE;
    return h;
}

BOOL CDC::CreateDC(LPCSTR a, LPCSTR b, LPCSTR c, const void* d)
{
    if (!Attach(::CreateDCA(a, b, c, static_cast<const DEVMODEA*>(d))))
        return FALSE;
    // Set only after Attach succeeded; from here on the destructor deletes the context.
    m_bOwned = TRUE;
    return TRUE;
}

BOOL CDC::CreateIC(LPCSTR a, LPCSTR b, LPCSTR c, const void* d)
{
    if (!Attach(::CreateICA(a, b, c, static_cast<const DEVMODEA*>(d))))
        return FALSE;
    m_bOwned = TRUE;
    return TRUE;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    if (!Attach(::CreateCompatibleDC(pDC->GetSafeHdc())))
        return FALSE;
    m_bOwned = TRUE;
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    // Detach runs before the system call, so the map no longer lists the handle when it is freed
    // and may be reused.
    return ::DeleteDC(Detach());
}

CWnd* CDC::GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }
int CDC::SaveDC() { return ::SaveDC(m_hDC); }
BOOL CDC::RestoreDC(int n) { return ::RestoreDC(m_hDC, n); }
int CDC::GetDeviceCaps(int n) const { return ::GetDeviceCaps(m_hAttribDC ? m_hAttribDC : m_hDC, n); }

CGdiObject* CDC::SelectStockObject(int n) { return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(n))); }
// The replaced pen comes back so that the caller can select it again; a GDI object must not be
// deleted while it is still selected into a context.
CPen* CDC::SelectObject(CPen* p) { return static_cast<CPen*>(CGdiObject::FromHandle(::SelectObject(m_hDC, p->GetSafeHandle()))); }
CBrush* CDC::SelectObject(CBrush* p) { return static_cast<CBrush*>(CGdiObject::FromHandle(::SelectObject(m_hDC, p->GetSafeHandle()))); }
CFont* CDC::SelectObject(CFont* p) { return static_cast<CFont*>(CGdiObject::FromHandle(::SelectObject(m_hDC, p->GetSafeHandle()))); }
CBitmap* CDC::SelectObject(CBitmap* p) { return static_cast<CBitmap*>(CGdiObject::FromHandle(::SelectObject(m_hDC, p->GetSafeHandle()))); }
// For a region the system returns a code for its shape, such as SIMPLEREGION, and not the former
// object, so the value becomes a plain int.
int CDC::SelectObject(CRgn* p) { return static_cast<int>(reinterpret_cast<INT_PTR>(::SelectObject(m_hDC, p->GetSafeHandle()))); }
CGdiObject* CDC::SelectObject(CGdiObject* p) { return CGdiObject::FromHandle(::SelectObject(m_hDC, p->GetSafeHandle())); }
HGDIOBJ CDC::SelectObject(HGDIOBJ h) { return ::SelectObject(m_hDC, h); }
CPen* CDC::GetCurrentPen() const { return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN))); }
CBrush* CDC::GetCurrentBrush() const { return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH))); }
CFont* CDC::GetCurrentFont() const { return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT))); }
CBitmap* CDC::GetCurrentBitmap() const { return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP))); }
CPalette* CDC::GetCurrentPalette() const { return CPalette::FromHandle(static_cast<HPALETTE>(::GetCurrentObject(m_hDC, OBJ_PAL))); }
CPalette* CDC::SelectPalette(CPalette* p, BOOL bForceBackground)
{
    return CPalette::FromHandle(::SelectPalette(m_hDC, static_cast<HPALETTE>(p->GetSafeHandle()), bForceBackground));
}
UINT CDC::RealizePalette() { return ::RealizePalette(m_hDC); }

COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hDC); }
COLORREF CDC::SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
int CDC::GetBkMode() const { return ::GetBkMode(m_hDC); }
int CDC::SetBkMode(int m) { return ::SetBkMode(m_hDC, m); }
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hDC); }
COLORREF CDC::SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
int CDC::GetMapMode() const { return ::GetMapMode(m_hDC); }
int CDC::SetMapMode(int m) { return ::SetMapMode(m_hDC, m); }
int CDC::SetROP2(int m) { return ::SetROP2(m_hDC, m); }
int CDC::GetROP2() const { return ::GetROP2(m_hDC); }
int CDC::SetStretchBltMode(int m) { return ::SetStretchBltMode(m_hDC, m); }
int CDC::GetStretchBltMode() const { return ::GetStretchBltMode(m_hDC); }
UINT CDC::SetTextAlign(UINT f) { return ::SetTextAlign(m_hDC, f); }
UINT CDC::GetTextAlign() const { return ::GetTextAlign(m_hDC); }
// Returns the former origin; p starts at zero, so a failed call gives (0, 0).
CPoint CDC::SetViewportOrg(int x, int y) { POINT p = {0, 0}; ::SetViewportOrgEx(m_hDC, x, y, &p); return p; }
CPoint CDC::SetViewportOrg(POINT pt) { return SetViewportOrg(pt.x, pt.y); }
CPoint CDC::GetViewportOrg() const { POINT p = {0, 0}; ::GetViewportOrgEx(m_hDC, &p); return p; }
CPoint CDC::SetWindowOrg(int x, int y) { POINT p = {0, 0}; ::SetWindowOrgEx(m_hDC, x, y, &p); return p; }
CPoint CDC::SetWindowOrg(POINT pt) { return SetWindowOrg(pt.x, pt.y); }
CPoint CDC::GetWindowOrg() const { POINT p = {0, 0}; ::GetWindowOrgEx(m_hDC, &p); return p; }
CPoint CDC::OffsetViewportOrg(int w, int h) { POINT p = {0, 0}; ::OffsetViewportOrgEx(m_hDC, w, h, &p); return p; }
CSize CDC::SetViewportExt(int cx, int cy) { SIZE s = {0, 0}; ::SetViewportExtEx(m_hDC, cx, cy, &s); return s; }
CSize CDC::SetWindowExt(int cx, int cy) { SIZE s = {0, 0}; ::SetWindowExtEx(m_hDC, cx, cy, &s); return s; }
void CDC::LPtoDP(LPPOINT p, int n) const { ::LPtoDP(m_hDC, p, n); }
// A RECT is laid out like two POINTs, left-top and right-bottom, so the call converts both corners
// in place.
void CDC::LPtoDP(LPRECT r) const { ::LPtoDP(m_hDC, reinterpret_cast<LPPOINT>(r), 2); }
void CDC::DPtoLP(LPPOINT p, int n) const { ::DPtoLP(m_hDC, p, n); }
void CDC::DPtoLP(LPRECT r) const { ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(r), 2); }
CPoint CDC::GetCurrentPosition() const { POINT p = {0, 0}; ::GetCurrentPositionEx(m_hDC, &p); return p; }

int CDC::GetClipBox(LPRECT r) const { return ::GetClipBox(m_hDC, r); }
int CDC::SelectClipRgn(CRgn* p) { return ::SelectClipRgn(m_hDC, static_cast<HRGN>(p->GetSafeHandle())); }
int CDC::SelectClipRgn(CRgn* p, int mode) { return ::ExtSelectClipRgn(m_hDC, static_cast<HRGN>(p->GetSafeHandle()), mode); }
int CDC::IntersectClipRect(int a, int b, int c, int d) { return ::IntersectClipRect(m_hDC, a, b, c, d); }
int CDC::IntersectClipRect(LPCRECT r) { return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
int CDC::ExcludeClipRect(int a, int b, int c, int d) { return ::ExcludeClipRect(m_hDC, a, b, c, d); }
int CDC::ExcludeClipRect(LPCRECT r) { return ::ExcludeClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
BOOL CDC::PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
BOOL CDC::RectVisible(LPCRECT r) const { return ::RectVisible(m_hDC, r); }

CPoint CDC::MoveTo(int x, int y) { POINT p = {0, 0}; ::MoveToEx(m_hDC, x, y, &p); return p; }
CPoint CDC::MoveTo(POINT pt) { return MoveTo(pt.x, pt.y); }
BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
BOOL CDC::LineTo(POINT pt) { return LineTo(pt.x, pt.y); }
BOOL CDC::Polyline(const POINT* p, int n) { return ::Polyline(m_hDC, p, n); }
BOOL CDC::Polygon(const POINT* p, int n) { return ::Polygon(m_hDC, p, n); }
BOOL CDC::Rectangle(int a, int b, int c, int d) { return ::Rectangle(m_hDC, a, b, c, d); }
BOOL CDC::Rectangle(LPCRECT r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
BOOL CDC::RoundRect(int a, int b, int c, int d, int e, int f) { return ::RoundRect(m_hDC, a, b, c, d, e, f); }
BOOL CDC::RoundRect(LPCRECT r, POINT p) { return ::RoundRect(m_hDC, r->left, r->top, r->right, r->bottom, p.x, p.y); }
BOOL CDC::Ellipse(int a, int b, int c, int d) { return ::Ellipse(m_hDC, a, b, c, d); }
BOOL CDC::Ellipse(LPCRECT r) { return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom); }
BOOL CDC::Arc(int a, int b, int c, int d, int e, int f, int g, int h) { return ::Arc(m_hDC, a, b, c, d, e, f, g, h); }
BOOL CDC::Pie(int a, int b, int c, int d, int e, int f, int g, int h) { return ::Pie(m_hDC, a, b, c, d, e, f, g, h); }
void CDC::FillRect(LPCRECT r, CBrush* b) { ::FillRect(m_hDC, r, static_cast<HBRUSH>(b->GetSafeHandle())); }
void CDC::FrameRect(LPCRECT r, CBrush* b) { ::FrameRect(m_hDC, r, static_cast<HBRUSH>(b->GetSafeHandle())); }
void CDC::InvertRect(LPCRECT r) { ::InvertRect(m_hDC, r); }
void CDC::FillSolidRect(LPCRECT r, COLORREF clr)
{
    // An opaque text call without characters fills the rectangle with the background colour, so no
    // brush has to be made; the former colour is put back afterwards.
    COLORREF old = ::SetBkColor(m_hDC, clr);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    // The right and bottom edges lie outside the fill: x = 10 and cx = 5 cover 10 to 14.
    RECT r = {x, y, x + cx, y + cy};
    FillSolidRect(&r, clr);
}
void CDC::Draw3dRect(LPCRECT r, COLORREF tl, COLORREF br)
{
    Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, tl, br);
}
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF tl, COLORREF br)
{
    // For x = 0, y = 0, cx = 10, cy = 5 the top strip covers columns 0 to 8 and the left strip
    // rows 0 to 3, leaving the far corners to the br strips.
    FillSolidRect(x, y, cx - 1, 1, tl);
    FillSolidRect(x, y, 1, cy - 1, tl);
    // A negative size draws back from the far edge: from 10 to 9, which is column 9, the last one
    // inside the rectangle. The bottom strip works alike, from 5 back to 4.
    FillSolidRect(x + cx, y, -1, cy, br);
    FillSolidRect(x, y + cy, cx, -1, br);
}
BOOL CDC::DrawEdge(LPRECT r, UINT e, UINT f) { return ::DrawEdge(m_hDC, r, e, f); }
BOOL CDC::DrawFrameControl(LPRECT r, UINT t, UINT s) { return ::DrawFrameControl(m_hDC, r, t, s); }
void CDC::DrawFocusRect(LPCRECT r) { ::DrawFocusRect(m_hDC, r); }
BOOL CDC::DrawIcon(int x, int y, HICON h) { return ::DrawIcon(m_hDC, x, y, h); }
BOOL CDC::DrawIcon(POINT p, HICON h) { return ::DrawIcon(m_hDC, p.x, p.y, h); }
BOOL CDC::DrawIcon(int x, int y, HICON h, int cx, int cy) { return ::DrawIconEx(m_hDC, x, y, h, cx, cy, 0, nullptr, DI_NORMAL); }
BOOL CDC::DrawIcon(POINT p, HICON h, SIZE size) { return DrawIcon(p.x, p.y, h, size.cx, size.cy); }
BOOL CDC::FillRgn(CRgn* r, CBrush* b) { return ::FillRgn(m_hDC, static_cast<HRGN>(r->GetSafeHandle()), static_cast<HBRUSH>(b->GetSafeHandle())); }
BOOL CDC::FrameRgn(CRgn* r, CBrush* b, int w, int h) { return ::FrameRgn(m_hDC, static_cast<HRGN>(r->GetSafeHandle()), static_cast<HBRUSH>(b->GetSafeHandle()), w, h); }
BOOL CDC::PaintRgn(CRgn* r) { return ::PaintRgn(m_hDC, static_cast<HRGN>(r->GetSafeHandle())); }
COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
COLORREF CDC::GetPixel(POINT p) const { return ::GetPixel(m_hDC, p.x, p.y); }
COLORREF CDC::SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
COLORREF CDC::SetPixel(POINT p, COLORREF c) { return ::SetPixel(m_hDC, p.x, p.y, c); }

BOOL CDC::PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop)
{
    return ::BitBlt(m_hDC, x, y, w, h, src->GetSafeHdc(), xs, ys, rop);
}
BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, DWORD rop)
{
    return ::StretchBlt(m_hDC, x, y, w, h, src->GetSafeHdc(), xs, ys, ws, hs, rop);
}

BOOL CDC::TextOut(int x, int y, LPCSTR s, int n) { return ::TextOutA(m_hDC, x, y, s, n); }
BOOL CDC::TextOut(int x, int y, const CString& s) { return ::TextOutA(m_hDC, x, y, s, s.GetLength()); }
BOOL CDC::ExtTextOut(int x, int y, UINT o, LPCRECT r, LPCSTR s, UINT n, LPINT dx) { return ::ExtTextOutA(m_hDC, x, y, o, r, s, n, dx); }
BOOL CDC::ExtTextOut(int x, int y, UINT o, LPCRECT r, const CString& s, LPINT dx)
{
    return ::ExtTextOutA(m_hDC, x, y, o, r, s, static_cast<UINT>(s.GetLength()), dx);
}
int CDC::DrawText(LPCSTR s, int n, LPRECT r, UINT f) { return ::DrawTextA(m_hDC, s, n, r, f); }
int CDC::DrawText(const CString& s, LPRECT r, UINT f) { return ::DrawTextA(m_hDC, s, s.GetLength(), r, f); }
CSize CDC::GetTextExtent(LPCSTR s, int n) const
{
    // Measured with the font of the attribute context if there is one; sz stays 0 by 0 if the call
    // fails.
    SIZE sz = {0, 0};
    ::GetTextExtentPoint32A(m_hAttribDC ? m_hAttribDC : m_hDC, s, n, &sz);
    return sz;
}
CSize CDC::GetTextExtent(const CString& s) const { return GetTextExtent(s, s.GetLength()); }
BOOL CDC::GetTextMetrics(LPTEXTMETRIC tm) const { return ::GetTextMetricsA(m_hAttribDC ? m_hAttribDC : m_hDC, tm); }
int CDC::GetTextFace(int n, LPSTR s) const { return ::GetTextFaceA(m_hDC, n, s); }
int CDC::GetTextFace(CString& r) const
{
    // The size passed is one less than the buffer, and the buffer starts zeroed, so the text is
    // terminated in any case and is empty on failure.
    char buf[LF_FACESIZE + 1] = {0};
    int n = ::GetTextFaceA(m_hDC, LF_FACESIZE, buf);
    r = buf;
    return n;
}
int CDC::SetTextCharacterExtra(int n) { return ::SetTextCharacterExtra(m_hDC, n); }

IMPLEMENT_DYNAMIC(CClientDC, CDC)
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd())
{
    // m_bOwned stays FALSE, because a context from GetDC must go back through ReleaseDC and not
    // DeleteDC.
    Attach(::GetDC(m_hWnd));
}
CClientDC::~CClientDC()
{
    // Detaching here leaves the base destructor nothing to do; m_hWnd was saved by the
    // constructor, so the release names the same window the context came from.
    HDC h = Detach();
    if (h)
        ::ReleaseDC(m_hWnd, h);
}

IMPLEMENT_DYNAMIC(CWindowDC, CDC)
CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd())
{
    // GetWindowDC covers the whole window, with its frame and title bar, while CClientDC stops at
    // the client area.
    Attach(::GetWindowDC(m_hWnd));
}
CWindowDC::~CWindowDC()
{
    HDC h = Detach();
    if (h)
        ::ReleaseDC(m_hWnd, h);
}

IMPLEMENT_DYNAMIC(CPaintDC, CDC)
CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd())
{
    // BeginPaint fills m_ps and clears the update region, so this class belongs in the handling of
    // WM_PAINT.
    Attach(::BeginPaint(m_hWnd, &m_ps));
}
CPaintDC::~CPaintDC()
{
    // Must come before EndPaint, which frees the context itself; hence no ReleaseDC here, and m_ps
    // has to be the one BeginPaint filled.
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
}
