// The viewer's rules without windows: names, Save As extensions, selections in the picture,
// frame limits, the title, and the picture blocks it reads and writes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ViewerRules.h"

using namespace viewer;

namespace {

// Filter 1 accepts only ".bmp" and filter 2 only ".jpg", both in lower case; any other ending is
// kept and the right one added after it. Under filter 3 a ".bmp" name stays as it is, while ".upf"
// gets ".jpg" added. The dot in "p.d" belongs to a folder and does not count as an extension.
TEST(ViewerNamesTest, SaveAsExtensionFollowsTheFilterCaseSensitively)
{
    struct Case {
        const char* chosen;
        int filter;
        const char* written;
    } cases[] = {
        {"C:\\p\\a.BMP", 1, "C:\\p\\a.BMP.bmp"}, {"C:\\p\\a.bmp", 1, "C:\\p\\a.bmp"},
        {"C:\\p\\a", 2, "C:\\p\\a.jpg"},         {"C:\\p\\a.jpg", 2, "C:\\p\\a.jpg"},
        {"C:\\p\\a.JPG", 2, "C:\\p\\a.JPG.jpg"}, {"C:\\p\\a.upf", 3, "C:\\p\\a.upf.jpg"},
        {"C:\\p\\a.bmp", 3, "C:\\p\\a.bmp"},     {"C:\\p.d\\a", 1, "C:\\p.d\\a.bmp"},
        {"C:\\p\\a.jpg", 0, "C:\\p\\a.jpg"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.written, SaveAsPath(c.chosen, c.filter)) << c.chosen << " " << c.filter;
}

// The title ends at the last dot after the last separator, so "photo.2001.jpg" loses only ".jpg"
// and the dot in "a.b" is ignored.
TEST(ViewerNamesTest, FileTitlesAndExtensionsKeepDoubleByteTextWhole)
{
    EXPECT_STREQ("photo", FileTitleOf("C:\\pics\\photo.jpg"));
    EXPECT_STREQ("photo.2001", FileTitleOf("C:\\pics\\photo.2001.jpg"));
    EXPECT_STREQ("noext", FileTitleOf("C:\\a.b\\noext"));
    EXPECT_STREQ("", ExtensionOf("C:\\a.b\\noext"));
    // 0x95 0x5C is one character whose second byte is "\".
    EXPECT_STREQ("\x95\x5C", FileTitleOf("C:\\pics\\\x95\x5C.jpg"));
    EXPECT_STREQ(".jpg", ExtensionOf("C:\\pics\\\x95\x5C.jpg"));
    // The closing 0x5C belongs to the character before it. A search byte by byte would take it for
    // a separator and return an empty title.
    EXPECT_STREQ("a\x95\x5C", FileTitleOf("C:\\a\x95\x5C"));
}

TEST(ViewerNamesTest, TemporaryNamesAndDroppableNames)
{
    // Each part is padded with zeros to a fixed width, milliseconds to three digits: 2024-01-02
    // 03:04:05 and 6 ms become 20240102, 030405 and 006. The folder is passed with its closing
    // backslash.
    LocalTime t = {2024, 1, 2, 3, 4, 5, 6};
    EXPECT_STREQ("C:\\Temp\\vemo20240102030405006.jpg", TempPictureName("C:\\Temp\\", t, ".jpg"));
    t = {1999, 12, 31, 23, 59, 59, 999};
    EXPECT_STREQ("D:\\vemo19991231235959999.upf", TempPictureName("D:\\", t, ".upf"));
    for (const char* yes : {"a.bmp", "A.BMP", "c:\\x.Jpg", "x.upf"})
        EXPECT_TRUE(IsDroppablePictureName(yes)) << yes;
    // Only the last extension counts, and it needs its dot: "a.bmp.txt" and "bmp" are both
    // refused.
    for (const char* no : {"a.jpeg", "a.bmp.txt", "bmp", "a.lnk", ""})
        EXPECT_FALSE(IsDroppablePictureName(no)) << no;
    EXPECT_TRUE(IsShellLinkName("C:\\Desktop\\Photo.LNK"));
    EXPECT_FALSE(IsShellLinkName("C:\\lnk"));
}

// A date of zeros leaves the date part out altogether. Month and day are written without leading
// zeros.
TEST(ViewerNamesTest, TitleWithAndWithoutShootingDate)
{
    EXPECT_STREQ("画像ビューア a.jpg (800x600)", ViewerTitle("画像ビューア", "a.jpg", 800, 600, 0, 0, 0));
    EXPECT_STREQ("画像ビューア b.upf (64x48) 2001年3月9日撮影", ViewerTitle("画像ビューア", "b.upf", 64, 48, 2001, 3, 9));
}

TEST(ViewerGeometryTest, OffsetsAndSelectionsStayInsideThePicture)
{
    // The offset is half the spare room, (300 - 200) / 2 = 50, and never negative when the picture
    // is larger than the room.
    EXPECT_EQ(50, CentredOffset(300, 200));
    EXPECT_EQ(0, CentredOffset(200, 300));
    EXPECT_EQ(0, CentredOffset(201, 200));   // half a pixel is no offset
    Rect bounds(0, 0, 100, 80);
    // Only a side that lies beyond the bounds moves, to one pixel inside: left -10 becomes 1 and
    // bottom 95 becomes 79, while right 30 stays.
    EXPECT_EQ(Rect(1, 1, 30, 79), KeepFaceInBounds(Rect(-10, -5, 30, 95), bounds));
    EXPECT_EQ(Rect(10, 10, 99, 40), KeepFaceInBounds(Rect(10, 10, 120, 40), bounds));
    EXPECT_EQ(Rect(0, 0, 100, 80), KeepFaceInBounds(Rect(0, 0, 100, 80), bounds));   // on the edge: kept
    // A band dragged past the picture, inverted: normalised and one pixel inside.
    Rect placed(20, 10, 120, 90);
    // The band is first turned into (0, 0, 60, 200), then cut to the placed picture less one pixel
    // on each side, (21, 11, 119, 89).
    EXPECT_EQ(Rect(21, 11, 60, 89), KeepOnePixelInside(Rect(60, 200, 0, 0), placed));
    // Unlike KeepFaceInBounds(), this one also pulls in a side that lies exactly on the edge.
    EXPECT_EQ(Rect(1, 1, 99, 79), KeepOnePixelInside(bounds, bounds));
    EXPECT_TRUE(KeepOnePixelInside(Rect(200, 200, 300, 300), bounds).IsEmpty());
}

TEST(ViewerGeometryTest, FrameLimitsFromTheGrownRectangle)
{
    // (0, 0, 320, 240) grown to (-4, -42, 324, 244), bars of 26 and 20, frame at least 300.
    SizeLimits s = FrameSizeLimits(Rect(-4, -42, 324, 244), 240, 300, 46);
    EXPECT_EQ(332, s.maxSizeX);
    EXPECT_EQ(332, s.maxTrackX);
    EXPECT_EQ(300, s.minTrackX);
    EXPECT_EQ(328 + 46, s.maxTrackY);
    EXPECT_EQ(s.maxTrackY, s.maxSizeY);
    EXPECT_EQ(328 - 240 + 46, s.minTrackY);
    // The picture alone would allow only 28 + 4 = 32, so the least frame width of 500 also raises
    // the maximum.
    EXPECT_EQ(500, FrameSizeLimits(Rect(-4, -42, 24, 44), 40, 500, 0).maxTrackX);   // a narrow picture
}

// Builds a black picture with correct headers for the tests to damage. A negative height makes it
// top down: it is stored as given, while its absolute value sets the size. 5 by 3 pixels give rows
// of 16 bytes and 54 + 48 = 102 in all.
std::vector<unsigned char> BmpImage24(int width, int height)
{
    int stride = (width * 3 + 3) & ~3;
    std::vector<unsigned char> b(54 + static_cast<size_t>(stride) * (height < 0 ? -height : height), 0);
    b[0] = 'B';
    b[1] = 'M';
    auto put = [&](size_t at, unsigned v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    put(2, static_cast<unsigned>(b.size()));
    put(10, 54);
    put(14, 40);
    put(18, static_cast<unsigned>(width));
    put(22, static_cast<unsigned>(height));
    b[26] = 1;
    b[28] = 24;
    return b;
}

TEST(ViewerBlocksTest, BmpFileImageIsReadOnlyWhenEveryRowIsInside)
{
    std::vector<unsigned char> good = BmpImage24(5, 3);
    BmpImage img;
    ASSERT_TRUE(ReadBmpFileImage(good.data(), good.size(), &img));
    EXPECT_EQ(14u, img.headerOffset);
    EXPECT_EQ(54u, img.bitsOffset);
    EXPECT_EQ(5, img.width);
    EXPECT_EQ(3, img.height);
    EXPECT_FALSE(ReadBmpFileImage(good.data(), good.size() - 1, &img));   // last row cut
    std::vector<unsigned char> topDown = BmpImage24(5, -3);
    EXPECT_TRUE(ReadBmpFileImage(topDown.data(), topDown.size(), &img));
    // Each entry spoils one byte of a good file, so a refusal can be traced to one field. Pixel
    // offset 0x20 lies inside the headers and 0xFF36 past the end; 0x7F and 0x80 in the top bytes
    // of width and height make sizes whose rows cannot fit in 102 bytes.
    struct Bad {
        size_t at;
        unsigned char value;
    } bad[] = {{0, 'X'}, {10, 0x20}, {11, 0xFF}, {14, 12}, {26, 2}, {28, 7}, {30, 1}, {21, 0x7F}, {25, 0x80}};
    for (const Bad& b : bad) {
        std::vector<unsigned char> v = good;
        v[b.at] = b.value;
        EXPECT_FALSE(ReadBmpFileImage(v.data(), v.size(), &img)) << b.at;
    }
    EXPECT_FALSE(ReadBmpFileImage(good.data(), 20, &img));
    EXPECT_FALSE(ReadBmpFileImage(nullptr, 0, &img));
}

TEST(ViewerBlocksTest, PackedDibCarriesItsColourTableOrMasks)
{
    DibFacts f;
    f.width = 3;
    f.height = 2;
    f.bitCount = 8;
    f.stride = 4;
    // Makes a grey palette in which entry i has the value i in all three colours, so entry 127
    // must come back as 0x7F7F7F.
    for (unsigned i = 0; i < 256; ++i)
        f.colours.push_back(i * 0x010101u);
    // Three pixels and one padding byte make a row; the block must hold the rows unchanged,
    // padding included.
    const unsigned char rows[8] = {1, 2, 3, 0, 4, 5, 6, 0};
    std::vector<unsigned char> dib = PackDib(f, rows);
    ASSERT_EQ(40u + 1024u + 8u, dib.size());
    // Reads four bytes, low byte first. The top byte is cast to unsigned so that its shift cannot
    // overflow an int. It captures dib by reference, so after the second PackDib() it reads the
    // new block.
    auto word = [&](size_t at) {
        return dib[at] | (dib[at + 1] << 8) | (dib[at + 2] << 16) | (static_cast<unsigned>(dib[at + 3]) << 24);
    };
    EXPECT_EQ(40u, word(0));
    EXPECT_EQ(3u, word(4));
    EXPECT_EQ(2u, word(8));
    EXPECT_EQ(8, dib[14]);
    EXPECT_EQ(8u, word(20));     // image bytes
    EXPECT_EQ(256u, word(32));   // colours used
    EXPECT_EQ(0x7F7F7Fu, word(40 + 4 * 127));
    EXPECT_EQ(0, std::memcmp(rows, dib.data() + 40 + 1024, 8));

    DibFacts fields;
    fields.width = 1;
    fields.height = -1;
    fields.bitCount = 16;
    // Compression 3 is BI_BITFIELDS: the three masks stand at 40, 44 and 48 where a palette would
    // be, and the count of used colours stays 0. The height of -1 still gives one row of 4 bytes.
    fields.compression = 3;
    fields.masks[0] = 0xF800;
    fields.masks[1] = 0x07E0;
    fields.masks[2] = 0x001F;
    fields.stride = 4;
    const unsigned char pixel[4] = {0x1F, 0, 0, 0};
    dib = PackDib(fields, pixel);
    ASSERT_EQ(40u + 12u + 4u, dib.size());
    EXPECT_EQ(0u, word(32));
    EXPECT_EQ(0xF800u, word(40));
    EXPECT_EQ(0x001Fu, word(48));
}

}  // namespace
