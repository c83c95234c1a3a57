// A medium driver's event on a path (wParam: peer number, lParam: event).
// Not handled yet: the message is accepted and nothing happens (answer 0).
#include "EngineHandlers.h"

int OnCmaNotify(uint32_t, uint32_t, int32_t)
{
    return 0;
}
