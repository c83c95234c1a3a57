// Scenes of the image viewer: a viewer window on a picture with an area selected, and the
// balloon tip of its tool bar. The scenes load viewer.dll and the viewer control as a host
// does and open the window on a picture they draw.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "AfxOle.h"
#include "ClassLib.h"
#include "PartsDll.h"
#include "PictureHost.h"
#include "ViewerModule.h"

namespace {

// Opens the viewer on a landscape drawn at run time and drives it from outside with window
// messages and mouse moves. OpenViewer() loads the modules on first use, hands the picture's path
// to the control, and only then opens the window, which it looks for among the windows of the
// calling thread. Each scene acts on the window it returns, pumps messages so that the result is
// painted, and returns the window's rectangle, or an empty one when none came up.
ViewerModuleFunctions g_viewer;
// Also marks the loading as done: once it is set, LoadViewer() returns at once and init is not
// called again.
void(__stdcall* g_setNextPath)(const char*) = nullptr;

bool LoadViewer()
{
    if (g_setNextPath)
        return true;
    AfxOleInit();
    InitPartsDLL();
    HMODULE control = LoadLibraryA("ruxctl.dll");
    if (!ViewerLoadFunctions(LoadLibraryA("viewer.dll"), &g_viewer) || !control)
        return false;
    g_setNextPath = reinterpret_cast<void(__stdcall*)(const char*)>(
        reinterpret_cast<void*>(GetProcAddress(control, "RuxSetNextPath")));
    g_viewer.init();
    // A missing export leaves the pointer null, and the false result keeps OpenViewer() from
    // calling through it.
    return g_setNextPath != nullptr;
}

// A landscape: sky, sun, two hills and a lake, written as a 24-bit BMP file.
std::string DrawPicture(int w, int h)
{
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    std::string path = std::string(dir) + "風景.bmp";
    int stride = (w * 3 + 3) & ~3;
    // The headers take 14 + 40 = 54 bytes. A picture of 420 x 260 has rows of 1260 bytes, so the
    // file has 54 + 327600 = 327654. The zero fill also serves the header fields not set below,
    // such as the compression, where 0 means none.
    std::string file(54 + static_cast<size_t>(stride) * h, '\0');
    // Writes 32 bits, low byte first, as the format wants: 327654 is 0x4FFE6 and becomes E6 FF 04
    // 00.
    auto put = [&](size_t at, unsigned v) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<char>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, static_cast<unsigned>(file.size()));
    put(10, 54);
    put(14, 40);
    put(18, static_cast<unsigned>(w));
    put(22, static_cast<unsigned>(h));
    // Planes and bits per pixel are 16-bit fields; their high bytes stay zero.
    file[26] = 1;
    file[28] = 24;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double fy = static_cast<double>(y) / h;
            int r = static_cast<int>(90 + 120 * fy), g = static_cast<int>(150 + 80 * fy), b = 235;
            double hill1 = h * (0.62 - 0.12 * std::sin(x * 3.1416 / w * 1.3));
            double hill2 = h * (0.72 - 0.08 * std::cos(x * 3.1416 / w * 2.1));
            double sx = x - w * 0.74, sy = y - h * 0.24;
            // The first match wins, so the tests go from front to back and what is left is sky.
            // With h = 260, column 0 has sky to row 161, the far hill to 166, the near hill to 218
            // and the lake below.
            if (sx * sx + sy * sy < (h * 0.1) * (h * 0.1)) {
                r = 255, g = 214, b = 64;
            } else if (y > h * 0.84) {
                r = 60, g = 120, b = 190 + static_cast<int>(30 * std::sin(x * 0.2 + y * 0.5));
            } else if (y > hill2) {
                r = 70, g = 140 - static_cast<int>(40 * (y - hill2) / h), b = 60;
            } else if (y > hill1) {
                r = 110, g = 170, b = 90;
            }
            // Rows are stored bottom first, so the top row, y = 0, goes to the end of the file.
            char* p = &file[54 + static_cast<size_t>(h - 1 - y) * stride + x * 3];
            p[0] = static_cast<char>(b);
            p[1] = static_cast<char>(g);
            p[2] = static_cast<char>(r);
        }
    }
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }
    return path;
}

