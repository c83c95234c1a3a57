// The engine program: its single instance, its hidden window and the window procedure.
#pragma once

#include <windows.h>

#include <cstdint>

#include "EngineHandlers.h"

#define ENGINE_CLASS_NAME "TOVEngineWClass"
#define ENGINE_WINDOW_TITLE "TOVEngine"
enum {
    ENGINE_ICON_ID = 101,
    ENGINE_WINDOW_STYLE = 0x20CF0000,   // minimized overlapped window, not visible
    ENGINE_TIMER_ID = 1,
    ENGINE_TIMER_PERIOD = 1000
};

// The whole program: single-instance check, class, window and start-up, the message loop,
// the release of the password library. Returns the exit code.
int EngineMain(HINSTANCE instance, const char* commandLine);

BOOL RegisterEngineClass(HINSTANCE instance);
// Creates the engine window and runs the start-up steps: 1 on success, 0 when the window
// cannot be created.
int InitInstance(HINSTANCE instance, const char* commandLine);
void ExitInstance();
// The message loop of the calling thread, over the messages of filter (null: all of them):
// the wParam of WM_QUIT, or 0 when getting a message fails.
int RunMessageLoop(HWND filter);
LRESULT CALLBACK EngineWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void StartEngineTimer();

// One row of the window procedure's dispatch: the rows are tested in order, the first whose
// message number matches wins; a message no row names goes to DefWindowProcA.
struct EngineDispatchRow {
    const char* handlerName;
    uint32_t message;
    PEMessageHandler handler;
    bool answerZero;          // the window procedure answers 0 whatever the handler returns
};

// The dispatch table in its order (WM_DESTROY, the eight handled engine messages, WM_TIMER,
// WM_CLOSE). Rows are filled when the engine messages are registered, before the main
// function runs.
EngineDispatchRow* EngineDispatchTable(int* count);
