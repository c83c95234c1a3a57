// Looks at a running engine from outside, as an application would find it.
//
//   tovprobe find SECONDS   waits up to SECONDS for the engine window, prints what it found,
//                           whether the window answers a WM_NULL sent to it and what it
//                           answers to an INFO query of type 0
//   tovprobe close SECONDS  posts WM_CLOSE to the engine window and waits up to SECONDS for
//                           the window to go
//   tovprobe gone SECONDS   waits up to SECONDS for the engine window to go
//
// Exit codes: 0 as asked, 1 no engine window, 2 the window does not answer, 3 the window is
// still there, 4 bad arguments.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

HWND FindEngine() { return FindWindowA("TOVEngineWClass", "TOVEngine"); }

HWND WaitForEngine(int seconds)
{
    for (int waited = 0; waited <= seconds * 1000; waited += 100) {
        if (HWND window = FindEngine())
            return window;
        Sleep(100);
    }
    return nullptr;
}

bool WaitForNoEngine(int seconds)
{
    for (int waited = 0; waited <= seconds * 1000; waited += 100) {
        if (!FindEngine())
            return true;
        Sleep(100);
    }
    return false;
}

int Find(int seconds)
{
    HWND window = WaitForEngine(seconds);
    if (!window) {
        std::printf("tovprobe: no engine window (class TOVEngineWClass, title TOVEngine)\n");
        return 1;
    }
    char className[64] = "";
    char title[64] = "";
    GetClassNameA(window, className, sizeof className);
    GetWindowTextA(window, title, sizeof title);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    std::printf("tovprobe: engine window %08lX class \"%s\" title \"%s\" process %lu, "
                "style %08lX, %s, %s\n",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window)), className, title,
                static_cast<unsigned long>(process),
                static_cast<unsigned long>(GetWindowLongA(window, GWL_STYLE)),
                IsWindowVisible(window) ? "visible" : "hidden",
                IsIconic(window) ? "minimized" : "not minimized");
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result)) {
        std::printf("tovprobe: the engine window does not answer WM_NULL\n");
        return 2;
    }
    std::printf("tovprobe: the engine window answers WM_NULL\n");
    // An application's first question: the engine's INFO of type 0 (sent, lParam = type << 16).
    const UINT info = RegisterWindowMessageA("VEMOMSG_PIMDE_INFO");
    if (SendMessageTimeoutA(window, info, 0, 0, SMTO_ABORTIFHUNG, 5000, &result))
        std::printf("tovprobe: VEMOMSG_PIMDE_INFO of type 0 answers %ld\n", static_cast<long>(result));
    std::fflush(stdout);
    return 0;
}

int Close(int seconds)
{
    HWND window = FindEngine();
    if (!window) {
        std::printf("tovprobe: no engine window to close\n");
        return 1;
    }
    PostMessageA(window, WM_CLOSE, 0, 0);
    std::printf("tovprobe: WM_CLOSE posted to the engine window\n");
    if (WaitForNoEngine(seconds)) {
        std::printf("tovprobe: the engine window is gone\n");
        return 0;
    }
    std::printf("tovprobe: the engine window is still there %d s after WM_CLOSE\n", seconds);
    return 3;
}

int Gone(int seconds)
{
    if (WaitForNoEngine(seconds)) {
        std::printf("tovprobe: no engine window is left\n");
        return 0;
    }
    std::printf("tovprobe: the engine window is still there\n");
    return 3;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tovprobe find|close|gone SECONDS\n");
        return 4;
    }
    const int seconds = std::atoi(argv[2]);
    int result = 4;
    if (std::strcmp(argv[1], "find") == 0)
        result = Find(seconds);
    else if (std::strcmp(argv[1], "close") == 0)
        result = Close(seconds);
    else if (std::strcmp(argv[1], "gone") == 0)
        result = Gone(seconds);
    else
        std::fprintf(stderr, "usage: tovprobe find|close|gone SECONDS\n");
    std::fflush(stdout);
    return result;
}
