/*
 * Wraps GDI handles in C++ objects that own them and maps a raw handle back to its object. A
 * create method passes the new handle to AttachCreated, which drops the old object and lets Attach
 * record the pair in a process-wide map under the process lock. FromHandle consults that map first
 * and otherwise hands out a non-owning wrapper cached in the thread state. DeleteObject, also run
 * by the destructor, goes through Detach, so the map entry disappears before the handle is freed.
 * The derived classes cast m_hObject and forward to GDI.
 */
#include "CGdiObject.h"

#include <cstdlib>
#include <unordered_map>

#include "CDC.h"
#include "ModuleState.h"
#include "ThreadState.h"

namespace {

// Returns the map itself without locking, so a caller must hold ClassLibProcessLock for as long as
// it uses the reference or an iterator.
std::unordered_map<HGDIOBJ, CGdiObject*>& PermanentGdi()
{
    // Allocated on first use and never deleted, so wrappers with static lifetime can still
    // unregister themselves while the process shuts down.
    static auto* map = new std::unordered_map<HGDIOBJ, CGdiObject*>;
    return *map;
}

// Picks the wrapper class from the live handle's type, which is what makes the static_casts in the
// typed FromHandle methods valid. An unlisted type, or a handle GDI does not recognise (type 0),
// gets a plain CGdiObject.
CGdiObject* NewWrapperFor(HGDIOBJ h)
{
    switch (::GetObjectType(h)) {
    case OBJ_PEN: case OBJ_EXTPEN: return new CPen;
    case OBJ_BRUSH: return new CBrush;
    case OBJ_FONT: return new CFont;
    case OBJ_BITMAP: return new CBitmap;
    case OBJ_PAL: return new CPalette;
    case OBJ_REGION: return new CRgn;
    default: return new CGdiObject;
    }
}

}  // namespace

// Uses find rather than operator[], so looking up an unknown handle does not add an empty entry.
CGdiObject* ClassLibLookupPermanentGdi(HGDIOBJ h)
{
    ClassLibLock lock(ClassLibProcessLock());
    auto it = PermanentGdi().find(h);
    return it == PermanentGdi().end() ? nullptr : it->second;
}

// A null p removes the entry; removing a handle that is not in the map does nothing. A non-null p
// replaces whichever wrapper was registered before.
void ClassLibSetPermanentGdi(HGDIOBJ h, CGdiObject* p)
{
    ClassLibLock lock(ClassLibProcessLock());
    if (p)
        PermanentGdi()[h] = p;
    else
        PermanentGdi().erase(h);
}

IMPLEMENT_DYNCREATE(CGdiObject, CObject)

CGdiObject::CGdiObject() : m_hObject(nullptr) {}
// The base destructor frees the handle, which is why the derived destructors are empty. A wrapper
// that does not own its handle must have m_hObject cleared before it is deleted.
CGdiObject::~CGdiObject() { DeleteObject(); }

// Returns null for a null handle, the owning object if one is attached, or else a temporary
// wrapper. A temporary wrapper belongs to the map it is cached in, so callers must not delete it.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject)
{
    if (!hObject)
        return nullptr;
    // The owner is checked first, so an object attached after a temporary wrapper was made still
    // takes precedence over it.
    if (CGdiObject* p = ClassLibLookupPermanentGdi(hObject))
        return p;
    // operator[] inserts a null pointer for a new handle; temp refers to that slot, so the
    // assignment below fills the cache without a second lookup.
    CGdiObject*& temp = AfxThreadState()->tempGdi[hObject];
    if (!temp) {
        temp = NewWrapperFor(hObject);
        // The handle is stored directly instead of through Attach, because Attach would register
        // this temporary wrapper as the owner in the process-wide map.
        temp->m_hObject = hObject;
    }
    return temp;
}

