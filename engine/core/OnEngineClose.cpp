// WM_CLOSE: asks every object to terminate and starts the shutdown countdown; the window
// goes at a later tick.
#include "EngineGlobals.h"
#include "EngineHandlers.h"
#include "PEAppEntry.h"
#include "PERegistry.h"
#include "PEServerEntry.h"

int OnEngineClose(uint32_t, uint32_t, int32_t)
{
    PERegistry::DestroyAll();
    ClearServerLists();
    static const PEIDKind kinds[] = {PEKindN, PEKindM, PEKindH, PEKindP, PEKindD,
                                     PEKindC, PEKindE, PEKinda, PEKindp, PEKindm};
    for (PEIDKind kind : kinds)
        PEKindRange(kind).ReleaseAll();
    ShutdownCountdown = 3;
    return 0;
}
