/*
 * Converts between the 64 header bytes of a picture file and a Header record, and between a
 * 20-byte date field and its numbers. ReadHeader fills a local record and copies it out only after
 * the last check, so a refused file leaves the caller's record untouched. WriteHeader stores what
 * it is given without checking it. No state is kept between calls, so they may come in any order.
 */
#include "UnipictureFile.h"

#include <cstdio>
#include <cstring>

namespace unipicture {

const char kSignature[8] = {'P', 'X', 'M', 'U', 'P', 'F', '1', '\0'};

namespace {

std::uint32_t Word(const unsigned char* p)
{
    // Each byte is widened before its shift, because a top byte of 0x80 or more would not fit a
    // signed int shifted by 24. Bytes 00 40 00 00 give 0x4000, or 16384, on any host.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void PutWord(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// Reads `count` decimal digits at p.
bool Digits(const char* p, int count, int* value)
{
    int v = 0;
    for (int i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        v = v * 10 + (p[i] - '0');
    }
    *value = v;
    return true;
}

}  // namespace

ReadResult ReadHeader(const unsigned char* data, std::size_t size, Header* out)
{
    // Covers the fixed reads below, which end at byte 47.
    if (data == nullptr || size < kHeaderSize)
        return ReadResult::TooShort;
    if (std::memcmp(data, kSignature, sizeof kSignature) != 0)
        return ReadResult::BadSignature;
    Header h;
    h.headerSize = Word(data + 8);
    h.width = Word(data + 12);
    h.height = Word(data + 16);
    std::memcpy(h.date, data + kDateOffset, kDateSize);
    h.imageOffset = Word(data + 40);
    h.imageSize = Word(data + 44);
    if (h.headerSize < kHeaderSize || h.headerSize > size)
        return ReadResult::BadHeaderSize;
    if (h.width == 0 || h.height == 0 || h.width > kMaxSide || h.height > kMaxSide)
        return ReadResult::BadSize;
    // Compared in the file's own terms, so that no sum can wrap.
    if (h.imageOffset < h.headerSize || h.imageOffset > size || h.imageSize < 4 ||
        h.imageSize > size - h.imageOffset)
        return ReadResult::BadImageRange;
    // The range check leaves at least four bytes from imageOffset on, so both reads stay inside
    // the data.
    if (data[h.imageOffset] != 0xFF || data[h.imageOffset + 1] != 0xD8)
        return ReadResult::NotJpeg;
    *out = h;
    return ReadResult::Ok;
}

void WriteHeader(const Header& header, unsigned char out[kHeaderSize])
{
    // Bytes 48 to 63 get no other value than these zeros.
    std::memset(out, 0, kHeaderSize);
    std::memcpy(out, kSignature, sizeof kSignature);
    PutWord(out + 8, header.headerSize);
    PutWord(out + 12, header.width);
    PutWord(out + 16, header.height);
    std::memcpy(out + kDateOffset, header.date, kDateSize);
    PutWord(out + 40, header.imageOffset);
    PutWord(out + 44, header.imageSize);
}

bool ParseDate(const char field[kDateSize], Date* out)
{
    Date d;
    *out = Date();
    // "YYYY:MM:DD HH:MM:SS" and its NUL.
    if (field[4] != ':' || field[7] != ':' || field[10] != ' ' || field[13] != ':' || field[16] != ':' ||
        field[19] != '\0')
        return false;
    if (!Digits(field, 4, &d.year) || !Digits(field + 5, 2, &d.month) || !Digits(field + 8, 2, &d.day) ||
        !Digits(field + 11, 2, &d.hour) || !Digits(field + 14, 2, &d.minute) ||
        !Digits(field + 17, 2, &d.second))
        return false;
    if (d.year == 0 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31 || d.hour > 23 || d.minute > 59 ||
        d.second > 59)
        return false;
    *out = d;
    return true;
}

void FormatDate(const Date& date, char field[kDateSize])
{
    std::memset(field, 0, kDateSize);
    // Leaves twenty NULs, which ParseDate turns down at field[4].
    if (date.year <= 0)
        return;
    char text[32];
    // The remainders hold each non-negative number to its width, which makes the text exactly 19
    // characters; the twentieth byte stays NUL from the memset.
    std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", date.year % 10000, date.month % 100,
                  date.day % 100, date.hour % 100, date.minute % 100, date.second % 100);
    std::memcpy(field, text, 19);
}

}  // namespace unipicture