// Takes ownership of the handle: from here on the destructor will delete it. Refuses a null
// handle, and refuses when this object already holds one, so that the existing handle is not
// overwritten.
BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    if (!hObject || m_hObject)
        return FALSE;
    m_hObject = hObject;
    ClassLibSetPermanentGdi(hObject, this);
    return TRUE;
}

// Common end of the create methods. A null handle means creation failed, and the object keeps what
// it had.
BOOL CGdiObject::AttachCreated(HGDIOBJ hObject)
{
    if (!hObject)
        return FALSE;
    // The old handle has to go first, since Attach returns FALSE while m_hObject is set.
    DeleteObject();
    return Attach(hObject);
}

// Gives the handle back to the caller, who must then delete it. On an empty object it returns null
// and changes nothing.
HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    // Several wrappers can hold the same stock handle, and the map keeps the last one attached. If
    // A and then B attach the same handle, A's Detach finds B here and leaves B's entry in place.
    if (h && ClassLibLookupPermanentGdi(h) == this)
        ClassLibSetPermanentGdi(h, nullptr);
    m_hObject = nullptr;
    return h;
}

// Detach runs before ::DeleteObject, so the map no longer lists the handle when GDI becomes free
// to reuse its value. The object ends up empty even if ::DeleteObject fails.
BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // Stock objects and system colour brushes survive ::DeleteObject unharmed.
    return ::DeleteObject(Detach());
}

// Returns the number of bytes stored, or 0 on failure. The typed getters such as GetLogBrush pass
// on this result, so nonzero means success.
int CGdiObject::GetObject(int nCount, LPVOID lpObject) const { return ::GetObjectA(m_hObject, nCount, lpObject); }
UINT CGdiObject::GetObjectType() const { return static_cast<UINT>(::GetObjectType(m_hObject)); }
// A stock handle is shared and not created anew, yet it goes through the same ownership path as a
// created one.
BOOL CGdiObject::CreateStockObject(int nIndex)
{
    return AttachCreated(::GetStockObject(nIndex));
}
BOOL CGdiObject::UnrealizeObject() { return ::UnrealizeObject(m_hObject); }

// ---- pens ----
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
CPen::CPen() {}
// A constructor has no return value to report failure with: if GDI refuses, m_hObject stays null.
// The same goes for the other constructors that create an object.
CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
CPen::CPen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount, const DWORD* lpStyle)
{
    CreatePen(nPenStyle, nWidth, pLogBrush, nStyleCount, lpStyle);
}
CPen::~CPen() {}
// The cast is unchecked, so hPen must really be a pen. The other typed FromHandle methods carry
// the same precondition for their own kind of handle.
CPen* CPen::FromHandle(HPEN hPen) { return static_cast<CPen*>(CGdiObject::FromHandle(hPen)); }
BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) { return AttachCreated(::CreatePen(nPenStyle, nWidth, crColor)); }
BOOL CPen::CreatePen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount, const DWORD* lpStyle)
{
    // ExtCreatePen takes the style count and array only for user-defined dash styles; otherwise
    // they are 0 and null.
    return AttachCreated(::ExtCreatePen(static_cast<DWORD>(nPenStyle), static_cast<DWORD>(nWidth), pLogBrush,
                                 static_cast<DWORD>(nStyleCount), lpStyle));
}
BOOL CPen::CreatePenIndirect(LPLOGPEN lpLogPen) { return AttachCreated(::CreatePenIndirect(lpLogPen)); }
int CPen::GetLogPen(LOGPEN* pLogPen) { return GetObject(sizeof(LOGPEN), pLogPen); }

