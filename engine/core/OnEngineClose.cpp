// WM_CLOSE: asks every object to terminate and starts the shutdown countdown.
// Not handled yet: the message is accepted and nothing happens (answer 0).
#include "EngineHandlers.h"

int OnEngineClose(uint32_t, uint32_t, int32_t)
{
    return 0;
}
