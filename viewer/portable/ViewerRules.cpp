/*
 * Calculates picture placement, selection limits, frame sizes, file names and titles, and reads
 * and builds bitmap blocks. Nothing here keeps state, so calls may come in any order. The path
 * functions rest on NameStart and ExtensionOf, which step over double-byte characters so that a
 * trail byte is not taken for a separator or a dot. ReadBmpFileImage checks sizes before it
 * reports offsets, while PackDib takes its facts as given and lays out one block from them.
 */
#include "ViewerRules.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace viewer {

namespace {

std::uint32_t Word(const unsigned char* p)
{
    // Built byte by byte, low byte first, so p needs no alignment: 28 00 00 00 (hex) gives 40.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t Half(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void PutWord(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void PutHalf(unsigned char* p, std::uint16_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Where the file name starts: after the last "\" or "/" that is not the trail byte of a
// double-byte character.
int NameStart(const CString& path)
{
    int start = 0;
    const char* s = path.GetString();
    for (int i = 0; i < path.GetLength(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (IsSjisLeadByte(c) && i + 1 < path.GetLength()) {
            ++i;
            continue;
        }
        // A drive's colon ends the folder part too: in "C:a.bmp" the name starts at 2.
        if (c == '\\' || c == '/' || c == ':')
            start = i + 1;
    }
    return start;
}

bool EndsWithNoCase(const CString& name, const char* tail)
{
    int n = static_cast<int>(std::strlen(tail));
    return name.GetLength() >= n && name.Right(n).CompareNoCase(tail) == 0;
}

}  // namespace

Rect Normalized(Rect r)
{
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}

Rect Offset(Rect r, int dx, int dy) { return Rect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy); }

bool Contains(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

int CentredOffset(int clientSide, int pictureSide)
{
    // Client 801 and picture 500 give 301 / 2 = 150. A picture larger than the client gives a
    // negative half, which becomes 0.
    int offset = (clientSide - pictureSide) / 2;
    return offset > 0 ? offset : 0;
}

Rect KeepFaceInBounds(Rect face, const Rect& bounds)
{
    // A side exactly on its bound stays: with bounds from 0, left -5 becomes 1 but left 0 remains
    // 0.
    if (face.left < bounds.left)
        face.left = bounds.left + 1;
    if (face.top < bounds.top)
        face.top = bounds.top + 1;
    if (face.right > bounds.right)
        face.right = bounds.right - 1;
    if (face.bottom > bounds.bottom)
        face.bottom = bounds.bottom - 1;
    return face;
}

Rect KeepOnePixelInside(Rect r, const Rect& area)
{
    r = Normalized(r);
    int loX = area.left + 1, hiX = area.right - 1, loY = area.top + 1, hiY = area.bottom - 1;
    // Clamp needs lo <= hi. An area narrower than two pixels has no inner pixel, so both limits
    // fall on left + 1.
    if (hiX < loX)
        hiX = loX;
    if (hiY < loY)
        hiY = loY;
    return Rect(Clamp(r.left, loX, hiX), Clamp(r.top, loY, hiY), Clamp(r.right, loX, hiX), Clamp(r.bottom, loY, hiY));
}

SizeLimits FrameSizeLimits(const Rect& window, int pictureHeight, int minFrameWidth, int barHeights)
{
    SizeLimits s;
    int maxWidth = std::abs(2 * window.left) + std::abs(window.right);
    // The minimum wins for a narrow picture; otherwise the largest tracking width would lie below
    // the smallest.
    if (maxWidth < minFrameWidth)
        maxWidth = minFrameWidth;
    int maxHeight = std::abs(2 * window.top) + std::abs(window.bottom);
    s.maxSizeX = s.maxTrackX = maxWidth;
    s.minTrackX = minFrameWidth;
    // The tracking range spans exactly the picture's height. With top -42, bottom 304, picture 300
    // and bars 50, maxHeight is 84 + 304 = 388, the minimum 138 and the maximum 438.
    s.minTrackY = maxHeight - pictureHeight + barHeights;
    s.maxTrackY = maxHeight + barHeights;
    s.maxSizeY = s.maxTrackY;
    return s;
}

CString ExtensionOf(const CString& path)
{
    // The search starts at the file name, so a dot in a folder does not count; the last dot wins,
    // and "x.tar.gz" gives ".gz".
    int start = NameStart(path);
    int dot = -1;
    const char* s = path.GetString();
    for (int i = start; i < path.GetLength(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (IsSjisLeadByte(c) && i + 1 < path.GetLength()) {
            ++i;
            continue;
        }
        if (c == '.')
            dot = i;
    }
    return dot < 0 ? CString() : path.Mid(dot);
}

CString FileTitleOf(const CString& path)
{
    CString name = path.Mid(NameStart(path));
    CString ext = ExtensionOf(name);
    return name.Left(name.GetLength() - ext.GetLength());
}

CString SaveAsPath(const CString& chosen, int filterIndex)
{
    // An extension is added, not replaced: "photo.jpg" with filter 1 becomes "photo.jpg.bmp".
    CString ext = ExtensionOf(chosen);
    switch (filterIndex) {
    case 1: return ext == ".bmp" ? chosen : chosen + ".bmp";
    case 2: return ext == ".jpg" ? chosen : chosen + ".jpg";
    case 3: return ext == ".bmp" ? chosen : chosen + ".jpg";
    default: return chosen;
    }
}

CString TempPictureName(const CString& folder, const LocalTime& t, const CString& extension)
{
    CString name;
    // Zero padding keeps the fields at fixed places. Two calls with the same folder, extension and
    // millisecond give the same name.
    name.Format("vemo%04d%02d%02d%02d%02d%02d%03d%s", t.year, t.month, t.day, t.hour, t.minute, t.second,
                t.milliseconds, extension.GetString());
    return folder + name;
}

bool IsShellLinkName(const CString& name) { return EndsWithNoCase(name, ".lnk"); }

bool IsDroppablePictureName(const CString& name)
{
    return EndsWithNoCase(name, ".bmp") || EndsWithNoCase(name, ".jpg") || EndsWithNoCase(name, ".upf");
}

CString ViewerTitle(const CString& appTitle, const CString& docTitle, int width, int height, int year, int month,
                    int day)
{
    CString size;
    if (year != 0)
        size.Format(" (%dx%d) %04d年%d月%d日撮影", width, height, year, month, day);
    else
        size.Format(" (%dx%d)", width, height);
    return appTitle + " " + docTitle + size;
}

bool ReadBmpFileImage(const unsigned char* data, std::size_t size, BmpImage* out)
{
    constexpr std::size_t kFileHeader = 14;
    // Both headers, 54 bytes at least, must be there before a field is read. On each false return
    // *out is left untouched.
    if (!data || size < kFileHeader + 40 || data[0] != 'B' || data[1] != 'M')
        return false;
    const unsigned char* h = data + kFileHeader;
    std::uint32_t headerSize = Word(h);
    if (headerSize < 40 || headerSize > 124 || kFileHeader + headerSize > size)
        return false;
    std::int32_t width = static_cast<std::int32_t>(Word(h + 4));
    std::int32_t height = static_cast<std::int32_t>(Word(h + 8));
    std::uint16_t planes = Half(h + 12), bits = Half(h + 14);
    std::uint32_t compression = Word(h + 16);
    // A negative height means rows stored top-down. It is widened before the sign changes, as the
    // lowest 32-bit value has no positive counterpart.
    std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
    if (planes != 1 || width < 1 || width > 16384 || rows < 1 || rows > 16384)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    // Run-length rows are refused, because the size check below counts on rows of equal length.
    if (compression != 0 && !(compression == 3 && (bits == 16 || bits == 32)))
        return false;
    std::uint64_t bitsOffset = Word(data + 10);
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words,
    // 16 bytes.
    std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bits + 31) / 32) * 4;
    // The offset is compared with size first, since size - bitsOffset is unsigned and would wrap.
    if (bitsOffset < kFileHeader + headerSize || bitsOffset > size ||
        stride * static_cast<std::uint64_t>(rows) > size - bitsOffset)
        return false;
    out->headerOffset = kFileHeader;
    out->bitsOffset = static_cast<std::size_t>(bitsOffset);
    out->width = width;
    out->height = height;
    out->bitCount = bits;
    return true;
}

std::vector<unsigned char> PackDib(const DibFacts& f, const unsigned char* rows)
{
    std::size_t rowCount = static_cast<std::size_t>(f.height < 0 ? -f.height : f.height);
    std::size_t image = f.stride * rowCount;
    // Masks take the colour table's place. With 256 colours the rows start at 40 + 1024 = 1064;
    // without colours or masks, at 40.
    std::size_t table = f.compression == 3 ? 3 * 4 : f.colours.size() * 4;
    std::vector<unsigned char> block(40 + table + image, 0);
    unsigned char* h = block.data();
    PutWord(h, 40);
    PutWord(h + 4, static_cast<std::uint32_t>(f.width));
    PutWord(h + 8, static_cast<std::uint32_t>(f.height));
    PutHalf(h + 12, 1);
    PutHalf(h + 14, static_cast<std::uint16_t>(f.bitCount));
    PutWord(h + 16, f.compression);
    PutWord(h + 20, static_cast<std::uint32_t>(image));
    PutWord(h + 24, f.xPelsPerMeter);
    PutWord(h + 28, f.yPelsPerMeter);
    PutWord(h + 32, f.compression == 3 ? 0 : static_cast<std::uint32_t>(f.colours.size()));
    PutWord(h + 36, 0);
    unsigned char* p = h + 40;
    if (f.compression == 3) {
        for (std::uint32_t m : f.masks) {
            PutWord(p, m);
            p += 4;
        }
    } else {
        for (std::uint32_t c : f.colours) {
            PutWord(p, c);
            p += 4;
        }
    }
    // Without rows the block keeps its full size and the image part its zeros; otherwise rows must
    // hold stride * |height| bytes.
    if (rows && image)
        std::memcpy(p, rows, image);
    return block;
}

}  // namespace viewer
