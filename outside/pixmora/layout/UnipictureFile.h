// The picture-file layout (".upf") of the image library, read and written without the
// platform, so that the reader can be tested and fuzzed on its own.
//
// A picture file is a 64-byte header followed by one JPEG image. Every number is a
// little-endian 32-bit word.
//
//   offset  size  content
//   0       8     signature "PXMUPF1" followed by a NUL byte
//   8       4     header size, 64 (a reader accepts 64 and more; what lies between byte 64
//                 and the image is skipped)
//   12      4     picture width in pixels, 1 to 16384
//   16      4     picture height in pixels, 1 to 16384
//   20      20    shooting date: "YYYY:MM:DD HH:MM:SS" and a NUL byte; twenty NUL bytes
//                 when the picture has no shooting date
//   40      4     offset of the JPEG image from the start of the file (at least the header
//                 size)
//   44      4     length of the JPEG image in bytes (at least 4: it starts with FF D8)
//   48      16    reserved, written as zeros and not read
//
// The header is also the picture record (UNIPICTURE) that CPixmora::GetUnipictureData
// fills, so the shooting date is the 20 bytes at offset 20 of that record.
#pragma once

#include <cstddef>
#include <cstdint>

namespace unipicture {

constexpr std::size_t kHeaderSize = 64;
constexpr std::size_t kDateOffset = 20;
constexpr std::size_t kDateSize = 20;
constexpr std::uint32_t kMaxSide = 16384;
extern const char kSignature[8];

struct Header {
    std::uint32_t headerSize = kHeaderSize;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    char date[kDateSize] = {};
    std::uint32_t imageOffset = kHeaderSize;
    std::uint32_t imageSize = 0;
};

enum class ReadResult {
    Ok,
    TooShort,       // fewer bytes than a header
    BadSignature,
    BadHeaderSize,  // below 64, or beyond the file
    BadSize,        // width or height 0 or above 16384
    BadImageRange,  // the image lies (partly) outside the file, or before the header's end
    NotJpeg,        // the image does not start with FF D8
};

// Reads the header of a whole file of `size` bytes and checks that the image lies inside
// it. The date is taken as it stands (see ParseDate).
ReadResult ReadHeader(const unsigned char* data, std::size_t size, Header* out);

// Writes the 64-byte header (imageOffset and headerSize as given in the record).
void WriteHeader(const Header& header, unsigned char out[kHeaderSize]);

struct Date {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The shooting date of a 20-byte date field. False (and a zero date) when the field is
// empty or is not a date of the form above with month 1-12, day 1-31, hour 0-23 and
// minute and second 0-59.
bool ParseDate(const char field[kDateSize], Date* out);
// The field for a date; a date with year 0 gives the empty field.
void FormatDate(const Date& date, char field[kDateSize]);

}  // namespace unipicture
