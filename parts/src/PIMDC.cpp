// The suite's drawing helpers (see PIMDC.h).
#include "PIMDC.h"

#include <shellapi.h>

#include "CWnd.h"
#include "ModuleState.h"
#include "PartsGlobals.h"
#include "PartsResource.h"

// Draws edges, panels, texts and small icons on a borrowed device context, and builds bitmaps in
// memory. The constructor attaches another CDC's handle and the destructor lets it go, so the
// source keeps ownership and must outlive this object. Rectangles come by value, which lets the
// methods shrink them freely. Solid fills and 3D frames change the context's background colour, so
// they run under a SavedBkColor. The bitmap makers do not draw on this context: they paint a
// caller's bitmap through a temporary one.
IMPLEMENT_DYNAMIC(CPIMDC, CDC)

namespace {

// Keeps the context's background colour across a solid fill.
class SavedBkColor {
public:
    // The colour is read here, so the object must be declared before the first fill; the end of
    // its block decides when the colour comes back.
    explicit SavedBkColor(CDC* dc) : m_dc(dc), m_color(dc->GetBkColor()) {}
    ~SavedBkColor() { m_dc->SetBkColor(m_color); }

private:
    CDC* m_dc;
    COLORREF m_color;
};

// Without the limits the cast would wrap: 200 + 64 = 264 would become 8 instead of 255.
BYTE Clamp(int v) { return static_cast<BYTE>(v < 0 ? 0 : v > 255 ? 255 : v); }

// The colour with each component moved by delta; the flag byte stays.
COLORREF Shifted(COLORREF c, int delta)
{
    // Example: RGB(200, 100, 50) moved by 64 gives (255, 164, 114), and by -128 gives (72, 0, 0).
    return (c & 0xFF000000u) | RGB(Clamp(GetRValue(c) + delta), Clamp(GetGValue(c) + delta), Clamp(GetBValue(c) + delta));
}

UINT KindPicture(WORD kind)
{
    // Only bits 8 to 11 decide, so 0x312 gives the same picture as 0x300. 0 means that the kind
    // has none.
    switch (kind & 0xF00) {
    case 0x100: return IDB_PARTS_PLAN;
    case 0x200: return IDB_PARTS_SCHEDULE;
    case 0x300: return IDB_PARTS_ACTION;
    case 0x400: return IDB_PARTS_ADDRESS;
    case 0x500: return IDB_PARTS_MEMO;
    case 0x600: return IDB_PARTS_DOCUMENT;
    case 0xF00: return IDB_PARTS_FILEBOX;
    default: return 0;
    }
}

// A bitmap of the library's own resources, copied at its own size.
BOOL CopyLibraryBitmap(CDC* dc, CPoint point, UINT id)
{
    CBitmap bitmap;
    {
        // The library's resources are needed for the load alone; the block ends the scope before
        // the drawing starts.
        CResourceScope own(g_hPartsInstance);
        if (!bitmap.LoadBitmap(id))
            return FALSE;
    }
    BITMAP bm;
    bitmap.GetBitmap(&bm);
    CDC mem;
    if (!mem.CreateCompatibleDC(dc))
        return FALSE;
    CBitmap* old = mem.SelectObject(&bitmap);
    BOOL done = dc->BitBlt(point.x, point.y, bm.bmWidth, bm.bmHeight, &mem, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted while it is selected, so the old one goes back before the local
    // objects are destroyed.
    mem.SelectObject(old);
    return done;
}

BOOL DrawShellIcon(CDC* dc, CPoint point, const CString& path, UINT extra)
{
    SHFILEINFOA info = {};
    // The shell hands over an icon that the caller owns, hence the DestroyIcon after drawing,
    // whether or not the drawing succeeded.
    if (!::SHGetFileInfoA(path, 0, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON | extra) || !info.hIcon)
        return FALSE;
    BOOL done = dc->CDC::DrawIcon(point.x, point.y, info.hIcon, 16, 16);
    ::DestroyIcon(info.hIcon);
    return done;
}

// A white size x size bitmap compatible with pDC, selected into mem.
bool WhiteBitmap(CDC* pDC, CBitmap* out, CDC& mem, int width, int height)
{
    // The arguments are tested before the caller's bitmap is deleted, so a refused call leaves it
    // as it was. If only the creation below fails, out is left without a bitmap.
    if (!pDC || !out || width <= 0 || height <= 0 || !mem.CreateCompatibleDC(pDC))
        return false;
    out->DeleteObject();
    // Made for pDC and not for mem: a new memory context holds a monochrome bitmap, and one
    // compatible with it would be monochrome too.
    if (!out->CreateCompatibleBitmap(pDC, width, height))
        return false;
    // out stays selected so that the callers can go on drawing into it; the selection ends with
    // their local mem.
    mem.SelectObject(out);
    mem.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
    return true;
}

// The top-left width x height pixels of source copied to (x, y) of mem.
void CopyPart(CDC* pDC, CDC& mem, CBitmap* source, int x, int y, int width, int height)
{
    CDC from;
    // Without a usable source the target simply stays white, and the makers still return TRUE.
    if (!source || !source->GetSafeHandle() || !from.CreateCompatibleDC(pDC))
        return;
    CBitmap* old = from.SelectObject(source);
    mem.SetStretchBltMode(HALFTONE);
    // Source and target have the same size, so the pixels are copied without scaling.
    mem.StretchBlt(x, y, width, height, &from, 0, 0, width, height, SRCCOPY);
    from.SelectObject(old);
}

// The margin that centres a 32-pixel picture. The two fixed cases agree with the formula: (64 -
// 32) / 2 = 16 and (96 - 32) / 2 = 32. A size below 32 gives a negative margin, such as -8 for 16,
// and the edges of the picture are cut off.
int CentreOffset(int size)
{
    if (size == 64)
        return 16;
    if (size == 96)
        return 32;
    return (size - 32) / 2;
}

}  // namespace

CPIMDC::CPIMDC(CDC* pDC)
{
    if (pDC && pDC->GetSafeHdc()) {
        Attach(pDC->m_hDC);
        // Attach uses the one handle for output and attributes alike, so a source with a separate
        // attribute context needs it copied afterwards. A null source leaves this object without a
        // handle.
        m_hAttribDC = pDC->m_hAttribDC;
    }
}

CPIMDC::~CPIMDC()
{
    // Without this the base destructor would delete a context that belongs to the source.
    Detach();
}

BOOL CPIMDC::DrawControlRect(CRect rect)
{
    {
        SavedBkColor keep(this);
        FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
    }
    return DrawEdge(&rect, EDGE_RAISED, BF_RECT);
}

BOOL CPIMDC::DrawControlEdge(CRect rect) { return DrawEdge(&rect, EDGE_RAISED, BF_RECT); }
BOOL CPIMDC::DrawFieldEdge(CRect rect) { return DrawEdge(&rect, EDGE_SUNKEN, BF_RECT); }
BOOL CPIMDC::DrawGroupEdge(CRect rect) { return DrawEdge(&rect, EDGE_ETCHED, BF_RECT); }
BOOL CPIMDC::DrawHorizonEdge(CRect rect) { return DrawEdge(&rect, EDGE_ETCHED, BF_TOP); }
// Only the top side is drawn, so the line runs at the height of from, and the height of to has no
// effect.
BOOL CPIMDC::DrawHorizonEdge(CPoint from, CPoint to) { return DrawHorizonEdge(CRect(from, to)); }

BOOL CPIMDC::DrawHeaderEdge(CRect rect, int flag)
{
    // 0 and negative flags both give the flat edge.
    return DrawEdge(&rect, EDGE_RAISED, BF_RECT | (flag > 0 ? BF_SOFT : BF_FLAT));
}

BOOL CPIMDC::DrawButtonEdge(CRect rect, int flag)
{
    return DrawEdge(&rect, flag > 0 ? EDGE_RAISED : EDGE_SUNKEN, BF_RECT | BF_SOFT);
}

BOOL CPIMDC::DrawLocalEdge(CRect rect)
{
    SavedBkColor keep(this);
    Draw3dRect(&rect, ::GetSysColor(COLOR_3DSHADOW), ::GetSysColor(COLOR_3DLIGHT));
    // Two frames of one pixel lie inside each other; the second needs the rectangle one pixel
    // smaller on each side.
    rect.DeflateRect(1, 1);
    Draw3dRect(&rect, ::GetSysColor(COLOR_3DDKSHADOW), ::GetSysColor(COLOR_3DHILIGHT));
    return TRUE;
}

BOOL CPIMDC::DrawStatusEdge(CRect rect)
{
    SavedBkColor keep(this);
    Draw3dRect(&rect, ::GetSysColor(COLOR_3DSHADOW), ::GetSysColor(COLOR_3DHILIGHT));
    return TRUE;
}

BOOL CPIMDC::DrawFaceRect(CRect rect)
{
    SavedBkColor keep(this);
    FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

BOOL CPIMDC::DrawFieldRect(CRect rect)
{
    SavedBkColor keep(this);
    FillSolidRect(&rect, ::GetSysColor(COLOR_WINDOW));
    return TRUE;
}

BOOL CPIMDC::DrawLine(POINT from, POINT to)
{
    MoveTo(from);
    return LineTo(to);
}

BOOL CPIMDC::DrawLine(POINT from, POINT to, COLORREF color, int width, int style)
{
    CPen pen(style, width, color);
    CPen* old = SelectObject(&pen);
    BOOL done = DrawLine(from, to);
    // The old pen goes back before the local pen is destroyed.
    SelectObject(old);
    return done;
}

// A geometric pen keeps a dashed style at widths above 1, where the plain pen of DrawLine would
// draw a solid line.
BOOL CPIMDC::Line(int x1, int y1, int x2, int y2, COLORREF color, int width, int style)
{
    LOGBRUSH brush = {BS_SOLID, color, 0};
    CPen pen(style | PS_GEOMETRIC, width, &brush);
    CPen* old = SelectObject(&pen);
    BOOL done = DrawLine(CPoint(x1, y1), CPoint(x2, y2));
    SelectObject(old);
    return done;
}

namespace {

// The framed, filled panel of the title forms, then its text inset by dx, dy.
int TitlePanel(CDC* dc, CRect rect, COLORREF fill, COLORREF light, COLORREF dark, int raised, const CString& text,
               UINT format)
{
    {
        SavedBkColor keep(dc);
        dc->FillSolidRect(&rect, fill);
        // Light on the top and left looks raised; swapping the two colours makes the same frame
        // look sunken.
        if (raised)
            dc->Draw3dRect(&rect, light, dark);
        else
            dc->Draw3dRect(&rect, dark, light);
    }
    rect.DeflateRect(3, 1);
    // In opaque mode the text would paint the context's own background colour over the panel.
    int mode = dc->SetBkMode(TRANSPARENT);
    // DT_NOCLIP is taken out of the caller's format so that long text cannot run over the frame.
    int result = dc->DrawText(text, &rect, format & ~static_cast<UINT>(DT_NOCLIP));
    dc->SetBkMode(mode);
    return result;
}

// The header forms: a filled, edged panel, its text inset by 5, 2 when it is 10 or wider.
int HeaderPanel(CDC* dc, CRect rect, COLORREF fill, UINT edgeFlags, const CString& text, UINT format)
{
    {
        SavedBkColor keep(dc);
        dc->FillSolidRect(&rect, fill);
    }
    dc->DrawEdge(&rect, EDGE_RAISED, BF_RECT | edgeFlags);
    // An inset of 5 on both sides uses up 10 pixels, so a narrower panel has no room for text. It
    // returns 1 because DrawText's 0 would mean failure.
    if (rect.Width() < 10)
        return 1;
    rect.DeflateRect(5, 2);
    int mode = dc->SetBkMode(TRANSPARENT);
    int result = dc->DrawText(text, &rect, format & ~static_cast<UINT>(DT_NOCLIP));
    dc->SetBkMode(mode);
    return result;
}

}  // namespace

int CPIMDC::DrawTitleRect(CRect rect, CString text, UINT format, int raised)
{
    return TitlePanel(this, rect, ::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_BTNHIGHLIGHT),
                      ::GetSysColor(COLOR_3DDKSHADOW), raised, text, format);
}

int CPIMDC::DrawTitleRect(COLORREF base, CRect rect, CString text, UINT format, int raised)
{
    // The frame colours come from the base colour, 64 lighter and 128 darker, so the panel needs
    // no system colours.
    return TitlePanel(this, rect, base, Shifted(base, 64), Shifted(base, -128), raised, text, format);
}

int CPIMDC::DrawHeaderRect(CRect rect, CString text, UINT format, int flag)
{
    // Any nonzero flag gives the soft edge here, while the form with a base colour wants one above
    // 0: -1 is soft here and flat there.
    return HeaderPanel(this, rect, ::GetSysColor(COLOR_BTNFACE), flag ? BF_SOFT : BF_FLAT, text, format);
}

int CPIMDC::DrawHeaderRect(COLORREF base, CRect rect, CString text, UINT format, int flag)
{
    return HeaderPanel(this, rect, base, flag > 0 ? BF_SOFT : BF_FLAT, text, format);
}

int CPIMDC::DrawTextRect(CRect rect, CString text, UINT format)
{
    // The panel takes the context's current background colour, so it must be read before the fills
    // change it. The top and left of the frame have this colour too and blend into the fill.
    COLORREF back = GetBkColor();
    {
        SavedBkColor keep(this);
        FillSolidRect(&rect, back);
        Draw3dRect(&rect, back, ::GetSysColor(COLOR_BTNFACE));
    }
    rect.DeflateRect(1, 1);
    return DrawText(text, &rect, format);
}

void CPIMDC::DrawTitlebarDb(CWnd* pWnd, COLORREF color)
{
    if (!pWnd || !pWnd->GetSafeHwnd())
        return;
    // A window context also covers the title bar and starts at the window's top-left corner, so
    // the positions below come from the window's width and not from screen coordinates.
    CWindowDC dc(pWnd);
    CRect window;
    pWnd->GetWindowRect(&window);
    // Example: a window 400 wide with title buttons 18 wide gives 400 - 72 - 3 = 325.
    int left = window.Width() - 4 * ::GetSystemMetrics(SM_CXSIZE) - 3;
    int top = ::GetSystemMetrics(SM_CYFRAME);
    int side = ::GetSystemMetrics(SM_CYSIZE) - 1;
    CBrush brush(color);
    CBrush* old = dc.SelectObject(&brush);
    dc.Rectangle(left, top, left + side, top + side);
    dc.SelectObject(old);
}

BOOL CPIMDC::DrawIcon(CPoint point, WORD kind)
{
    UINT id = KindPicture(kind);
    return id ? CopyLibraryBitmap(this, point, id) : FALSE;
}

BOOL CPIMDC::DrawItemBitmap(CPoint point, WORD kind, CString)
{
    WORD k = kind & 0xF00;
    // Other kinds draw nothing and still count as success. The two accepted kinds share the
    // document picture, and the string argument is not used.
    if (k != 0x600 && k != 0xF00)
        return TRUE;
    return CopyLibraryBitmap(this, point, IDB_PARTS_DOCUMENT);
}

BOOL CPIMDC::DrawIcon(CPoint point, CString& path)
{
    return DrawShellIcon(this, point, path, 0);
}

BOOL CPIMDC::DrawLinkIcon(CPoint point, CString& path, int link)
{
    return DrawShellIcon(this, point, path, link ? SHGFI_LINKOVERLAY : 0);
}

BOOL CPIMDC::DrawIcon(CPoint point, HICON& icon)
{
    if (!icon)
        return FALSE;
    // The base class must be named because the DrawIcon forms of this class hide its own. The icon
    // still belongs to the caller.
    return CDC::DrawIcon(point.x, point.y, icon, 16, 16);
}

BOOL CPIMDC::MakeSenterBitmap(CDC* pDC, CBitmap* out, HICON* icon, int size)
{
    CDC mem;
    if (!WhiteBitmap(pDC, out, mem, size, size))
        return FALSE;
    // A missing icon is no error: the caller gets a plain white bitmap and TRUE.
    if (icon && *icon) {
        int at = CentreOffset(size);
        mem.CDC::DrawIcon(at, at, *icon, 32, 32);
    }
    return TRUE;
}

BOOL CPIMDC::MakeSenterBitmap(CDC* pDC, CBitmap* out, CBitmap* source, int size)
{
    CDC mem;
    if (!WhiteBitmap(pDC, out, mem, size, size))
        return FALSE;
    int at = CentreOffset(size);
    CopyPart(pDC, mem, source, at, at, 32, 32);
    return TRUE;
}

BOOL CPIMDC::MakeCopyBitmap(CDC* pDC, CBitmap* out, CBitmap* source, int width, int height)
{
    // A height of 0 asks for a square, so 48 and 0 give 48 x 48.
    if (height == 0)
        height = width;
    CDC mem;
    if (!WhiteBitmap(pDC, out, mem, width, height))
        return FALSE;
    CopyPart(pDC, mem, source, 0, 0, width, height);
    return TRUE;
}
