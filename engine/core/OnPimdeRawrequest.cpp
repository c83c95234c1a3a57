// A raw-mode client's request.
// Not handled yet: the message is accepted and nothing happens (answer 0).
#include "EngineHandlers.h"

int OnPimdeRawrequest(uint32_t, uint32_t, int32_t)
{
    return 0;
}
