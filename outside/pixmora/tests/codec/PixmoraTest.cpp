// CPixmora over the platform's codecs: loading, saving, thumbnails, picture files, drawing.
#include "CPixmora.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// GetTempPathA's directory ends with a backslash, so the name is joined straight on. The process
// id keeps test runs going on at the same time apart. Nothing is created here, and the same name
// gives the same path again within a run, which lets a test ask for it a second time to check or
// delete the file.
std::string TempPath(const char* name)
{
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    char path[MAX_PATH];
    std::snprintf(path, sizeof path, "%spixmora_%lu_%s", dir, GetCurrentProcessId(), name);
    return path;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A file that can't be opened gives an empty vector, so callers check the size before they index
// into it.
std::vector<unsigned char> ReadAll(const std::string& path)
{
    std::vector<unsigned char> data;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        unsigned char buf[4096];
        size_t n;
        // A short read is no end: only a count of 0 stops the loop, and each round appends just
        // the bytes it got.
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            data.insert(data.end(), buf, buf + n);
        std::fclose(f);
    }
    return data;
}

// ASSERT_NE needs a function returning void, and its failure leaves only this helper, with the
// calling test going on.
void WriteAll(const std::string& path, const std::vector<unsigned char>& data)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}

// The colour of pixel (x, y) of a test picture: distinct in both directions.
COLORREF Pattern(int x, int y) { return RGB((x * 37) & 0xFF, (y * 53) & 0xFF, ((x + y) * 11) & 0xFF); }

// A packed 24-bit DIB of the pattern (bottom-up), loaded into `pic`.
void LoadPattern(CPixmora& pic, int width, int height)
{
    // DIB rows are padded to a multiple of 4 bytes: a width of 61 takes 183 bytes, rounded up to
    // 184.
    int stride = (width * 3 + 3) & ~3;
    std::vector<unsigned char> bits(static_cast<size_t>(stride) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows are stored from the bottom up, so y = 0 goes last: with a height of 37 it lands
            // in stored row 36.
            unsigned char* p = &bits[static_cast<size_t>(height - 1 - y) * stride + x * 3];
            COLORREF c = Pattern(x, y);
            // A 24-bit DIB holds blue, green, red, the reverse of COLORREF's byte order.
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    BITMAPINFOHEADER h = {};
    h.biSize = sizeof h;
    h.biWidth = width;
    // The positive height is what declares the rows bottom-up; a negative one would turn the
    // picture over.
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 24;
    ASSERT_NE(nullptr, pic.Load(bits.data(), &h));
}

// The picture's pixel at (x, y), read from its bitmap.
COLORREF PixelOf(CPixmora& pic, int x, int y)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, pic.m_hBitmap);
    COLORREF c = GetPixel(dc, x, y);
    // The bitmap belongs to the picture and can be selected into only one DC at a time, so it is
    // taken out again before the DC goes.
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

// The sum of the three channel differences, from 0 for equal colours to 765 for black against
// white.
int Distance(COLORREF a, COLORREF b)
{
    return abs(GetRValue(a) - GetRValue(b)) + abs(GetGValue(a) - GetGValue(b)) + abs(GetBValue(a) - GetBValue(b));
}

// After LoadThumbNail this gives the thumbnail's size and not that of the file's picture, as
// ThumbnailsFitTheirBox expects.
CSize SizeOf(CPixmora& pic)
{
    CRect r;
    pic.GetSize(r, 1);
    return CSize(r.Width(), r.Height());
}

}  // namespace

