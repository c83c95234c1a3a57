// The viewer's rules that need no window: where the picture lies in the view, how selections
// are kept inside the picture, the size limits of the frame, the names the viewer makes and
// accepts, its window title, and the two picture blocks it reads and writes (a BMP file image
// in memory, the CF_DIB block). Free of the platform's headers, so the rules are tested
// natively under the sanitizers and the block reader is fuzzed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CString.h"

namespace viewer {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    Rect() = default;
    Rect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const Rect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

Rect Normalized(Rect r);
Rect Offset(Rect r, int dx, int dy);
bool Contains(const Rect& r, int x, int y);   // left/top inside, right/bottom outside

// Where the picture's side starts in the view: centred while the view is the larger.
int CentredOffset(int clientSide, int pictureSide);

// A face rectangle kept in its bounds: every side outside the bounds moves to one pixel
// inside them.
Rect KeepFaceInBounds(Rect face, const Rect& bounds);
// A rectangle (normalised) kept at least one pixel inside the area on every side.
Rect KeepOnePixelInside(Rect r, const Rect& area);

// The frame's size limits for a picture of pictureHeight whose client rectangle
// (0, 0, w, h) grows to `window` (l, t, r, b) as the frame's window rectangle:
// maximum width |2l| + |r| (at least minFrameWidth), maximum height |2t| + |b|;
// the bars' heights add to both tracking heights.
struct SizeLimits {
    int maxSizeX, maxSizeY;     // maximised
    int maxTrackX, maxTrackY;
    int minTrackX, minTrackY;
};
SizeLimits FrameSizeLimits(const Rect& window, int pictureHeight, int minFrameWidth, int barHeights);

// Save As: the path the chosen name and filter (1 DIB, 2 JPEG, 3 UPF) are written to. The
// extensions are compared as they are written: 1 appends ".bmp" unless the name ends in
// ".bmp", 2 appends ".jpg" unless it ends in ".jpg", 3 appends ".jpg" unless it ends in
// ".bmp"; any other filter keeps the name.
CString SaveAsPath(const CString& chosen, int filterIndex);
// The file name of a path without its folder and extension (double-byte text kept whole).
CString FileTitleOf(const CString& path);
// The extension of a path's file name with its dot ("" for none).
CString ExtensionOf(const CString& path);

// The name of a temporary picture: folder (with its trailing "\") + "vemo" and the local
// time to the millisecond + the extension.
struct LocalTime {
    int year, month, day, hour, minute, second, milliseconds;
};
CString TempPictureName(const CString& folder, const LocalTime& time, const CString& extension);

// Names a drop may bring: a shell link (".lnk") and the pictures the viewer takes
// (".bmp", ".jpg", ".upf"), in any case.
bool IsShellLinkName(const CString& name);
bool IsDroppablePictureName(const CString& name);

// The window title: the application's title, the document's title and the size, with the
// shooting date when there is one (year 0: none).
CString ViewerTitle(const CString& appTitle, const CString& docTitle, int width, int height, int year, int month,
                    int day);

// A BMP file image in memory (file header, BITMAPINFOHEADER at byte 14, rows at the file
// header's bit offset): false unless the header is a plain one of 40 to 124 bytes, the
// sides are 1 to 16384, the depth is 1, 4, 8, 16, 24 or 32 bits and every row lies in the
// block. headerOffset is 14; bitsOffset the rows' start.
struct BmpImage {
    std::size_t headerOffset = 0;
    std::size_t bitsOffset = 0;
    int width = 0, height = 0, bitCount = 0;
};
bool ReadBmpFileImage(const unsigned char* data, std::size_t size, BmpImage* out);

// The CF_DIB block of a bitmap: its 40-byte header (colours used and image size filled in),
// its colour table (or the three masks of bit-field rows), then the rows. stride is the
// bytes of one row; rows are |height|.
struct DibFacts {
    int width = 0, height = 0, bitCount = 0;
    std::uint32_t compression = 0;          // 0 plain rows, 3 bit fields
    std::uint32_t xPelsPerMeter = 0, yPelsPerMeter = 0;
    std::vector<std::uint32_t> colours;     // RGBQUAD values, for 8 bits or fewer
    std::uint32_t masks[3] = {0, 0, 0};     // bit fields
    std::size_t stride = 0;
};
std::vector<unsigned char> PackDib(const DibFacts& facts, const unsigned char* rows);

}  // namespace viewer
