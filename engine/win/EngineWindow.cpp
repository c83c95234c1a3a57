/*
 * Runs the engine as a single-instance Windows program, from start-up to exit code. Static
 * initialisation installs the platform and fills a dispatch table, so the table is complete before
 * EngineMain creates the window. EngineMain then registers the class, creates the window, runs the
 * start-up steps and stays in the message loop. Each message reaches EngineWndProc, which looks it
 * up in the table and runs its handler. WM_DESTROY posts the quit message that ends the loop, and
 * the password library is released after that.
 */
#include "EngineWindow.h"

#include <cstring>

#include "EngineGlobals.h"
#include "EngineStartup.h"
#include "PEWinPlatform.h"
#include "PasswordLibrary.h"

namespace {

int OnEngineDestroy(uint32_t, uint32_t, int32_t)
{
    PostQuitMessage(0);
    return 0;
}

const int DispatchRows = 11;
EngineDispatchRow g_dispatch[DispatchRows];

// Static initialisation: the engine messages are registered and the platform installed
// before the main function runs.
bool BuildProcessState()
{
    InstallPlatform(&WinPlatform());
    const PEEngineMessages& m = WinPlatform().Messages();
    // The engine message numbers are known only once the platform has registered them, so the rows
    // are built at run time and then copied into the shared table.
    const EngineDispatchRow rows[DispatchRows] = {
        {"PostQuitMessage", WM_DESTROY, OnEngineDestroy, false},
        {"OnPimdeConnect", m.initiate, OnPimdeConnect, false},
        {"OnPimdeRequest", m.request, OnPimdeRequest, false},
        {"OnPimdeAck", m.ack, OnPimdeAck, false},
        {"OnPimdeNak", m.nak, OnPimdeNak, false},
        {"OnPimdeTerminate", m.terminate, OnPimdeTerminate, false},
        {"OnCmaNotify", m.cmaNotify, OnCmaNotify, false},
        {"OnPimdeRawrequest", m.rawRequest, OnPimdeRawrequest, false},
        {"OnPimdeInfo", m.info, OnPimdeInfo, false},
        {"OnEngineTimer", WM_TIMER, OnEngineTimer, false},
        {"OnEngineClose", WM_CLOSE, OnEngineClose, true},
    };
    for (int i = 0; i < DispatchRows; ++i)
        g_dispatch[i] = rows[i];
    return true;
}

const bool g_processStateBuilt = BuildProcessState();

} // namespace

EngineDispatchRow* EngineDispatchTable(int* count)
{
    if (count)
        *count = DispatchRows;
    return g_dispatch;
}

LRESULT CALLBACK EngineWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    for (const EngineDispatchRow& row : g_dispatch) {
        // A row whose handler is null is passed over, so its message goes on to later rows and at
        // last to DefWindowProcA.
        if (row.handler && row.message == message) {
            const int result = RunEngineHandler(row.handler, message, static_cast<uint32_t>(wParam),
                                                static_cast<int32_t>(lParam));
            // Answering here keeps the message from DefWindowProcA; for WM_CLOSE that means
            // Windows does not destroy the window by itself, and the decision stays with the
            // handler.
            return row.answerZero ? 0 : result;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

BOOL RegisterEngineClass(HINSTANCE instance)
{
    WNDCLASSA wc;
    std::memset(&wc, 0, sizeof wc);
    wc.style = 0;
    wc.lpfnWndProc = EngineWndProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(ENGINE_ICON_ID));
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    // Windows takes a system colour as a class brush only with 1 added to its index.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = ENGINE_CLASS_NAME;
    return RegisterClassA(&wc) != 0;
}

void StartEngineTimer()
{
    // With no callback given, the timer arrives as WM_TIMER in EngineWndProc, about once every
    // 1000 milliseconds.
    SetTimer(reinterpret_cast<HWND>(static_cast<uintptr_t>(EngineWindow)), ENGINE_TIMER_ID,
             ENGINE_TIMER_PERIOD, nullptr);
}

int InitInstance(HINSTANCE instance, const char* commandLine)
{
    HWND window = CreateWindowExA(0, ENGINE_CLASS_NAME, ENGINE_WINDOW_TITLE, ENGINE_WINDOW_STYLE,
                                  10, 10, 100, 75, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 0;
    // This must be set before StartEngineTimer, which attaches the timer to the window held here.
    EngineWindow = static_cast<PEWindow>(reinterpret_cast<uintptr_t>(window));
    UpdateWindow(window);
    LogBanner();
    InitiatePassword("vemopwd.dll");
    LoadMachineID();
    LoadMedia();
    RegisterPeers();
    LoadServerNames();
    StartEngineTimer();
    ApplyCommandLine(commandLine);
    return 1;
}

void ExitInstance()
{
    TerminatePassword();
}

int EngineMain(HINSTANCE instance, const char* commandLine)
{
    (void)g_processStateBuilt;
    // A second start finds the first one's window and leaves with 0 before it registers or creates
    // anything.
    if (FindWindowA(ENGINE_CLASS_NAME, ENGINE_WINDOW_TITLE))
        return 0;
    if (!RegisterEngineClass(instance))
        return 0;
    if (!InitInstance(instance, commandLine))
        return 0;
    const int exitCode = RunMessageLoop(nullptr);
    ExitInstance();
    return exitCode;
}

int RunMessageLoop(HWND filter)
{
    MSG msg;
    std::memset(&msg, 0, sizeof msg);
    // GetMessageA answers -1 on error: the loop ends there instead of spinning on it.
    BOOL got;
    while ((got = GetMessageA(&msg, filter, 0, 0)) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // GetMessageA answers 0 only for WM_QUIT, whose wParam is the value given to PostQuitMessage.
    return got == 0 ? static_cast<int>(msg.wParam) : 0;
}
