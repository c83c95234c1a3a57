// An application's INITIATE: registers the application and answers its status.
#include "EngineGlobals.h"
#include "EngineHandlers.h"
#include "PEAppRep.h"
#include "PETrace.h"

int OnPimdeConnect(uint32_t, uint32_t wParam, int32_t lParam)
{
    PETraceLine(PETraceChannel2, "[OnPimdeConnect](wWnd = %x)", wParam);
    if ((static_cast<uint32_t>(lParam) >> 16) != 0)
        return 0;
    PEApp app(MakeIDa(PENumber(wParam), 1), 1);
    uint32_t status = app.NotifyConnect().Get() == 0 ? 1 : 2;
    if (status == 2) {
        TraceGlobal("接続準備に失敗した。(hWnd = %x)", wParam);
        // A representative that could not get ready would hold the window's value and refuse
        // every later INITIATE from it.
        if (app.GetAppRep())
            app.Destroy();
    }
    ThePlatform().Post(wParam, ThePlatform().Messages().initiate, EngineWindow,
                       static_cast<int32_t>(status << 16));
    return 0;
}
