// One message handled as the window procedure handles it.
#include "EngineHandlers.h"
#include "PEAppEntry.h"

int RunEngineHandler(PEMessageHandler handler, uint32_t message, uint32_t wParam, int32_t lParam)
{
    const int result = handler(message, wParam, lParam);
    CheckSuspectApplications();
    return result;
}
