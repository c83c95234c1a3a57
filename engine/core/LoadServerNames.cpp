// Not built yet: no fixed server name is loaded.
#include "EngineStartup.h"

int LoadServerNames()
{
    return 0;
}
