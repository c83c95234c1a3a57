// An application's INITIATE: registers the application and answers its status.
#include "EngineGlobals.h"
#include "EngineHandlers.h"
#include "PEAppEntry.h"
#include "PEAppRep.h"
#include "PETrace.h"

namespace {

void Answer(uint32_t window, uint32_t status)
{
    PostToApplication(window, ThePlatform().Messages().initiate, static_cast<int32_t>(status << 16));
}

}  // namespace

int OnPimdeConnect(uint32_t, uint32_t wParam, int32_t lParam)
{
    PETraceLine(PETraceChannel2, "[OnPimdeConnect](wWnd = %x)", wParam);
    if ((static_cast<uint32_t>(lParam) >> 16) != 0)
        return 0;
    // The engine is closing: the application is told its connection failed, so that it waits
    // for this engine to end and starts a new one, instead of being dropped at the end of the
    // countdown.
    if (ShutdownCountdown >= 0) {
        TraceGlobal("エンジン終了中なので接続を受け付けない。(hWnd = %x)", wParam);
        Answer(wParam, 2);
        return 0;
    }
    // A representative still holding this window for an application that has gone (the
    // window was destroyed, or its handle now belongs to another process) makes way, without
    // closing the engine for the one that is connecting.
    CheckApplication(MakeIDa(PENumber(wParam), 0), true);
    PEApp app(MakeIDa(PENumber(wParam), 1), 1);
    uint32_t status = app.NotifyConnect().Get() == 0 ? 1 : 2;
    if (status == 2) {
        TraceGlobal("接続準備に失敗した。(hWnd = %x)", wParam);
        // A representative that could not get ready would hold the window's value and refuse
        // every later INITIATE from it.
        if (app.GetAppRep())
            app.Destroy();
    }
    Answer(wParam, status);
    return 0;
}
