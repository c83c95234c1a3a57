// An application's NAK of the packet delivered to it last. The handle value it carries is
// not acted on: the delivery's mapping is closed once, when its queue entry completes.
#include "EngineHandlers.h"
#include "PEAppRep.h"
#include "PETrace.h"

int OnPimdeNak(uint32_t, uint32_t wParam, int32_t)
{
    PETraceLine(PETraceChannel2, "[OnPimdeNak](wWnd = %x)", wParam);
    PEApp app(MakeIDa(PENumber(wParam), 0), 0);
    return app.NotifyAck(2).Get() == 0 ? 0 : -1;
}