// The menu tells the viewer's frame from other visible windows of the thread. The search goes on
// after a match, so the last one found stays in out, which is left untouched when there is none.
BOOL CALLBACK FindShown(HWND h, LPARAM out)
{
    if (IsWindowVisible(h) && GetMenu(h))
        *reinterpret_cast<HWND*>(out) = h;
    return TRUE;
}

// The viewer window on the picture, in front; NULL when it did not come up.
HWND OpenViewer(int w, int h)
{
    if (!LoadViewer())
        return nullptr;
    g_setNextPath(DrawPicture(w, h).c_str());
    g_viewer.open();
    // Gives the new window time to be shown, as FindShown() passes over hidden ones.
    PicturePump(300);
    HWND frame = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindShown, reinterpret_cast<LPARAM>(&frame));
    if (frame) {
        SetWindowPos(frame, HWND_TOP, 20, 20, 0, 0, SWP_NOSIZE);
        SetForegroundWindow(frame);
        PicturePump(200);
    }
    return frame;
}

CRect WindowRectOf(HWND h)
{
    RECT r = {0, 0, 0, 0};
    if (h)
        GetWindowRect(h, &r);
    return CRect(r);
}

// The view's client point of a picture point (the picture is centred in a larger view).
LPARAM ViewPoint(HWND view, int w, int h, int x, int y)
{
    RECT c;
    GetClientRect(view, &c);
    // A view 500 wide puts a picture of 420 at 40, so x = 80 becomes 120. In a view smaller than
    // the picture the offset would be negative and counts as 0.
    int ox = (c.right - w) / 2, oy = (c.bottom - h) / 2;
    return MAKELPARAM(x + (ox > 0 ? ox : 0), y + (oy > 0 ? oy : 0));
}

}  // namespace

PICTURE_SCENE(viewer_area_selection, "Viewer window: a picture with an area dragged out in the drag mode, drawn as a dotted frame; the status pane explains the mode")
{
    const int w = 420, h = 260;
    HWND frame = OpenViewer(w, h);
    if (!frame)
        return CRect();
    // Sent, not posted, so the command is handled before the mouse messages below are even queued.
    SendMessageA(frame, WM_COMMAND, 32776, 0);
    HWND view = GetDlgItem(frame, 0xE900);
    // Posted, so the whole drag is queued in order before the pump handles it. It spans (80, 60)
    // to (290, 200) in the picture, an area of 210 x 140.
    PostMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, ViewPoint(view, w, h, 80, 60));
    PostMessageA(view, WM_MOUSEMOVE, MK_LBUTTON, ViewPoint(view, w, h, 180, 120));
    PostMessageA(view, WM_MOUSEMOVE, MK_LBUTTON, ViewPoint(view, w, h, 290, 200));
    PostMessageA(view, WM_LBUTTONUP, 0, ViewPoint(view, w, h, 290, 200));
    PicturePump(400);
    InvalidateRect(frame, nullptr, TRUE);
    PicturePump(300);
    return WindowRectOf(frame);
}

PICTURE_SCENE(viewer_balloon, "Viewer window: the balloon tip of the tool bar's whole-picture button under the mouse")
{
    HWND frame = OpenViewer(420, 260);
    if (!frame)
        return CRect();
    HWND bar = FindWindowExA(frame, nullptr, "ToolbarWindow32", nullptr);
    RECT button;
    // The message takes a position counted from 0, separators included, and not a command id, so a
    // change in the bar's order would move the mouse to another button.
    SendMessageA(bar, TB_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&button));   // 32778, the whole picture
    POINT at = {(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    ClientToScreen(bar, &at);
    PictureMoveMouse(at);
    // One pixel further is still inside the button and makes a second, distinct mouse move over
    // it.
    at.x += 1;
    PictureMoveMouse(at);
    PicturePump(600);
    return WindowRectOf(frame);
}
