// The one-second tick: ages time-outs and runs the shutdown countdown.
// Not handled yet: the message is accepted and nothing happens (answer 0).
#include "EngineHandlers.h"

int OnEngineTimer(uint32_t, uint32_t, int32_t)
{
    return 0;
}