// ---- brushes ----
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
CBrush::CBrush() {}
CBrush::CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
CBrush::CBrush(int nIndex, COLORREF crColor) { CreateHatchBrush(nIndex, crColor); }
CBrush::~CBrush() {}
CBrush* CBrush::FromHandle(HBRUSH hBrush) { return static_cast<CBrush*>(CGdiObject::FromHandle(hBrush)); }
BOOL CBrush::CreateSolidBrush(COLORREF crColor) { return AttachCreated(::CreateSolidBrush(crColor)); }
BOOL CBrush::CreateHatchBrush(int nIndex, COLORREF crColor) { return AttachCreated(::CreateHatchBrush(nIndex, crColor)); }
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lpLogBrush) { return AttachCreated(::CreateBrushIndirect(lpLogBrush)); }
// GDI makes its own copy of the pattern, so pBitmap may be deleted once the brush exists.
BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) { return AttachCreated(::CreatePatternBrush(static_cast<HBITMAP>(pBitmap->GetSafeHandle()))); }
// The system owns this brush and hands out the same handle again for the same colour index.
BOOL CBrush::CreateSysColorBrush(int nIndex) { return AttachCreated(::GetSysColorBrush(nIndex)); }
int CBrush::GetLogBrush(LOGBRUSH* pLogBrush) { return GetObject(sizeof(LOGBRUSH), pLogBrush); }

// ---- fonts ----
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
CFont::CFont() {}
CFont::~CFont() {}
CFont* CFont::FromHandle(HFONT hFont) { return static_cast<CFont*>(CGdiObject::FromHandle(hFont)); }
BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont) { return AttachCreated(::CreateFontIndirectA(lpLogFont)); }
BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCSTR lpszFacename)
{
    return AttachCreated(::CreateFontA(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline, cStrikeOut,
                                nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename));
}
// nPointSize is in tenths of a point, so 120 asks for 12 points. It is parked in lfHeight until
// CreatePointFontIndirect converts it.
BOOL CFont::CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC)
{
    LOGFONTA lf = {};
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = nPointSize;
    // lstrcpynA stores at most LF_FACESIZE - 1 characters and a terminator, so a longer name is
    // cut and cannot overrun lfFaceName.
    if (lpszFaceName)
        lstrcpynA(lf.lfFaceName, lpszFaceName, LF_FACESIZE);
    return CreatePointFontIndirect(&lf, pDC);
}
BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC)
{
    // lfHeight is in tenths of a point: turn it into device pixels of the (screen) DC.
    HDC hDC = pDC ? (pDC->m_hAttribDC ? pDC->m_hAttribDC : pDC->m_hDC) : ::GetDC(nullptr);
    // Works on a copy because the caller's structure is const and its lfHeight has to be replaced.
    LOGFONTA lf = *lpLogFont;
    // An inch is 72 points, or 720 tenths. At 96 pixels per inch a height of 120 becomes 96 * 120
    // / 720 = 16 pixels; MulDiv rounds and avoids overflow in the product.
    POINT pt = {0, ::MulDiv(::GetDeviceCaps(hDC, LOGPIXELSY), lf.lfHeight, 720)};
    ::DPtoLP(hDC, &pt, 1);
    // DPtoLP also applies the DC's origin offsets. Converting the point (0, 0) and subtracting it
    // leaves only the scaled distance.
    POINT ptOrg = {0, 0};
    ::DPtoLP(hDC, &ptOrg, 1);
    // A negative lfHeight asks for character height, while a positive one would mean cell height
    // including internal leading. The abs is needed because some mapping modes have y running
    // upwards.
    lf.lfHeight = -std::abs(pt.y - ptOrg.y);
    // Only the screen DC obtained above is released; the DC inside pDC still belongs to the
    // caller.
    if (!pDC)
        ::ReleaseDC(nullptr, hDC);
    return CreateFontIndirect(&lf);
}
int CFont::GetLogFont(LOGFONT* pLogFont) { return GetObject(sizeof(LOGFONT), pLogFont); }

