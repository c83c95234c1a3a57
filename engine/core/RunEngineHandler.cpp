// One message handled as the window procedure handles it.
#include "EngineHandlers.h"
#include "PEAppEntry.h"

namespace {

int g_depth = 0;  // handlers running: a sent message can arrive while another is handled

}  // namespace

int RunEngineHandler(PEMessageHandler handler, uint32_t message, uint32_t wParam, int32_t lParam)
{
    ++g_depth;
    const int result = handler(message, wParam, lParam);
    --g_depth;
    // Only once no handler is at work: a removal must not cut into an operation under way.
    if (g_depth == 0)
        CheckSuspectApplications();
    return result;
}
