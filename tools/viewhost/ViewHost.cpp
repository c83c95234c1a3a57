// viewhost: a host of the image viewer module. It loads viewer.dll, opens one viewer window
// for each picture of its command line (the viewer control hands each window its path) and
// drives the windows from its own loop: every message goes through the module's filter (Fm)
// first, and the module gets its idle time (Idle) whenever the queue is empty.
//
//   viewhost.exe [--close-after MS] PICTURE...
//
// It reports each window as it comes up (its title and the size of its picture area) and
// ends when the last viewer window has closed; with --close-after it closes them all itself
// (Close) that many milliseconds after the last one came up. Exit code 0, or 1 when no window
// came up or the module could not be used.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AfxOle.h"
#include "ClassLib.h"
#include "PartsDll.h"
#include "ViewerModule.h"

namespace {

typedef void(__stdcall* SetNextPathFn)(const char*);

// A CP932 text as UTF-8, for the console.
std::string Utf8(const char* text)
{
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(n > 0 ? n : 1), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], n);
    int m = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(m > 0 ? m : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, &out[0], m, nullptr, nullptr);
    out.resize(std::strlen(out.c_str()));
    return out;
}

BOOL CALLBACK CollectShown(HWND h, LPARAM list)
{
    if (IsWindowVisible(h) && !(GetWindowLongA(h, GWL_STYLE) & WS_CHILD))
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(h);
    return TRUE;
}

// The viewer windows: the shown top-level windows of this thread (the host has none).
std::vector<HWND> ViewerWindows()
{
    std::vector<HWND> shown;
    EnumThreadWindows(GetCurrentThreadId(), CollectShown, reinterpret_cast<LPARAM>(&shown));
    return shown;
}

class CViewHostApp : public CWinApp {
public:
    CViewHostApp() : CWinApp("viewhost") {}

    BOOL InitInstance() override
    {
        std::vector<std::string> pictures;
        for (int i = 1; i < __argc; ++i) {
            if (std::strcmp(__argv[i], "--close-after") == 0 && i + 1 < __argc)
                m_closeAfter = std::atoi(__argv[++i]);
            else
                pictures.push_back(__argv[i]);
        }
        if (pictures.empty()) {
            std::fprintf(stderr, "usage: viewhost.exe [--close-after MS] PICTURE...\n");
            return FALSE;
        }
        SetRegistryKey("Tolva");
        if (!AfxOleInit()) {
            std::fprintf(stderr, "viewhost: OLE cannot be initialised\n");
            return FALSE;
        }
        InitPartsDLL();
        HMODULE control = LoadLibraryA("ruxctl.dll");
        auto setNextPath = control ? reinterpret_cast<SetNextPathFn>(
                                         reinterpret_cast<void*>(GetProcAddress(control, "RuxSetNextPath")))
                                   : nullptr;
        if (!ViewerLoadFunctions(LoadLibraryA("viewer.dll"), &m_module) || !setNextPath) {
            std::fprintf(stderr, "viewhost: viewer.dll or the viewer control cannot be loaded\n");
            return FALSE;
        }
        m_module.init();
        for (const std::string& p : pictures) {
            char full[MAX_PATH];
            DWORD n = GetFullPathNameA(p.c_str(), MAX_PATH, full, nullptr);
            setNextPath(n > 0 && n < MAX_PATH ? full : p.c_str());
            m_module.open();
        }
        return TRUE;
    }

    int Run() override
    {
        std::vector<HWND> reported;
        DWORD lastShown = GetTickCount();
        bool closing = false;
        MSG msg;
        for (;;) {
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT)
                    return End(reported.empty() ? 1 : 0);
                if (!m_module.fm(&msg)) {
                    TranslateMessage(&msg);
                    DispatchMessageA(&msg);
                }
            }
            m_module.idle();
            std::vector<HWND> shown = ViewerWindows();
            for (HWND h : shown) {
                bool known = false;
                for (HWND r : reported)
                    known = known || r == h;
                if (known)
                    continue;
                reported.push_back(h);
                lastShown = GetTickCount();
                char title[512] = {0};
                GetWindowTextA(h, title, sizeof title);
                std::printf("viewhost: a viewer window came up: \"%s\"\n", Utf8(title).c_str());
                std::fflush(stdout);
            }
            if (shown.empty())
                return End(reported.empty() ? 1 : 0);
            if (!closing && m_closeAfter >= 0 && GetTickCount() - lastShown >= static_cast<DWORD>(m_closeAfter)) {
                std::printf("viewhost: closing %u viewer window(s)\n", static_cast<unsigned>(shown.size()));
                std::fflush(stdout);
                m_module.close();
                closing = true;
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
    }

private:
    int End(int code)
    {
        std::printf("viewhost: no viewer window is left\n");
        std::fflush(stdout);
        m_module.close();   // nothing open may stay behind the module
        ExitInstance();
        return code;
    }

    ViewerModuleFunctions m_module = {};
    int m_closeAfter = -1;
};

CViewHostApp theApp;

}  // namespace