// ---- bitmaps ----
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
CBitmap::CBitmap() {}
CBitmap::~CBitmap() {}
CBitmap* CBitmap::FromHandle(HBITMAP h) { return static_cast<CBitmap*>(CGdiObject::FromHandle(h)); }
// The name may also be an integer id packed by MAKEINTRESOURCE, which is how the UINT overload
// gets here.
BOOL CBitmap::LoadBitmap(LPCSTR lpszResourceName)
{
    HINSTANCE h = AfxFindResourceHandle(lpszResourceName, MAKEINTRESOURCEA(2) /* RT_BITMAP */);
    return AttachCreated(::LoadBitmapA(h, lpszResourceName));
}
BOOL CBitmap::LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCEA(nIDResource)); }
// A null module makes LoadBitmapA look among the system's predefined bitmaps.
BOOL CBitmap::LoadOEMBitmap(UINT nIDBitmap) { return AttachCreated(::LoadBitmapA(nullptr, MAKEINTRESOURCEA(nIDBitmap))); }
BOOL CBitmap::CreateBitmap(int w, int h, UINT planes, UINT bits, const void* lpBits)
{
    return AttachCreated(::CreateBitmap(w, h, planes, bits, lpBits));
}
BOOL CBitmap::CreateBitmapIndirect(LPBITMAP lpBitmap) { return AttachCreated(::CreateBitmapIndirect(lpBitmap)); }
// The format follows the DC. A memory DC that still has its initial 1x1 monochrome bitmap selected
// yields a monochrome bitmap, so pass the DC of the real target.
BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int w, int h) { return AttachCreated(::CreateCompatibleBitmap(pDC->GetSafeHdc(), w, h)); }
// Creates an ordinary compatible bitmap, so the result behaves exactly like that of
// CreateCompatibleBitmap.
BOOL CBitmap::CreateDiscardableBitmap(CDC* pDC, int w, int h) { return AttachCreated(::CreateCompatibleBitmap(pDC->GetSafeHdc(), w, h)); }
int CBitmap::GetBitmap(BITMAP* pBitMap) { return GetObject(sizeof(BITMAP), pBitMap); }
DWORD CBitmap::SetBitmapBits(DWORD n, const void* bits) { return static_cast<DWORD>(::SetBitmapBits(static_cast<HBITMAP>(m_hObject), n, bits)); }
DWORD CBitmap::GetBitmapBits(DWORD n, LPVOID bits) const { return static_cast<DWORD>(::GetBitmapBits(static_cast<HBITMAP>(m_hObject), static_cast<LONG>(n), bits)); }
// Returns the previous dimensions, or 0 by 0 if the call fails, because s starts at zero. These
// values are a note stored with the bitmap and do not change its pixel size.
CSize CBitmap::SetBitmapDimension(int w, int h)
{
    SIZE s = {0, 0};
    ::SetBitmapDimensionEx(static_cast<HBITMAP>(m_hObject), w, h, &s);
    return s;
}
CSize CBitmap::GetBitmapDimension() const
{
    SIZE s = {0, 0};
    ::GetBitmapDimensionEx(static_cast<HBITMAP>(m_hObject), &s);
    return s;
}

// ---- palettes ----
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)
CPalette::CPalette() {}
CPalette::~CPalette() {}
CPalette* CPalette::FromHandle(HPALETTE h) { return static_cast<CPalette*>(CGdiObject::FromHandle(h)); }
BOOL CPalette::CreatePalette(LPLOGPALETTE lpLogPalette) { return AttachCreated(::CreatePalette(lpLogPalette)); }
// Accepts a null pDC, or one without a handle, by borrowing the screen DC for the duration of the
// call.
BOOL CPalette::CreateHalftonePalette(CDC* pDC)
{
    HDC hDC = pDC ? pDC->GetSafeHdc() : nullptr;
    HDC screen = hDC ? nullptr : ::GetDC(nullptr);
    BOOL ok = AttachCreated(::CreateHalftonePalette(hDC ? hDC : screen));
    // screen is non-null only when it was borrowed here, so a caller's DC is never released.
    if (screen)
        ::ReleaseDC(nullptr, screen);
    return ok;
}
// For a palette, GetObject writes just a 16-bit entry count. If it fails, n keeps its initial 0.
int CPalette::GetEntryCount()
{
    WORD n = 0;
    GetObject(sizeof n, &n);
    return n;
}
UINT CPalette::GetPaletteEntries(UINT s, UINT n, LPPALETTEENTRY p) const { return ::GetPaletteEntries(static_cast<HPALETTE>(m_hObject), s, n, p); }
UINT CPalette::SetPaletteEntries(UINT s, UINT n, LPPALETTEENTRY p) { return ::SetPaletteEntries(static_cast<HPALETTE>(m_hObject), s, n, p); }
// Changes only entries that were created with the PC_RESERVED flag.
void CPalette::AnimatePalette(UINT s, UINT n, LPPALETTEENTRY p) { ::AnimatePalette(static_cast<HPALETTE>(m_hObject), s, n, p); }
UINT CPalette::GetNearestPaletteIndex(COLORREF c) const { return ::GetNearestPaletteIndex(static_cast<HPALETTE>(m_hObject), c); }
BOOL CPalette::ResizePalette(UINT n) { return ::ResizePalette(static_cast<HPALETTE>(m_hObject), n); }

