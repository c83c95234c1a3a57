// An application's TERMINATE: the application leaves.
// Not handled yet: the message is accepted and nothing happens (answer 0).
#include "EngineHandlers.h"

int OnPimdeTerminate(uint32_t, uint32_t, int32_t)
{
    return 0;
}
