// An application's INFO query (sent; the result is the answer to the sender).
// Not handled yet: every query answers 0, the answer to a query type the engine does not know.
#include "EngineHandlers.h"

int OnPimdeInfo(uint32_t, uint32_t, int32_t)
{
    return 0;
}
