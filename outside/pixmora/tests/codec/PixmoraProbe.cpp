// pixmora_probe.exe: the image library driven from the command line, so that a script can
// hold its reading and writing of files up against another program's.
//   pixmora_probe topnm IN OUT.ppm             load IN, write its pixels as a binary PPM
//   pixmora_probe save IN OUT [L T R B]        load IN, save the rectangle (default: all)
// Exit status 0 on success, 1 when the library fails, 2 for wrong arguments.
#include "CPixmora.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int ToPnm(CPixmora& pic, const char* out)
{
    CRect r;
    pic.GetSize(r, 1);
    const int w = r.Width(), h = r.Height();
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = w;
    info.biHeight = -h;   // rows top-down, as the PPM has them
    info.biPlanes = 1;
    info.biBitCount = 24;
    const int stride = (w * 3 + 3) & ~3;
    std::vector<unsigned char> rows(static_cast<size_t>(stride) * h);
    HDC screen = GetDC(nullptr);
    int got = GetDIBits(screen, pic.m_hBitmap, 0, h, rows.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (got != h)
        return 1;
    FILE* f = std::fopen(out, "wb");
    if (!f)
        return 1;
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &rows[static_cast<size_t>(y) * stride + x * 3];
            const unsigned char rgb[3] = {p[2], p[1], p[0]};
            std::fwrite(rgb, 1, 3, f);
        }
    return std::fclose(f) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    CPixmora pic;
    if (!pic.Load(argv[2])) {
        std::fprintf(stderr, "pixmora_probe: cannot load %s\n", argv[2]);
        return 1;
    }
    std::string command = argv[1];
    if (command == "topnm")
        return ToPnm(pic, argv[3]);
    if (command == "save") {
        CRect rect;
        if (argc == 8)
            rect.SetRect(std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7]));
        else if (argc != 4)
            return 2;
        if (!pic.Save(argv[3], rect, 0)) {
            std::fprintf(stderr, "pixmora_probe: cannot save %s\n", argv[3]);
            return 1;
        }
        return 0;
    }
    return 2;
}
