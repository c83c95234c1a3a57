// The picture hosts' main program (see PictureHost.h).
#include "PictureHost.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ClassLib.h"

namespace {

// Keeps a map of scenes, filled by static initialisers before main runs; main then either prints
// the map or runs one scene by name. The scene function builds its windows and answers a screen
// rectangle. Main handles messages for another 400 ms so that painting settles, then copies that
// rectangle from the screen itself, so a window lying over it is in the picture too. The exit code
// is 1 when the scene or the file failed and 2 for wrong arguments or an unknown name.
struct Scene {
    std::string caption;
    PictureSceneFn fn;
};

// The map is built at its first use, so scenes of other source files can register whatever order
// the static initialisers run in.
std::map<std::string, Scene>& Scenes()
{
    static std::map<std::string, Scene> scenes;
    return scenes;
}

// The host's application object: its profile is a temporary INI file, so that nothing a
// scene sets reaches the machine's settings.
class CPictureHostApp : public CWinApp {
public:
    CPictureHostApp() : CWinApp("PictureHost")
    {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        // The process id in the name keeps hosts running at the same time from sharing one INI
        // file.
        std::snprintf(m_path, sizeof m_path, "%spicture_host_%lu.ini", temp, GetCurrentProcessId());
        DeleteFileA(m_path);
        m_pszProfileName = m_path;
    }
    ~CPictureHostApp() override { DeleteFileA(m_path); }

private:
    char m_path[MAX_PATH];
};

CPictureHostApp theHost;

class CPictureFrameWnd : public CWnd {
protected:
    // The last call a window gets: the object frees itself here, so a frame must come from new.
    void PostNcDestroy() override { delete this; }
};

// The screen's pixels of the rectangle as a 24-bit bottom-up BMP file.
bool WriteScreenBmp(const CRect& r, const char* path)
{
    int w = r.Width(), h = r.Height();
    if (w <= 0 || h <= 0)
        return false;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A positive height makes the rows run bottom-up, as the file stores them, so the bits are
    // written unchanged.
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BOOL copied = BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    // GDI may still hold the copy in its batch; it must be done before fwrite reads the bits
    // directly.
    GdiFlush();
    bool ok = false;
    // Rows are padded to a multiple of 4 bytes: a width of 101 needs 303 bytes and takes 304.
    DWORD row = (static_cast<DWORD>(w) * 3 + 3) & ~3u;
    DWORD size = row * static_cast<DWORD>(h);
    FILE* f = copied ? std::fopen(path, "wb") : nullptr;
    if (f) {
        BITMAPFILEHEADER fh = {};
        fh.bfType = 0x4D42;
        fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
        fh.bfSize = fh.bfOffBits + size;
        bi.bmiHeader.biSizeImage = size;
        ok = std::fwrite(&fh, sizeof fh, 1, f) == 1 && std::fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f) == 1 &&
             std::fwrite(bits, 1, size, f) == size;
        // fclose stands first so that the file is closed after a failed write too; its own failure
        // also counts.
        ok = std::fclose(f) == 0 && ok;
    }
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return ok;
}

}  // namespace

bool PictureRegisterScene(const char* name, const char* caption, PictureSceneFn fn)
{
    // A name registered again replaces the scene it had.
    Scenes()[name] = Scene{caption, fn};
    return true;
}

CWnd* PictureFrame(const char* title, int width, int height)
{
    auto* w = new CPictureFrameWnd;
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)),
                                     reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    if (!w->CreateEx(0, cls, title, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, 20, 20, width,
                     height, nullptr, nullptr)) {
        delete w;
        return nullptr;
    }
    w->ShowWindow(SW_SHOW);
    w->UpdateWindow();
    return w;
}

CRect PictureRectOf(CWnd* pWnd)
{
    CRect r;
    if (pWnd && pWnd->GetSafeHwnd())
        pWnd->GetWindowRect(&r);
    return r;
}

void PicturePump(DWORD ms)
{
    // The end may wrap past zero; the signed difference in the loop still compares rightly then.
    DWORD until = GetTickCount() + ms;
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (static_cast<LONG>(GetTickCount() - until) >= 0)
            break;
        // Sleeps until input comes, but at most 10 ms, so the end is noticed without messages too.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void PictureMoveMouse(POINT screen)
{
    SetCursorPos(screen.x, screen.y);
    PicturePump(50);
}

int main(int argc, char** argv)
{
    AfxWinInit(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_SHOW);
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const auto& kv : Scenes())
            std::printf("%s\t%s\n", kv.first.c_str(), kv.second.caption.c_str());
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s --list | SCENE OUT.bmp\n", argv[0]);
        return 2;
    }
    auto it = Scenes().find(argv[1]);
    if (it == Scenes().end()) {
        std::fprintf(stderr, "no scene %s\n", argv[1]);
        return 2;
    }
    // The mouse out of the way unless the scene puts it somewhere.
    SetCursorPos(1000, 740);
    CRect area = it->second.fn();
    if (area.IsRectEmpty()) {
        std::fprintf(stderr, "scene %s made nothing to take\n", argv[1]);
        return 1;
    }
    PicturePump(400);
    if (!WriteScreenBmp(area, argv[2])) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

#include "PictureCanvas.h"

// The canvas's message map is defined here once, so that several scene files can include its
// header.
BEGIN_MESSAGE_MAP(CPictureCanvas, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()