// The picture goes from memory to a file and back, and must return with the same size and pixels,
// knowing its path and held as a bottom-up 24-bit DIB section.
TEST(Pixmora, BmpFilesRoundTripExactly)
{
    CPixmora source;
    LoadPattern(source, 61, 37);   // an odd width: rows are padded
    EXPECT_TRUE(source.GetSavePath().IsEmpty());
    std::string path = TempPath("round.bmp");
    // The empty rectangle stands for the whole picture, and the .bmp ending picks the format.
    ASSERT_TRUE(source.Save(path.c_str(), CRect(), 0));

    CPixmora loaded;
    ASSERT_NE(nullptr, loaded.Load(path.c_str()));
    EXPECT_EQ(CSize(61, 37), SizeOf(loaded));
    CRect first, real;
    loaded.GetFirstSize(first);
    loaded.GetSize(real, 0);
    EXPECT_EQ(CRect(0, 0, 61, 37), first);
    EXPECT_EQ(CRect(0, 0, 61, 37), real);
    EXPECT_STREQ(path.c_str(), loaded.GetSavePath());
    EXPECT_STREQ(path.c_str(), loaded.GetImagePath());
    // The steps reach the last row and column, 36 and 60, so a wrong stride or a row lost at the
    // edge shows up.
    for (int y = 0; y < 37; y += 6)
        for (int x = 0; x < 61; x += 5)
            EXPECT_EQ(Pattern(x, y), PixelOf(loaded, x, y)) << x << "," << y;
    EXPECT_FALSE(loaded.GetUnipictureData(nullptr));
    DIBSECTION ds;
    // GetObject fills a whole DIBSECTION only for a DIB section; for a device-dependent bitmap it
    // returns the smaller size of a BITMAP.
    ASSERT_EQ(static_cast<int>(sizeof ds), GetObjectA(loaded.m_hBitmap, sizeof ds, &ds)) << "a DIB section";
    EXPECT_EQ(24, ds.dsBmih.biBitCount);
    EXPECT_GT(ds.dsBmih.biHeight, 0) << "bottom-up";
    DeleteFileA(path.c_str());
}

TEST(Pixmora, SaveToMemoryGivesABmpFileImageOfThePart)
{
    CPixmora pic;
    LoadPattern(pic, 40, 30);
    // Right and bottom are exclusive: 18 - 5 gives 13 columns and 27 - 7 gives 20 rows. The part's
    // last pixel (12, 19) is therefore (17, 26) of the source.
    HGLOBAL block = pic.Save(CRect(5, 7, 18, 27), PIXMORA_FORMAT_BMP);
    ASSERT_NE(nullptr, block);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(nullptr, bytes);
    auto* file = reinterpret_cast<BITMAPFILEHEADER*>(bytes);
    // The BITMAPFILEHEADER is 14 bytes long, and the info header follows it directly.
    auto* info = reinterpret_cast<BITMAPINFOHEADER*>(bytes + 14);
    EXPECT_EQ(0x4D42, file->bfType);
    EXPECT_GE(info->biSize, 40u);
    EXPECT_EQ(13, info->biWidth);
    EXPECT_EQ(20, info->biHeight);
    EXPECT_EQ(24, info->biBitCount);
    // GlobalSize may be rounded up by the allocator, so the file size is only bounded by it, not
    // equal to it.
    EXPECT_LE(file->bfSize, GlobalSize(block));
    // 24-bit pictures carry no colour table here, so the bits start right after the info header.
    EXPECT_EQ(14 + info->biSize, file->bfOffBits);
    // The block loads back through its header and bits, as the viewer's copy does.
    CPixmora part;
    ASSERT_NE(nullptr, part.Load(bytes + file->bfOffBits, info));
    EXPECT_EQ(CSize(13, 20), SizeOf(part));
    EXPECT_EQ(Pattern(5, 7), PixelOf(part, 0, 0));
    EXPECT_EQ(Pattern(17, 26), PixelOf(part, 12, 19));
    // The block stays locked until the part is loaded and checked, because `file` and `info` point
    // into it. The caller owns the block and frees it.
    GlobalUnlock(block);
    GlobalFree(block);

    EXPECT_EQ(nullptr, pic.Save(CRect(50, 50, 60, 60), PIXMORA_FORMAT_BMP)) << "outside the picture";
    EXPECT_EQ(nullptr, pic.Save(CRect(), static_cast<ImageFormat>(9)));
    CPixmora empty;
    EXPECT_EQ(nullptr, empty.Save(CRect(), PIXMORA_FORMAT_BMP));
    // Saving with no picture loaded must fail without leaving an empty file behind.
    EXPECT_FALSE(empty.Save(TempPath("none.bmp").c_str(), CRect(), 0));
    EXPECT_FALSE(Exists(TempPath("none.bmp")));
}

TEST(Pixmora, JpegSavesAndLoadsCloseToThePicture)
{
    CPixmora pic;
    LoadPattern(pic, 64, 48);
    // The ending is in capitals: the format must be found whatever its case, and the FF D8 below
    // proves that a JPEG was written.
    std::string path = TempPath("a.JPG");
    ASSERT_TRUE(pic.Save(path.c_str(), CRect(), 0));
    std::vector<unsigned char> data = ReadAll(path);
    ASSERT_GT(data.size(), 4u);
    EXPECT_EQ(0xFF, data[0]);
    EXPECT_EQ(0xD8, data[1]);
    CPixmora back;
    ASSERT_NE(nullptr, back.Load(path.c_str()));
    EXPECT_EQ(CSize(64, 48), SizeOf(back));
    // A smooth patch compresses nearly losslessly.
    EXPECT_LT(Distance(Pattern(2, 2), PixelOf(back, 2, 2)), 60);
    DeleteFileA(path.c_str());
}

