// An application's ACK of the packet delivered to it last.
#include "EngineHandlers.h"
#include "PEAppRep.h"
#include "PETrace.h"

int OnPimdeAck(uint32_t, uint32_t wParam, int32_t)
{
    PETraceLine(PETraceChannel2, "[OnPimdeAck](wWnd = %x)", wParam);
    PEApp app(MakeIDa(PENumber(wParam), 0), 0);
    return app.NotifyAck(1).Get() == 0 ? 0 : -1;
}
