// The drawing helpers, read back from a memory canvas at computed coordinates.
#include <windows.h>

#include <gtest/gtest.h>

#include "CGdiObject.h"
#include "PIMDC.h"
#include "PartsResource.h"
#include "PartsTestHost.h"
#include "PartsWindowTest.h"

namespace {

// The pixel of the library's bitmap id at (x, y).
COLORREF LibraryBitmapPixel(UINT id, int x, int y)
{
    HBITMAP b = LoadBitmapA(GetModuleHandleA("VEMOParts.dll"), MAKEINTRESOURCEA(id));
    if (!b)
        return CLR_INVALID;
    COLORREF c = BitmapPixel(b, x, y);
    DeleteObject(b);
    return c;
}

// True when the 16 x 16 square at (x, y) of the canvas shows the library's bitmap id.
bool ShowsBitmap(const DibCanvas& canvas, int x, int y, UINT id)
{
    for (int dy = 0; dy < 16; ++dy)
        for (int dx = 0; dx < 16; ++dx)
            if (canvas.Pixel(x + dx, y + dy) != LibraryBitmapPixel(id, dx, dy))
                return false;
    return true;
}

TEST(PIMDCTest, BorrowsTheHandleOfItsContext)
{
    DibCanvas canvas(8, 8);
    HDC h = canvas.dc.m_hDC;
    {
        CPIMDC dc(&canvas.dc);
        EXPECT_EQ(h, dc.GetSafeHdc());
        EXPECT_EQ(&canvas.dc, CDC::FromHandle(h));
        EXPECT_TRUE(dc.IsKindOf(RUNTIME_CLASS(CPIMDC)));
        EXPECT_STREQ("CPIMDC", dc.GetRuntimeClass()->m_lpszClassName);
        dc.DrawFaceRect(CRect(0, 0, 8, 8));
    }
    EXPECT_EQ(&canvas.dc, CDC::FromHandle(h));
    EXPECT_EQ(SysColor(COLOR_BTNFACE), canvas.Pixel(3, 3));
    canvas.dc.FillSolidRect(0, 0, 8, 8, RGB(1, 2, 3));   // still a working context
    EXPECT_EQ(RGB(1, 2, 3), canvas.Pixel(7, 7));
    CPIMDC none(nullptr);
    EXPECT_EQ(nullptr, none.GetSafeHdc());
}

// Title panels on a base colour: light = base + 64, dark = base - 128, each clamped; the
// raised panel is light upper-left, the sunken one the reverse.
TEST(PIMDCTest, TitlePanelsOnABaseColour)
{
    struct Case { COLORREF base; int raised; COLORREF upperLeft, lowerRight; } cases[] = {
        {RGB(128, 128, 128), 1, RGB(192, 192, 192), RGB(0, 0, 0)},
        {RGB(128, 128, 128), 0, RGB(0, 0, 0), RGB(192, 192, 192)},
        {RGB(240, 100, 200), 1, RGB(255, 164, 255), RGB(112, 0, 72)},
        {RGB(10, 250, 129), 1, RGB(74, 255, 193), RGB(0, 122, 1)},
    };
    for (const Case& c : cases) {
        DibCanvas canvas(40, 20);
        CPIMDC dc(&canvas.dc);
        dc.SetBkColor(RGB(9, 9, 9));
        dc.DrawTitleRect(c.base, CRect(0, 0, 40, 20), "", DT_LEFT, c.raised);
        EXPECT_EQ(c.upperLeft, canvas.Pixel(0, 0)) << c.base;
        EXPECT_EQ(c.upperLeft, canvas.Pixel(20, 0)) << c.base;
        EXPECT_EQ(c.upperLeft, canvas.Pixel(0, 10)) << c.base;
        EXPECT_EQ(c.lowerRight, canvas.Pixel(39, 19)) << c.base;
        EXPECT_EQ(c.lowerRight, canvas.Pixel(20, 19)) << c.base;
        EXPECT_EQ(c.base, canvas.Pixel(20, 10)) << c.base;
        EXPECT_EQ(RGB(9, 9, 9), dc.GetBkColor());
    }
    // The system-coloured form.
    DibCanvas canvas(40, 20);
    CPIMDC dc(&canvas.dc);
    dc.DrawTitleRect(CRect(0, 0, 40, 20), "", DT_LEFT, 1);
    EXPECT_EQ(SysColor(COLOR_BTNHIGHLIGHT), canvas.Pixel(0, 0));
    EXPECT_EQ(SysColor(COLOR_3DDKSHADOW), canvas.Pixel(39, 19));
    EXPECT_EQ(SysColor(COLOR_BTNFACE), canvas.Pixel(20, 10));
}

// Header and title texts: drawn inside the inset, transparent; a header narrower than 10
// pixels keeps its text out and answers 1.
TEST(PIMDCTest, HeaderTextAndItsWidthLimit)
{
    const COLORREF red = RGB(255, 0, 0);
    // At 10 the text goes through DrawText but its inset rectangle is empty.
    struct Case { int width; bool textDrawn; } cases[] = {{9, false}, {10, false}, {60, true}};
    for (const Case& c : cases) {
        for (int coloured = 0; coloured < 2; ++coloured) {
            DibCanvas canvas(70, 20);
            CPIMDC dc(&canvas.dc);
            dc.SetTextColor(red);
            CRect r(0, 0, c.width, 20);
            int result = coloured ? dc.DrawHeaderRect(RGB(0, 128, 0), r, "WWWW", DT_LEFT | DT_SINGLELINE | DT_NOCLIP, 1)
                                  : dc.DrawHeaderRect(r, "WWWW", DT_LEFT | DT_SINGLELINE | DT_NOCLIP, 1);
            int reds = canvas.Count(CRect(0, 0, 70, 20), red);
            EXPECT_EQ(c.textDrawn, reds > 0) << c.width;
            if (c.width < 10)
                EXPECT_EQ(1, result) << c.width;
            else
                EXPECT_GT(result, 1) << c.width;
            // Nothing beyond the inset: DT_NOCLIP is taken off.
            EXPECT_EQ(0, canvas.Count(CRect(c.width, 0, 70, 20), red)) << c.width;
            EXPECT_EQ(0, canvas.Count(CRect(0, 0, c.width, 2), red)) << c.width;
            EXPECT_EQ(coloured ? RGB(0, 128, 0) : SysColor(COLOR_BTNFACE), canvas.Pixel(c.width / 2, 3)) << c.width;
        }
    }
    // A title's text stays inside its 3-by-1 inset, without a painted background.
    DibCanvas canvas(60, 20);
    CPIMDC dc(&canvas.dc);
    dc.SetTextColor(red);
    dc.SetBkColor(RGB(0, 0, 255));
    dc.SetBkMode(OPAQUE);
    EXPECT_GT(dc.DrawTitleRect(RGB(128, 128, 128), CRect(0, 0, 60, 20), "WWWWWWWWWWWW", DT_LEFT | DT_SINGLELINE | DT_NOCLIP, 1), 0);
    EXPECT_GT(canvas.Count(CRect(3, 1, 57, 19), red), 0);
    EXPECT_EQ(0, canvas.Count(CRect(57, 0, 60, 20), red));
    EXPECT_EQ(0, canvas.Count(CRect(0, 0, 60, 20), RGB(0, 0, 255)));
    EXPECT_EQ(OPAQUE, dc.GetBkMode());
}

TEST(PIMDCTest, FramesAndFills)
{
    DibCanvas canvas(30, 30);
    CPIMDC dc(&canvas.dc);
    dc.SetBkColor(RGB(7, 7, 7));
    EXPECT_TRUE(dc.DrawLocalEdge(CRect(0, 0, 30, 30)));
    EXPECT_EQ(SysColor(COLOR_3DSHADOW), canvas.Pixel(0, 0));
    EXPECT_EQ(SysColor(COLOR_3DLIGHT), canvas.Pixel(29, 29));
    EXPECT_EQ(SysColor(COLOR_3DDKSHADOW), canvas.Pixel(1, 1));
    EXPECT_EQ(SysColor(COLOR_3DHILIGHT), canvas.Pixel(28, 28));
    EXPECT_TRUE(dc.DrawStatusEdge(CRect(5, 5, 25, 25)));
    EXPECT_EQ(SysColor(COLOR_3DSHADOW), canvas.Pixel(5, 5));
    EXPECT_EQ(SysColor(COLOR_3DHILIGHT), canvas.Pixel(24, 24));
    EXPECT_TRUE(dc.DrawFieldRect(CRect(10, 10, 20, 20)));
    EXPECT_EQ(SysColor(COLOR_WINDOW), canvas.Pixel(15, 15));
    EXPECT_TRUE(dc.DrawControlRect(CRect(0, 0, 30, 30)));
    EXPECT_EQ(SysColor(COLOR_BTNFACE), canvas.Pixel(15, 15));
    EXPECT_NE(SysColor(COLOR_BTNFACE), canvas.Pixel(29, 29));   // the raised edge's dark side
    EXPECT_EQ(RGB(7, 7, 7), dc.GetBkColor());
    // The text rectangle: filled and framed in the background colour, button face
    // lower-right.
    dc.SetBkColor(RGB(0, 0, 200));
    dc.DrawTextRect(CRect(0, 0, 30, 30), "", DT_LEFT);
    EXPECT_EQ(RGB(0, 0, 200), canvas.Pixel(0, 0));
    EXPECT_EQ(RGB(0, 0, 200), canvas.Pixel(15, 15));
    EXPECT_EQ(SysColor(COLOR_BTNFACE), canvas.Pixel(29, 29));
}

TEST(PIMDCTest, LinesWithTheirOwnPens)
{
    DibCanvas canvas(30, 30);
    CPIMDC dc(&canvas.dc);
    EXPECT_TRUE(dc.DrawLine(CPoint(0, 5), CPoint(30, 5), RGB(0, 0, 255), 1, PS_SOLID));
    EXPECT_EQ(RGB(0, 0, 255), canvas.Pixel(10, 5));
    EXPECT_EQ(RGB(255, 255, 255), canvas.Pixel(10, 6));
    // A geometric pen three wide covers the rows either side.
    EXPECT_TRUE(dc.Line(0, 15, 30, 15, RGB(0, 160, 0), 3, PS_SOLID | PS_ENDCAP_FLAT));
    EXPECT_EQ(RGB(0, 160, 0), canvas.Pixel(10, 14));
    EXPECT_EQ(RGB(0, 160, 0), canvas.Pixel(10, 16));
    EXPECT_EQ(RGB(255, 255, 255), canvas.Pixel(10, 18));
    // The current pen is back: the plain form draws black.
    EXPECT_TRUE(dc.DrawLine(CPoint(0, 25), CPoint(30, 25)));
    EXPECT_EQ(RGB(0, 0, 0), canvas.Pixel(10, 25));
}

// Each kind draws its own picture at its own size; kinds without one draw nothing.
TEST(PIMDCTest, KindPictures)
{
    struct Case { WORD kind; UINT bitmap; } cases[] = {
        {0x100, 731}, {0x200, 727}, {0x300, 729}, {0x400, 721}, {0x500, 725},
        {0x600, 718}, {0xF00, 723}, {0x1F05, 723}, {0x123, 731}, {0x000, 0}, {0x700, 0},
    };
    for (const Case& c : cases) {
        DibCanvas canvas(24, 24, RGB(1, 1, 1));
        CPIMDC dc(&canvas.dc);
        BOOL drawn = dc.DrawIcon(CPoint(4, 3), c.kind);
        if (c.bitmap) {
            EXPECT_TRUE(drawn) << c.kind;
            EXPECT_TRUE(ShowsBitmap(canvas, 4, 3, c.bitmap)) << c.kind;
            EXPECT_EQ(RGB(1, 1, 1), canvas.Pixel(20, 3)) << c.kind;   // its own 16 pixels only
            EXPECT_EQ(RGB(1, 1, 1), canvas.Pixel(4, 19)) << c.kind;
        } else {
            EXPECT_FALSE(drawn) << c.kind;
            EXPECT_EQ(24 * 24, canvas.Count(CRect(0, 0, 24, 24), RGB(1, 1, 1))) << c.kind;
        }
    }
    // The document picture of DrawItemBitmap.
    for (WORD kind : {0x600, 0xF00, 0x100, 0x500}) {
        DibCanvas canvas(20, 20, RGB(1, 1, 1));
        CPIMDC dc(&canvas.dc);
        EXPECT_TRUE(dc.DrawItemBitmap(CPoint(2, 2), kind, "x"));
        bool document = kind == 0x600 || kind == 0xF00;
        EXPECT_EQ(document, ShowsBitmap(canvas, 2, 2, 718)) << kind;
        if (!document)
            EXPECT_EQ(400, canvas.Count(CRect(0, 0, 20, 20), RGB(1, 1, 1))) << kind;
    }
}

HICON SolidIcon(COLORREF color, int size)
{
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateCompatibleBitmap(screen, size, size);
    ReleaseDC(nullptr, screen);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, colour);
    HBRUSH b = CreateSolidBrush(color);
    RECT r = {0, 0, size, size};
    FillRect(mem, &r, b);
    DeleteObject(b);
    SelectObject(mem, old);
    DeleteDC(mem);
    std::vector<BYTE> zeros(size * size / 8 + 64, 0);
    HBITMAP mask = CreateBitmap(size, size, 1, 1, zeros.data());
    ICONINFO ii = {TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&ii);
    DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

TEST(PIMDCTest, IconsAtSixteenPixels)
{
    DibCanvas canvas(40, 40);
    CPIMDC dc(&canvas.dc);
    HICON icon = SolidIcon(RGB(0, 0, 255), 32);
    HICON none = nullptr;
    EXPECT_FALSE(dc.DrawIcon(CPoint(0, 0), none));
    EXPECT_TRUE(dc.DrawIcon(CPoint(2, 2), icon));
    EXPECT_EQ(RGB(0, 0, 255), canvas.Pixel(2, 2));
    EXPECT_EQ(RGB(0, 0, 255), canvas.Pixel(17, 17));
    EXPECT_EQ(RGB(255, 255, 255), canvas.Pixel(18, 18));
    EXPECT_NE(nullptr, icon);   // the caller's icon is not released
    DestroyIcon(icon);
    // A file the shell cannot find has no icon: nothing is drawn.
    CString missing = "Q:\\nowhere\\none.zzz_unknown";
    DibCanvas shell(20, 20, RGB(1, 1, 1));
    CPIMDC sdc(&shell.dc);
    EXPECT_FALSE(sdc.DrawIcon(CPoint(0, 0), missing));
    EXPECT_FALSE(sdc.DrawLinkIcon(CPoint(0, 0), missing, 1));
    EXPECT_EQ(400, shell.Count(CRect(0, 0, 20, 20), RGB(1, 1, 1)));
    // The test program itself has one: drawn within 16 x 16.
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    CString path = exe;
    if (sdc.DrawIcon(CPoint(0, 0), path)) {
        EXPECT_EQ(400 - 256, shell.Count(CRect(0, 0, 20, 20), RGB(1, 1, 1)) - shell.Count(CRect(0, 0, 16, 16), RGB(1, 1, 1)));
    }
}

// The centred pictures of the item list: 64 puts the 32-pixel picture at (16, 16), 96 at
// (32, 32), on white.
TEST(PIMDCTest, CentredAndCopiedBitmaps)
{
    DibCanvas canvas(1, 1);
    HICON icon = SolidIcon(RGB(0, 0, 255), 32);
    CBitmap source;
    ASSERT_TRUE(source.CreateCompatibleBitmap(&canvas.dc, 40, 40));
    {
        CDC mem;
        mem.CreateCompatibleDC(&canvas.dc);
        CBitmap* old = mem.SelectObject(&source);
        mem.FillSolidRect(0, 0, 40, 40, RGB(0, 200, 0));
        mem.SelectObject(old);
    }
    struct Case { int size; int at; } cases[] = {{64, 16}, {96, 32}};
    for (const Case& c : cases) {
        for (int fromIcon = 0; fromIcon < 2; ++fromIcon) {
            CBitmap out;
            BOOL made = fromIcon ? CPIMDC::MakeSenterBitmap(&canvas.dc, &out, &icon, c.size)
                                 : CPIMDC::MakeSenterBitmap(&canvas.dc, &out, &source, c.size);
            ASSERT_TRUE(made);
            BITMAP bm;
            out.GetBitmap(&bm);
            EXPECT_EQ(c.size, bm.bmWidth);
            EXPECT_EQ(c.size, bm.bmHeight);
            CDC mem;
            mem.CreateCompatibleDC(&canvas.dc);
            CBitmap* old = mem.SelectObject(&out);
            COLORREF picture = fromIcon ? RGB(0, 0, 255) : RGB(0, 200, 0);
            EXPECT_EQ(RGB(255, 255, 255), mem.GetPixel(c.at - 1, c.at - 1)) << c.size;
            EXPECT_EQ(picture, mem.GetPixel(c.at, c.at)) << c.size;
            EXPECT_EQ(picture, mem.GetPixel(c.at + 31, c.at + 31)) << c.size;
            EXPECT_EQ(RGB(255, 255, 255), mem.GetPixel(c.at + 32, c.at + 32)) << c.size;
            EXPECT_EQ(RGB(255, 255, 255), mem.GetPixel(c.size - 1, 0)) << c.size;
            mem.SelectObject(old);
        }
    }
    EXPECT_FALSE(CPIMDC::MakeSenterBitmap(nullptr, nullptr, &source, 64));
    // A copy: height 0 makes it square; the source's top-left part, white beyond it.
    CBitmap copy;
    ASSERT_TRUE(CPIMDC::MakeCopyBitmap(&canvas.dc, &copy, &source, 50, 0));
    BITMAP bm;
    copy.GetBitmap(&bm);
    EXPECT_EQ(50, bm.bmWidth);
    EXPECT_EQ(50, bm.bmHeight);
    CDC mem;
    mem.CreateCompatibleDC(&canvas.dc);
    CBitmap* old = mem.SelectObject(&copy);
    EXPECT_EQ(RGB(0, 200, 0), mem.GetPixel(5, 5));
    mem.SelectObject(old);
    CBitmap wide;
    ASSERT_TRUE(CPIMDC::MakeCopyBitmap(&canvas.dc, &wide, &source, 30, 12));
    wide.GetBitmap(&bm);
    EXPECT_EQ(30, bm.bmWidth);
    EXPECT_EQ(12, bm.bmHeight);
    DestroyIcon(icon);
}

}  // namespace