// ---- regions ----
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
CRgn::CRgn() {}
CRgn::~CRgn() {}
CRgn* CRgn::FromHandle(HRGN h) { return static_cast<CRgn*>(CGdiObject::FromHandle(h)); }
BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2) { return AttachCreated(::CreateRectRgn(x1, y1, x2, y2)); }
BOOL CRgn::CreateRectRgnIndirect(LPCRECT r) { return AttachCreated(::CreateRectRgnIndirect(r)); }
BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2) { return AttachCreated(::CreateEllipticRgn(x1, y1, x2, y2)); }
BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT r) { return AttachCreated(::CreateEllipticRgnIndirect(r)); }
BOOL CRgn::CreatePolygonRgn(LPPOINT p, int n, int mode) { return AttachCreated(::CreatePolygonRgn(p, n, mode)); }
BOOL CRgn::CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3) { return AttachCreated(::CreateRoundRectRgn(x1, y1, x2, y2, x3, y3)); }
// Rewrites the existing region in place, so a region must have been created or attached first.
void CRgn::SetRectRgn(int x1, int y1, int x2, int y2) { ::SetRectRgn(static_cast<HRGN>(m_hObject), x1, y1, x2, y2); }
void CRgn::SetRectRgn(LPCRECT r) { SetRectRgn(r->left, r->top, r->right, r->bottom); }
// Stores the result in this object's existing region, which must be created beforehand, even if
// only as an empty rectangle. Returns the kind of region produced, or ERROR (0). Either source may
// be this region itself.
int CRgn::CombineRgn(CRgn* a, CRgn* b, int mode)
{
    return ::CombineRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(a->GetSafeHandle()),
                        static_cast<HRGN>(b->GetSafeHandle()), mode);
}
// RGN_COPY reads only the first source, hence the null second one. The destination region must
// already exist here too.
int CRgn::CopyRgn(CRgn* src) { return ::CombineRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(src->GetSafeHandle()), nullptr, RGN_COPY); }
BOOL CRgn::EqualRgn(CRgn* other) const { return ::EqualRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(other->GetSafeHandle())); }
int CRgn::OffsetRgn(int x, int y) { return ::OffsetRgn(static_cast<HRGN>(m_hObject), x, y); }
int CRgn::OffsetRgn(POINT p) { return OffsetRgn(p.x, p.y); }
// Returns the region kind, not a BOOL: an empty region gives NULLREGION and a zeroed rectangle,
// while 0 means failure.
int CRgn::GetRgnBox(LPRECT r) const { return ::GetRgnBox(static_cast<HRGN>(m_hObject), r); }
BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion(static_cast<HRGN>(m_hObject), x, y); }
BOOL CRgn::PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
BOOL CRgn::RectInRegion(LPCRECT r) const { return ::RectInRegion(static_cast<HRGN>(m_hObject), r); }
