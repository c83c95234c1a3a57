/*
 * Checks the picture file's header and its date field purely in memory, with no codec or file on
 * disk. The tests build a good file of a 64-byte header and a small image, change single words or
 * bytes of it, and expect ReadHeader to accept it or to name the reason for refusal. The byte
 * positions are written out as numbers, so a change that moves a field in both the writer and the
 * reader still fails here. The date tests run text through ParseDate and FormatDate in both
 * directions, including the all-NUL field that means no date.
 */
#include "UnipictureFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace unipicture;

namespace {

// A file of a header and `image` bytes of an image starting FF D8.
std::vector<unsigned char> File(std::size_t image, const char* date = "1999:03:05 13:07:09")
{
    Header h;
    h.width = 640;
    h.height = 480;
    if (date)
        std::memcpy(h.date, date, std::strlen(date) + 1);
    h.imageOffset = kHeaderSize;
    h.imageSize = static_cast<std::uint32_t>(image);
    // The filler is not zero, so the zeros expected in bytes 48 to 63 can only come from
    // WriteHeader.
    std::vector<unsigned char> file(kHeaderSize + image, 0xAB);
    WriteHeader(h, file.data());
    // ReadHeader checks the image's first two bytes, so without them each file built here would be
    // refused as no JPEG.
    if (image >= 2) {
        file[kHeaderSize] = 0xFF;
        file[kHeaderSize + 1] = 0xD8;
    }
    return file;
}

// Writes the word low byte first, as the header stores it, whatever the host's byte order: 640
// becomes 80 02 00 00.
void PutWord(std::vector<unsigned char>& f, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        f[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

TEST(UnipictureFile, HeaderRoundTripsWithItsBytesInPlace)
{
    std::vector<unsigned char> file = File(10);
    EXPECT_EQ(0, std::memcmp(file.data(), "PXMUPF1\0", 8));
    EXPECT_EQ(64, file[8]);
    EXPECT_EQ(0x80, file[12]);   // 640
    EXPECT_EQ(0x02, file[13]);
    EXPECT_EQ(0, std::memcmp(file.data() + 20, "1999:03:05 13:07:09", 20));
    EXPECT_EQ(10, file[44]);
    for (int i = 48; i < 64; ++i)
        EXPECT_EQ(0, file[i]) << i;
    Header h;
    ASSERT_EQ(ReadResult::Ok, ReadHeader(file.data(), file.size(), &h));
    EXPECT_EQ(640u, h.width);
    EXPECT_EQ(480u, h.height);
    EXPECT_EQ(64u, h.imageOffset);
    EXPECT_EQ(10u, h.imageSize);
}

TEST(UnipictureFile, BadFilesAreRefusedWithTheirReason)
{
    struct Case {
        const char* what;
        std::size_t at;       // word to change (or 0: none)
        std::uint32_t value;
        std::size_t cut;      // bytes cut from the end
        ReadResult result;
    };
    // The good file is 64 + 10 = 74 bytes. Cutting 60 leaves 14, less than a header, and an image
    // size of 11 would end at 75. Size 0xFFFFFFF0 plus offset 64 wraps to 48 in 32 bits, which
    // would look as if it fitted, so the range check must not add that way.
    const Case cases[] = {
        {"short", 0, 0, 60, ReadResult::TooShort},
        {"header size 63", 8, 63, 0, ReadResult::BadHeaderSize},
        {"header size past the end", 8, 1000, 0, ReadResult::BadHeaderSize},
        {"width 0", 12, 0, 0, ReadResult::BadSize},
        {"height 16385", 16, 16385, 0, ReadResult::BadSize},
        {"image inside the header", 40, 32, 0, ReadResult::BadImageRange},
        {"image past the end", 44, 11, 0, ReadResult::BadImageRange},
        {"offset and size wrap", 44, 0xFFFFFFF0u, 0, ReadResult::BadImageRange},
        {"offset past the end", 40, 0xFFFFFFF0u, 0, ReadResult::BadImageRange},
        {"image cut short", 0, 0, 1, ReadResult::BadImageRange},
        {"image of 3 bytes", 44, 3, 0, ReadResult::BadImageRange},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> file = File(10);
        if (c.at)
            PutWord(file, c.at, c.value);
        file.resize(file.size() - c.cut);
        Header h;
        // The 7 is a marker: it must survive the call, which shows that nothing is stored until
        // all checks have passed.
        h.width = 7;
        EXPECT_EQ(c.result, ReadHeader(file.data(), file.size(), &h)) << c.what;
        EXPECT_EQ(7u, h.width) << c.what << ": a refused file leaves the record alone";
    }
    std::vector<unsigned char> file = File(10);
    file[3] = 'X';
    Header h;
    EXPECT_EQ(ReadResult::BadSignature, ReadHeader(file.data(), file.size(), &h));
    file = File(10);
    file[kHeaderSize] = 0x00;
    EXPECT_EQ(ReadResult::NotJpeg, ReadHeader(file.data(), file.size(), &h));
    // A null pointer is refused whatever length comes with it.
    EXPECT_EQ(ReadResult::TooShort, ReadHeader(nullptr, 100, &h));
}

// Eight more header bytes push the image to 72. Readers must go by the stored header size and
// offset rather than by a fixed 64.
TEST(UnipictureFile, ALongerHeaderIsSkipped)
{
    std::vector<unsigned char> file = File(10);
    file.insert(file.begin() + kHeaderSize, 8, 0);
    PutWord(file, 8, 72);
    PutWord(file, 40, 72);
    Header h;
    ASSERT_EQ(ReadResult::Ok, ReadHeader(file.data(), file.size(), &h));
    EXPECT_EQ(72u, h.imageOffset);
}

TEST(UnipictureFile, DatesAreReadOnlyWhenWhole)
{
    struct Case {
        const char* field;
        bool ok;
        int year, month, day, hour, minute, second;
    };
    const Case cases[] = {
        {"1999:03:05 13:07:09", true, 1999, 3, 5, 13, 7, 9},
        {"2099:12:31 23:59:59", true, 2099, 12, 31, 23, 59, 59},
        {"", false, 0, 0, 0, 0, 0, 0},
        {"0000:01:01 00:00:00", false, 0, 0, 0, 0, 0, 0},
        {"1999:13:05 13:07:09", false, 0, 0, 0, 0, 0, 0},
        {"1999:03:00 13:07:09", false, 0, 0, 0, 0, 0, 0},
        {"1999:03:05 24:07:09", false, 0, 0, 0, 0, 0, 0},
        {"1999:03:05 13:60:09", false, 0, 0, 0, 0, 0, 0},
        {"1999/03/05 13:07:09", false, 0, 0, 0, 0, 0, 0},
        {"19a9:03:05 13:07:09", false, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The zeroed field supplies the NULs that the copy leaves out, and the empty case stays
        // all NUL.
        char field[kDateSize] = {};
        std::memcpy(field, c.field, std::strlen(c.field));
        Date d;
        // The 5 must turn into 0 in the refused cases, so a failed parse clears the date instead
        // of leaving old values.
        d.year = 5;
        EXPECT_EQ(c.ok, ParseDate(field, &d)) << c.field;
        EXPECT_EQ(c.year, d.year) << c.field;
        EXPECT_EQ(c.month, d.month) << c.field;
        EXPECT_EQ(c.day, d.day) << c.field;
        EXPECT_EQ(c.hour, d.hour) << c.field;
        EXPECT_EQ(c.minute, d.minute) << c.field;
        EXPECT_EQ(c.second, d.second) << c.field;
    }
    char field[kDateSize];
    // All 20 bytes are filled, so a parser that looked for the end of the text would run past the
    // field.
    std::memset(field, 'x', sizeof field);
    Date d;
    EXPECT_FALSE(ParseDate(field, &d)) << "no NUL at the end";
}

TEST(UnipictureFile, FormattedDatesReadBack)
{
    Date d;
    d.year = 2001;
    d.month = 2;
    d.day = 3;
    d.hour = 4;
    d.minute = 5;
    d.second = 6;
    char field[kDateSize];
    FormatDate(d, field);
    EXPECT_STREQ("2001:02:03 04:05:06", field);
    Date back;
    ASSERT_TRUE(ParseDate(field, &back));
    EXPECT_EQ(2001, back.year);
    EXPECT_EQ(6, back.second);
    // A default Date stands for no date and must fill the whole field with NULs, not just the
    // first byte.
    FormatDate(Date(), field);
    for (char ch : field)
        EXPECT_EQ('\0', ch);
}
