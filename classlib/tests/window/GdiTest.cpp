/*
 * Checks which object stands for a GDI handle, who deletes the handle, and what drawing leaves
 * behind. An object that owns a handle is found again under it; a handle without an owner gets a
 * temporary wrapper, which the fixture frees after each test. Drawing goes to bitmaps in memory
 * and is checked by reading single pixels just inside and outside the expected edges. The
 * rectangle test at the end is plain arithmetic without handles.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "ClassLib.h"

namespace {

class GdiTest : public ::testing::Test {
protected:
    void TearDown() override { AfxDeleteTempMaps(); }
};

TEST_F(GdiTest, FromHandleGivesTheOwnerOrATypedTemporary)
{
    CPen pen(PS_SOLID, 1, RGB(0xC0, 0xC0, 0xC0));
    ASSERT_NE(nullptr, pen.m_hObject);
    EXPECT_EQ(&pen, CGdiObject::FromHandle(pen.m_hObject));
    EXPECT_EQ(&pen, CPen::FromHandle(pen));

    // Stock objects have no owner in the program, so FromHandle has to choose the wrapper class
    // from the type of the handle.
    struct Case { HGDIOBJ handle; CRuntimeClass* cls; } cases[] = {
        {GetStockObject(WHITE_BRUSH), RUNTIME_CLASS(CBrush)},
        {GetStockObject(BLACK_PEN), RUNTIME_CLASS(CPen)},
        {GetStockObject(DEFAULT_GUI_FONT), RUNTIME_CLASS(CFont)},
        {GetStockObject(DEFAULT_PALETTE), RUNTIME_CLASS(CPalette)},
    };
    for (const Case& c : cases) {
        CGdiObject* temp = CGdiObject::FromHandle(c.handle);
        ASSERT_NE(nullptr, temp);
        EXPECT_TRUE(temp->IsKindOf(c.cls)) << c.cls->m_lpszClassName;
        // A second lookup gives the same temporary, so pointers can be compared until the
        // temporary maps are cleared.
        EXPECT_EQ(temp, CGdiObject::FromHandle(c.handle));
    }
    AfxDeleteTempMaps();
    // The stock objects survive their wrappers.
    LOGBRUSH lb;
    // GetObjectA returns the number of bytes it stored, and 0 for a handle that is no longer
    // valid. The tests below use this to tell live handles from deleted ones.
    EXPECT_EQ(static_cast<int>(sizeof lb), GetObjectA(GetStockObject(WHITE_BRUSH), sizeof lb, &lb));
}

TEST_F(GdiTest, OwnedHandlesAreDeletedDetachedOnesKept)
{
    HBRUSH kept;
    {
        CBrush brush(RGB(1, 2, 3));
        // Detach hands the handle to the caller, so the destructor at the end of the scope has
        // nothing to delete.
        kept = static_cast<HBRUSH>(brush.Detach());
        EXPECT_EQ(nullptr, brush.m_hObject);
    }
    LOGBRUSH lb;
    EXPECT_EQ(static_cast<int>(sizeof lb), GetObjectA(kept, sizeof lb, &lb));
    EXPECT_EQ(RGB(1, 2, 3), lb.lbColor);
    HGDIOBJ owned;
    {
        CBrush brush;
        // Attach takes ownership back: from here the handle lives as long as this brush.
        ASSERT_TRUE(brush.Attach(kept));
        owned = brush.m_hObject;
    }
    EXPECT_EQ(0, GetObjectA(owned, sizeof lb, &lb));   // deleted with its object
}

TEST_F(GdiTest, CreatingTwiceFreesTheFirstHandle)
{
    CPen pen;
    ASSERT_TRUE(pen.CreatePen(PS_SOLID, 1, RGB(1, 2, 3)));
    HGDIOBJ first = pen.m_hObject;
    ASSERT_TRUE(pen.CreatePen(PS_DOT, 1, RGB(4, 5, 6)));
    LOGPEN lp;
    EXPECT_EQ(0, GetObjectA(first, sizeof lp, &lp)) << "the first pen is deleted";
    EXPECT_NE(first, pen.m_hObject);
    EXPECT_EQ(&pen, CGdiObject::FromHandle(pen.m_hObject));
    ASSERT_EQ(static_cast<int>(sizeof lp), GetObjectA(pen.m_hObject, sizeof lp, &lp));
    EXPECT_EQ(RGB(4, 5, 6), lp.lopnColor);

    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(4, 4, 1, 1, nullptr));
    HGDIOBJ kept = bitmap.m_hObject;
    EXPECT_FALSE(bitmap.LoadBitmap(64999)) << "no such resource";
    EXPECT_EQ(kept, bitmap.m_hObject) << "a failed creation keeps what the object had";
    BITMAP bm;
    EXPECT_EQ(static_cast<int>(sizeof bm), GetObjectA(kept, sizeof bm, &bm));
}

TEST_F(GdiTest, FontsAndPalette)
{
    LOGFONTA lf = {};
    // A negative height asks for character height, a positive one for cell height, so the sign has
    // to survive the round trip.
    lf.lfHeight = -12;
    lf.lfQuality = PROOF_QUALITY;
    lstrcpyA(lf.lfFaceName, "ＭＳ Ｐゴシック");
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    LOGFONTA back = {};
    ASSERT_TRUE(font.GetLogFont(&back));
    EXPECT_EQ(-12, back.lfHeight);
    EXPECT_STREQ("ＭＳ Ｐゴシック", back.lfFaceName);
    CFont points;
    // The size is in tenths of a point, so 80 means 8 points. At 96 dpi that is 8 * 96 / 72, about
    // 10.7 pixels; as the result depends on the screen, only its sign is checked.
    ASSERT_TRUE(points.CreatePointFont(80, "ＭＳ ゴシック"));
    ASSERT_TRUE(points.GetLogFont(&back));
    EXPECT_LT(back.lfHeight, 0);

    CPalette pal;
    ASSERT_TRUE(pal.CreateHalftonePalette(nullptr));
    EXPECT_EQ(256, pal.GetEntryCount());
    // Green differs from red and blue, so reading it back would show channels in the wrong order.
    PALETTEENTRY e = {0xFF, 0x66, 0xFF, 0};
    EXPECT_EQ(1u, pal.SetPaletteEntries(10, 1, &e));
    PALETTEENTRY out = {};
    EXPECT_EQ(1u, pal.GetPaletteEntries(10, 1, &out));
    EXPECT_EQ(0x66, out.peGreen);
}

TEST_F(GdiTest, MemoryDeviceContextDrawsAndSelects)
{
    CDC screen;
    ASSERT_TRUE(screen.Attach(GetDC(nullptr)));
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&screen));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&screen, 16, 16));
    // The context's first bitmap is remembered, because it has to go back in before bmp is
    // destroyed.
    CBitmap* oldBitmap = mem.SelectObject(&bmp);
    ASSERT_NE(nullptr, oldBitmap);
    EXPECT_EQ(&bmp, mem.GetCurrentBitmap());
    mem.FillSolidRect(CRect(0, 0, 16, 16), RGB(0, 0, 255));
    // Position and size, not corners: the square covers 4 and 5 in both directions, so (5, 5) is
    // red and (6, 6) still blue.
    mem.FillSolidRect(4, 4, 2, 2, RGB(255, 0, 0));
    EXPECT_EQ(RGB(0, 0, 255), mem.GetPixel(0, 0));
    EXPECT_EQ(RGB(255, 0, 0), mem.GetPixel(5, 5));
    EXPECT_EQ(RGB(0, 0, 255), mem.GetPixel(6, 6));
    // The first colour goes to the top and left edges, the second to the bottom and right. The
    // right and bottom bounds are exclusive, so the last pixel is (11, 11).
    mem.Draw3dRect(CRect(8, 8, 12, 12), RGB(255, 255, 255), RGB(0, 0, 0));
    EXPECT_EQ(RGB(255, 255, 255), mem.GetPixel(8, 8));
    EXPECT_EQ(RGB(0, 0, 0), mem.GetPixel(11, 11));
    CPen pen(PS_SOLID, 1, RGB(0, 255, 0));
    CPen* oldPen = mem.SelectObject(&pen);
    mem.MoveTo(0, 15);
    mem.LineTo(16, 15);
    EXPECT_EQ(RGB(0, 255, 0), mem.GetPixel(3, 15));
    // GDI does not delete a pen or bitmap while a context has it selected, so both are taken out
    // before their objects go.
    mem.SelectObject(oldPen);
    mem.SelectObject(oldBitmap);
    EXPECT_EQ(&mem, CDC::FromHandle(mem.m_hDC));
    HDC h = screen.Detach();
    ReleaseDC(nullptr, h);
    CDC* temp = CDC::FromHandle(h);
    EXPECT_NE(&screen, temp);
    CDC* none = nullptr;
    EXPECT_EQ(nullptr, none->GetSafeHdc());
}

// A helper object that borrows a context's handle leaves the owner's entry in place.
TEST_F(GdiTest, BorrowedHandleKeepsItsOwner)
{
    CDC owner;
    ASSERT_TRUE(owner.CreateCompatibleDC(nullptr));
    HDC h = owner.m_hDC;
    {
        CDC borrower;
        ASSERT_TRUE(borrower.Attach(h));
        EXPECT_EQ(h, borrower.GetSafeHdc());
        EXPECT_EQ(&owner, CDC::FromHandle(h));
        EXPECT_EQ(h, borrower.Detach());
    }
    EXPECT_EQ(&owner, CDC::FromHandle(h));
    {
        CDC borrower;
        ASSERT_TRUE(borrower.Attach(h));
    }   // the destructor detaches without deleting
    EXPECT_EQ(&owner, CDC::FromHandle(h));
    // A nonzero answer shows that the context itself outlived both borrowers.
    EXPECT_NE(0, GetDeviceCaps(h, BITSPIXEL));
}

// An icon drawn at a size of its own: a 32-pixel icon in a 16-pixel square.
TEST_F(GdiTest, IconDrawnAtAGivenSize)
{
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 40;
    // Negative for a bitmap whose rows run from the top down.
    bi.bmiHeader.biHeight = -40;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(nullptr, target);
    HGDIOBJ old = mem.SelectObject(target);
    mem.FillSolidRect(0, 0, 40, 40, RGB(255, 255, 255));
    // A red 32 x 32 icon: colour bitmap red, mask all opaque.
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateCompatibleBitmap(screen, 32, 32);
    ReleaseDC(nullptr, screen);
    {
        CDC paint;
        paint.CreateCompatibleDC(nullptr);
        HGDIOBJ o = paint.SelectObject(colour);
        paint.FillSolidRect(0, 0, 32, 32, RGB(255, 0, 0));
        paint.SelectObject(o);
    }
    // One bit per pixel: 32 pixels take 4 bytes, and 32 rows take 128. A 0 bit lets the colour
    // bitmap show.
    std::vector<BYTE> maskBits(32 * 4, 0);
    HBITMAP mask = CreateBitmap(32, 32, 1, 1, maskBits.data());
    ICONINFO ii = {TRUE, 0, 0, mask, colour};
    // The icon gets copies of both bitmaps, so mask and colour are still this test's to delete.
    HICON icon = CreateIconIndirect(&ii);
    ASSERT_NE(nullptr, icon);
    // The square runs from 4 up to but not including 4 + 16 = 20, hence red at 4 and 19 and white
    // at 3 and 20.
    ASSERT_TRUE(mem.DrawIcon(CPoint(4, 4), icon, CSize(16, 16)));
    EXPECT_EQ(RGB(255, 0, 0), mem.GetPixel(4, 4));
    EXPECT_EQ(RGB(255, 0, 0), mem.GetPixel(19, 19));
    EXPECT_EQ(RGB(255, 255, 255), mem.GetPixel(20, 20));
    EXPECT_EQ(RGB(255, 255, 255), mem.GetPixel(3, 3));
    // Size 0: the icon's own.
    mem.FillSolidRect(0, 0, 40, 40, RGB(255, 255, 255));
    ASSERT_TRUE(mem.DrawIcon(0, 0, icon, 0, 0));
    EXPECT_EQ(RGB(255, 0, 0), mem.GetPixel(31, 31));
    EXPECT_EQ(RGB(255, 255, 255), mem.GetPixel(32, 32));
    DestroyIcon(icon);
    DeleteObject(mask);
    DeleteObject(colour);
    // The bitmap has to leave the context before DeleteObject can free it.
    mem.SelectObject(old);
    DeleteObject(target);
}

TEST_F(GdiTest, Regions)
{
    CRgn a, b, c;
    ASSERT_TRUE(a.CreateRectRgn(0, 0, 10, 10));
    ASSERT_TRUE(b.CreateRectRgn(5, 5, 20, 20));
    // CombineRgn needs an existing region as its destination, so c starts out empty.
    ASSERT_TRUE(c.CreateRectRgn(0, 0, 0, 0));
    EXPECT_NE(ERROR, c.CombineRgn(&a, &b, RGN_AND));
    CRect box;
    c.GetRgnBox(&box);
    EXPECT_EQ(CRect(5, 5, 10, 10), box);
    EXPECT_TRUE(c.PtInRegion(7, 7));
    // This point lies in b but not in a, so the intersection leaves it out.
    EXPECT_FALSE(c.PtInRegion(12, 12));
}

TEST(RectTest, Arithmetic)
{
    CRect r(10, 20, 110, 70);
    EXPECT_EQ(100, r.Width());
    EXPECT_EQ(50, r.Height());
    // Halfway between the edges: (10 + 110) / 2 = 60 and (20 + 70) / 2 = 45.
    EXPECT_EQ(CPoint(60, 45), r.CenterPoint());
    // Every side moves inwards by 5, so the width shrinks by 10, from 100 to 90.
    r.DeflateRect(5, 5);
    EXPECT_EQ(CRect(15, 25, 105, 65), r);
    r.OffsetRect(CPoint(-15, -25));
    EXPECT_EQ(CRect(0, 0, 90, 40), r);
    EXPECT_TRUE(r.PtInRect(CPoint(0, 0)));
    EXPECT_FALSE(r.PtInRect(CPoint(90, 0)));   // right and bottom are outside
    CRect both = CRect(0, 0, 10, 10) & CRect(5, 5, 20, 20);
    EXPECT_EQ(CRect(5, 5, 10, 10), both);
    EXPECT_EQ(CSize(3, 4), CPoint(5, 6) - CPoint(2, 2));
    // Each half of the DWORD is read as a signed 16-bit number: 0xFFFD gives -3, not 65533.
    CPoint p(static_cast<DWORD>(MAKELONG(static_cast<WORD>(-3), 7)));
    EXPECT_EQ(-3, p.x);
    EXPECT_TRUE(CRect().IsRectNull());
}

}  // namespace
