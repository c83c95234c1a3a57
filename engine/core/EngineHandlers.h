// Handlers of the engine window's messages. The window procedure calls each one as
// handler(message, wParam, lParam) and returns its result (WM_CLOSE always answers 0).
// Window-message handlers answer 0 on success and -1 on failure.
#pragma once

#include <cstdint>

typedef int (*PEMessageHandler)(uint32_t message, uint32_t wParam, int32_t lParam);

int OnPimdeConnect(uint32_t message, uint32_t wParam, int32_t lParam);     // INITIATE
int OnPimdeRequest(uint32_t message, uint32_t wParam, int32_t lParam);     // REQUEST
int OnPimdeAck(uint32_t message, uint32_t wParam, int32_t lParam);         // ACK
int OnPimdeNak(uint32_t message, uint32_t wParam, int32_t lParam);         // NAK
int OnPimdeTerminate(uint32_t message, uint32_t wParam, int32_t lParam);   // TERMINATE
int OnCmaNotify(uint32_t message, uint32_t wParam, int32_t lParam);        // CMA_NOTIFY
int OnPimdeRawrequest(uint32_t message, uint32_t wParam, int32_t lParam);  // RAWREQUEST
int OnPimdeInfo(uint32_t message, uint32_t wParam, int32_t lParam);        // INFO (sent)
int OnEngineTimer(uint32_t message, uint32_t wParam, int32_t lParam);      // WM_TIMER
int OnEngineClose(uint32_t message, uint32_t wParam, int32_t lParam);      // WM_CLOSE

// Runs one handler as the window procedure does: once it is done, and no other handler is at
// work (a sent message may be handled inside another), applications whose posts failed
// meanwhile are looked at (those that have gone are removed then, not in the middle of the
// handler's work). The handler's result.
int RunEngineHandler(PEMessageHandler handler, uint32_t message, uint32_t wParam, int32_t lParam);