TEST(Pixmora, PictureFilesKeepTheirShootingDate)
{
    // A picture file made of a header with a date and a JPEG of the pattern.
    CPixmora pic;
    LoadPattern(pic, 32, 24);
    HGLOBAL jpegBlock = pic.Save(CRect(), PIXMORA_FORMAT_JPEG);
    ASSERT_NE(nullptr, jpegBlock);
    // Both ends of the range lock the block, which counts its locks, hence the two unlocks below.
    // The vector is a copy, so the block can be freed before it is used.
    std::vector<unsigned char> jpeg(static_cast<unsigned char*>(GlobalLock(jpegBlock)),
                                    static_cast<unsigned char*>(GlobalLock(jpegBlock)) + GlobalSize(jpegBlock));
    GlobalUnlock(jpegBlock);
    GlobalUnlock(jpegBlock);
    GlobalFree(jpegBlock);
    // The zeroed 64 bytes are the header. Its numbers are little-endian words, so values below 256
    // need only their first byte set.
    std::vector<unsigned char> file(64 + jpeg.size(), 0);
    // Eight bytes take the text's closing NUL along, which is part of the signature.
    std::memcpy(file.data(), "PXMUPF1", 8);
    file[8] = 64;
    file[12] = 32;
    file[16] = 24;
    // 19 characters and the NUL fill bytes 20 to 39 exactly, up to the image offset at 40.
    std::memcpy(&file[20], "2000:02:29 08:15:30", 20);
    file[40] = 64;
    unsigned size = static_cast<unsigned>(jpeg.size());
    std::memcpy(&file[44], &size, 4);
    std::memcpy(&file[64], jpeg.data(), jpeg.size());
    std::string path = TempPath("shot.upf");
    WriteAll(path, file);

    CPixmora loaded;
    ASSERT_NE(nullptr, loaded.Load(path.c_str()));
    EXPECT_EQ(CSize(32, 24), SizeOf(loaded));
    UNIPICTURE record;
    ASSERT_TRUE(loaded.GetUnipictureData(&record));
    SYSTEMTIME when;
    ASSERT_TRUE(loaded.UPFToSys(record.date, &when));
    EXPECT_EQ(2000, when.wYear);
    EXPECT_EQ(2, when.wMonth);
    EXPECT_EQ(29, when.wDay);
    EXPECT_EQ(8, when.wHour);
    EXPECT_EQ(15, when.wMinute);
    EXPECT_EQ(30, when.wSecond);
    // The weekday is not in the text, so the conversion has to work it out from the date.
    EXPECT_EQ(2, when.wDayOfWeek);   // a Tuesday

    // Saved again as a picture file, the date goes with it; as a BMP, not.
    std::string again = TempPath("again.upf");
    // Only a 16 x 12 part is saved, so the new file has its own image and size while the date is
    // carried over from the loaded record.
    ASSERT_TRUE(loaded.Save(again.c_str(), CRect(0, 0, 16, 12), 0));
    CPixmora reread;
    ASSERT_NE(nullptr, reread.Load(again.c_str()));
    EXPECT_EQ(CSize(16, 12), SizeOf(reread));
    ASSERT_TRUE(reread.GetUnipictureData(&record));
    EXPECT_STREQ("2000:02:29 08:15:30", record.date);

    // A picture file without a date, and dates that are no dates.
    CPixmora plain;
    LoadPattern(plain, 8, 8);
    std::string undated = TempPath("undated.upf");
    ASSERT_TRUE(plain.Save(undated.c_str(), CRect(), 0));
    // The same object loads the file it has just written: the undated record is there, but its
    // date must not convert.
    ASSERT_NE(nullptr, plain.Load(undated.c_str()));
    ASSERT_TRUE(plain.GetUnipictureData(&record));
    EXPECT_FALSE(plain.UPFToSys(record.date, &when));
    // `when` still held 2000 from the first file, so this shows that a failed conversion clears
    // the year.
    EXPECT_EQ(0, when.wYear);
    // 31 is a possible day in itself; it can be refused only by looking at the month as well.
    char feb31[20] = "2001:02:31 00:00:00";
    EXPECT_FALSE(plain.UPFToSys(feb31, &when));
    EXPECT_EQ(0, when.wYear);
    for (const std::string& p : {path, again, undated})
        DeleteFileA(p.c_str());
}

