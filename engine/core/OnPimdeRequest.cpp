// An application's REQUEST: reads its packet from "F_%08X" and acknowledges it.
// Not handled yet: the message is accepted and nothing happens (answer 0).
#include "EngineHandlers.h"

int OnPimdeRequest(uint32_t, uint32_t, int32_t)
{
    return 0;
}
