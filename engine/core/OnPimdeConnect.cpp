// An application's INITIATE: registers the application and answers its status.
// Not handled yet: the message is accepted and nothing happens (answer 0).
#include "EngineHandlers.h"

int OnPimdeConnect(uint32_t, uint32_t, int32_t)
{
    return 0;
}
