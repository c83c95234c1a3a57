// Bitmaps that follow the system colours (see SysColorBitmap.h).
#include "SysColorBitmap.h"

#include <vector>

namespace {

// The 32-bit pixel form of a colour in a DIB (blue in the low byte).
DWORD Dib(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

}  // namespace

// Reads the pixels out as 32-bit values, swaps exact colour matches and writes them all back. A
// near match such as 0xC1C1C1 stays as it is. The result is also false when not every line could
// be written. The bitmap must not be selected into a DC during the call.
bool RemapSysColorBitmap(HBITMAP bitmap, SysColorRemap remap, bool blackRing)
{
    BITMAP bm;
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return false;
    const int w = bm.bmWidth, h = bm.bmHeight;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height asks for top-down rows, so y == 0 is the top line, and 32-bit rows need no
    // padding, so pixel (x, y) sits at y * w + x.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    std::vector<DWORD> px(static_cast<size_t>(w) * static_cast<size_t>(h));
    HDC screen = GetDC(nullptr);
    bool ok = GetDIBits(screen, bitmap, 0, static_cast<UINT>(h), px.data(), &bi, DIB_RGB_COLORS) == h;
    if (ok) {
        const DWORD shadow = Dib(GetSysColor(COLOR_BTNSHADOW)), face = Dib(GetSysColor(COLOR_BTNFACE));
        const DWORD light = Dib(GetSysColor(COLOR_BTNHIGHLIGHT)), text = Dib(GetSysColor(COLOR_BTNTEXT));
        const DWORD frame = Dib(GetSysColor(COLOR_WINDOWFRAME));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                DWORD& p = px[static_cast<size_t>(y) * w + x];
                DWORD c = p & 0xFFFFFF;
                // One pass over the old value: a face colour that happens to equal 0x808080 is not
                // changed again.
                if (c == 0xC0C0C0) {
                    p = face;
                } else if (remap == RemapButton) {
                    bool ring = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                    if (c == 0x808080)
                        p = shadow;
                    else if (c == 0xFFFFFF)
                        p = light;
                    else if (c == 0x000000)
                        p = (ring && blackRing) ? frame : text;
                }
            }
        }
        ok = SetDIBits(screen, bitmap, 0, static_cast<UINT>(h), px.data(), &bi, DIB_RGB_COLORS) == h;
    }
    ReleaseDC(nullptr, screen);
    return ok;
}

HBITMAP CopySysColorBitmap(HBITMAP source, SysColorRemap remap, bool blackRing)
{
    BITMAP bm;
    if (!source || !GetObjectA(source, sizeof bm, &bm))
        return nullptr;
    HDC screen = GetDC(nullptr);
    // Made from the screen DC; a fresh memory DC would give a monochrome bitmap.
    HBITMAP copy = CreateCompatibleBitmap(screen, bm.bmWidth, bm.bmHeight);
    HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    if (copy) {
        HGDIOBJ oldFrom = SelectObject(from, source);
        HGDIOBJ oldTo = SelectObject(to, copy);
        BitBlt(to, 0, 0, bm.bmWidth, bm.bmHeight, from, 0, 0, SRCCOPY);
        // Both bitmaps must leave their DCs before the DCs are deleted and before the remap reads
        // and writes the copy.
        SelectObject(from, oldFrom);
        SelectObject(to, oldTo);
    }
    DeleteDC(from);
    DeleteDC(to);
    if (copy && !RemapSysColorBitmap(copy, remap, blackRing)) {
        DeleteObject(copy);
        copy = nullptr;
    }
    return copy;
}