// Each refused load must leave the earlier picture untouched. Comparing the bitmap handle as well
// as the size shows that it was not even replaced by an equal one.
TEST(Pixmora, BrokenFilesLoadNothingAndKeepThePicture)
{
    CPixmora pic;
    LoadPattern(pic, 10, 10);
    HBITMAP before = pic.m_hBitmap;
    std::string broken = TempPath("broken.jpg");
    WriteAll(broken, {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 2, 3});
    std::string text = TempPath("text.bmp");
    WriteAll(text, {'h', 'e', 'l', 'l', 'o'});
    std::string badUpf = TempPath("bad.upf");
    std::vector<unsigned char> upf(64 + 20, 0);
    std::memcpy(upf.data(), "PXMUPF1", 8);
    upf[8] = 64;
    upf[12] = 4;
    upf[16] = 4;
    upf[40] = 64;
    // The image would end at 64 + 200 = 264, but the file has only 84 bytes.
    upf[44] = 200;   // the image would run past the end
    WriteAll(badUpf, upf);
    std::string bmpHeaderOnly = TempPath("cut.bmp");
    // These 22 bytes promise pixels at offset 54 but end inside the info header, just after the
    // width.
    WriteAll(bmpHeaderOnly, {'B', 'M', 0x46, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0, 0x28, 0, 0, 0, 0x10, 0, 0, 0});
    for (const std::string& p : {broken, text, badUpf, bmpHeaderOnly, TempPath("missing.bmp")}) {
        EXPECT_EQ(nullptr, pic.Load(p.c_str())) << p;
        EXPECT_EQ(before, pic.m_hBitmap) << p;
        EXPECT_EQ(CSize(10, 10), SizeOf(pic)) << p;
        DeleteFileA(p.c_str());
    }
    EXPECT_EQ(nullptr, pic.Load(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(pic.Save(TempPath("x.gif").c_str(), CRect(), 0)) << "no such format";
    EXPECT_FALSE(Exists(TempPath("x.gif")));
    BITMAPINFOHEADER bad = {};
    // 12 is less than the 40 bytes of a BITMAPINFOHEADER, so the fields after it can't be relied
    // on.
    bad.biSize = 12;
    unsigned char bits[16] = {};
    EXPECT_EQ(nullptr, pic.Load(bits, &bad));
    bad.biSize = sizeof bad;
    // A row of this width would take 60000 bytes while `bits` has 16, so the size must be refused
    // before a pixel is read.
    bad.biWidth = 20000;
    bad.biHeight = 1;
    bad.biPlanes = 1;
    bad.biBitCount = 24;
    EXPECT_EQ(nullptr, pic.Load(bits, &bad));
    EXPECT_EQ(before, pic.m_hBitmap);
}

TEST(Pixmora, PalettedBmpKeepsItsColoursAsThePalette)
{
    // A 4 x 2 BMP of 8 bits with a colour table of three colours.
    std::vector<unsigned char> file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 14 + 40 + 12, 0, 0, 0};
    BITMAPINFOHEADER h = {};
    h.biSize = 40;
    h.biWidth = 4;
    h.biHeight = 2;
    h.biPlanes = 1;
    h.biBitCount = 8;
    // With 0 here an 8-bit picture would have 256 colours; 3 makes the table 12 bytes long and
    // puts the bits at 14 + 40 + 12 = 66.
    h.biClrUsed = 3;
    const unsigned char* hp = reinterpret_cast<const unsigned char*>(&h);
    file.insert(file.end(), hp, hp + 40);
    // Table entries are blue, green, red and a reserved byte, so 0, 0, 255, 0 is red.
    const unsigned char table[12] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};   // red, green, blue
    file.insert(file.end(), table, table + 12);
    // Rows of four bytes need no padding. The second group is the top row, so pixel (0, 0) has
    // index 2, blue, and pixel (0, 1) has index 0, red.
    const unsigned char rows[8] = {0, 1, 2, 0, 2, 2, 1, 1};   // bottom row first
    file.insert(file.end(), rows, rows + 8);
    // The whole file is 74 bytes, so the low byte of the size field is enough.
    file[2] = static_cast<unsigned char>(file.size());
    std::string path = TempPath("pal.bmp");
    WriteAll(path, file);
    CPixmora pic;
    ASSERT_NE(nullptr, pic.Load(path.c_str()));
    EXPECT_EQ(RGB(0, 0, 255), PixelOf(pic, 0, 0));
    EXPECT_EQ(RGB(0, 255, 0), PixelOf(pic, 2, 0));
    EXPECT_EQ(RGB(255, 0, 0), PixelOf(pic, 0, 1));
    EXPECT_EQ(3, pic.GetPalette()->GetEntryCount());
    PALETTEENTRY e;
    pic.GetPalette()->GetPaletteEntries(1, 1, &e);
    EXPECT_EQ(255, e.peGreen);
    DeleteFileA(path.c_str());

    CPixmora full;
    LoadPattern(full, 4, 4);
    // A 24-bit picture has no colour table to take a palette from, so 256 entries are expected
    // instead of its own colours.
    EXPECT_EQ(256, full.GetPalette()->GetEntryCount()) << "the halftone palette";
}

