// A host that knows nothing of the module but its six functions: no class-library
// application, no OLE, no parts library set up. It loads the module and the viewer control
// by name, opens one picture and closes it, the way a host of the suite written on its own
// would. (A process of its own: nothing else may have started OLE on the thread.)
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ViewerModule.h"

#pragma GCC diagnostic ignored "-Wcast-function-type"

namespace {

// A 24-bit picture of one colour.
std::string WritePicture(const char* name, int width, int height)
{
    char folder[MAX_PATH] = {0};
    GetTempPathA(MAX_PATH, folder);
    std::string path = std::string(folder) + name;
    int stride = (width * 3 + 3) / 4 * 4;
    std::vector<unsigned char> f(54 + static_cast<size_t>(stride) * height, 0x80);
    auto put = [&f](size_t at, unsigned v, int n) {
        for (int i = 0; i < n; ++i)
            f[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    std::memset(f.data(), 0, 54);
    f[0] = 'B';
    f[1] = 'M';
    put(2, static_cast<unsigned>(f.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<unsigned>(width), 4);
    put(22, static_cast<unsigned>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (h != INVALID_HANDLE_VALUE) {
        WriteFile(h, f.data(), static_cast<DWORD>(f.size()), &written, nullptr);
        CloseHandle(h);
    }
    return written == f.size() ? path : std::string();
}

BOOL CALLBACK CollectShown(HWND h, LPARAM list)
{
    if (IsWindowVisible(h) && !(GetWindowLongA(h, GWL_STYLE) & WS_CHILD))
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(h);
    return TRUE;
}

std::vector<HWND> Shown()
{
    std::vector<HWND> shown;
    EnumThreadWindows(GetCurrentThreadId(), CollectShown, reinterpret_cast<LPARAM>(&shown));
    return shown;
}

TEST(ViewerPlainHostTest, OpensAndClosesAPictureWithoutAnyPreparation)
{
    HMODULE control = LoadLibraryA("ruxctl.dll");
    ASSERT_NE(nullptr, control);
    auto reg = reinterpret_cast<HRESULT(__stdcall*)()>(GetProcAddress(control, "DllRegisterServer"));
    auto setNextPath = reinterpret_cast<void(__stdcall*)(const char*)>(GetProcAddress(control, "RuxSetNextPath"));
    auto callLog = reinterpret_cast<int(__stdcall*)(char*, int)>(GetProcAddress(control, "RuxGetCallLog"));
    ASSERT_TRUE(reg && setNextPath && callLog);
    reg();
    ViewerModuleFunctions f;
    ASSERT_TRUE(ViewerLoadFunctions(LoadLibraryA("viewer.dll"), &f));
    std::string path = WritePicture("plainhost.bmp", 40, 30);
    ASSERT_FALSE(path.empty());

    f.init();
    setNextPath(path.c_str());
    f.open();
    bool quit = false;
    auto pump = [&](int ms) {
        DWORD end = GetTickCount() + static_cast<DWORD>(ms);
        MSG m;
        do {
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
                quit = quit || m.message == WM_QUIT;
                if (!f.fm(&m)) {
                    TranslateMessage(&m);
                    DispatchMessageA(&m);
                }
            }
            f.idle();
            Sleep(1);
        } while (static_cast<LONG>(end - GetTickCount()) > 0);
    };
    pump(200);
    std::vector<HWND> windows = Shown();
    ASSERT_EQ(1u, windows.size());
    char title[256] = {0};
    GetWindowTextA(windows[0], title, sizeof title);
    EXPECT_STREQ("画像ビューア plainhost.bmp (40x30)", title);
    char log[4096] = {0};
    callLog(log, sizeof log);
    EXPECT_STREQ("SetModuleType 25\nSetFrameWnd\nSetOption14 1\nInitControl 8452\nGetFilePath\nGetFilePath\n", log);

    f.close();
    pump(100);
    EXPECT_FALSE(IsWindow(windows[0]));
    EXPECT_FALSE(quit);
    DeleteFileA(path.c_str());
}

}  // namespace
