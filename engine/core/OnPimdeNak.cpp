// An application's NAK of a packet delivered to it.
// Not handled yet: the message is accepted and nothing happens (answer 0).
#include "EngineHandlers.h"

int OnPimdeNak(uint32_t, uint32_t, int32_t)
{
    return 0;
}