TEST(Pixmora, ThumbnailsFitTheirBox)
{
    CPixmora wide;
    LoadPattern(wide, 200, 100);
    std::string widePath = TempPath("wide.bmp");
    ASSERT_TRUE(wide.Save(widePath.c_str(), CRect(), 0));
    CPixmora small;
    LoadPattern(small, 20, 10);
    std::string smallPath = TempPath("small.bmp");
    ASSERT_TRUE(small.Save(smallPath.c_str(), CRect(), 0));

    struct Case {
        const std::string* path;
        int box;
        int keep;
        CSize size;
    };
    // With `keep` set, 200 x 100 in a box of 32 becomes 32 x 16; without it the picture is
    // stretched to the full 64 x 64. The 20 x 10 picture already fits and is not enlarged.
    const Case cases[] = {
        {&widePath, 32, 1, CSize(32, 16)},
        {&widePath, 64, 1, CSize(64, 32)},
        {&widePath, 64, 0, CSize(64, 64)},
        {&smallPath, 32, 1, CSize(20, 10)},
    };
    for (const Case& c : cases) {
        CPixmora thumb;
        HBITMAP h = thumb.LoadThumbNail(c.path->c_str(), CRect(0, 0, c.box, c.box), c.keep);
        ASSERT_NE(nullptr, h);
        EXPECT_EQ(h, thumb.m_hBitmap);
        BITMAP bm;
        GetObjectA(h, sizeof bm, &bm);
        EXPECT_EQ(c.size.cx, bm.bmWidth) << c.box;
        EXPECT_EQ(c.size.cy, bm.bmHeight) << c.box;
        EXPECT_EQ(c.size, SizeOf(thumb));
    }
    CPixmora none;
    EXPECT_EQ(nullptr, none.LoadThumbNail(TempPath("missing.bmp").c_str(), CRect(0, 0, 32, 32), 1));
    // An empty box leaves no room for a thumbnail, so even a good file gives nothing.
    EXPECT_EQ(nullptr, none.LoadThumbNail(widePath.c_str(), CRect(), 1));
    DeleteFileA(widePath.c_str());
    DeleteFileA(smallPath.c_str());
}

TEST(Pixmora, DrawsAtTheOriginAndFindsAFaceAroundAPoint)
{
    CPixmora pic;
    LoadPattern(pic, 16, 12);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap is made from the screen's DC, because a new memory DC is monochrome and would
    // yield a monochrome bitmap. The exact colour comparisons below need a screen of 24 or 32
    // bits.
    HBITMAP target = CreateCompatibleBitmap(screen, 40, 40);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, target);
    RECT all = {0, 0, 40, 40};
    // The white ground makes the pixel at (16, 12), just past the picture's corner, show whether
    // Draw went too far.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ASSERT_TRUE(pic.Draw(dc, CSize(16, 12), 1, 1));
    EXPECT_EQ(Pattern(0, 0), GetPixel(dc, 0, 0));
    EXPECT_EQ(Pattern(15, 11), GetPixel(dc, 15, 11));
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 16, 12)) << "nothing beyond the picture";
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
    CPixmora none;
    EXPECT_FALSE(none.Draw(dc, CSize(1, 1), 1, 1));

    CPixmora big;
    LoadPattern(big, 400, 300);
    CRect face = big.GetFaceRect(CPoint(200, 150));
    // The width is odd, and halving left + right rounds down: left 163 and right 238 add up to
    // 401, which gives the centre 200. The height of 100 runs evenly from 100 to 200.
    EXPECT_EQ(75, face.Width());
    EXPECT_EQ(100, face.Height());
    EXPECT_EQ(CPoint(200, 150), face.CenterPoint());
}
