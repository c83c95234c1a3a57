// An application's TERMINATE: the application leaves.
#include "EngineHandlers.h"
#include "PEAppRep.h"
#include "PETrace.h"

int OnPimdeTerminate(uint32_t, uint32_t wParam, int32_t lParam)
{
    PETraceLine(PETraceChannel2, "[OnPimdeTerminate](wWnd = %x)", wParam);
    // The high half of lParam selects the case: 0x10000 gives 1 and, like 0, runs the departure; 2
    // is traced and answered with -1. The low half is ignored.
    const uint32_t kind = static_cast<uint32_t>(lParam) >> 16;
    if (kind == 0 || kind == 1) {
        PEApp app(MakeIDa(PENumber(wParam), 0), 0);
        return app.NotifyTerminate().Get() == 0 ? 0 : -1;
    }
    if (kind == 2) {
        TraceGlobal("Terminate に失敗。");
        return -1;
    }
    TraceGlobal("変な Terminate メッセージが来た。");
    return -1;
}
