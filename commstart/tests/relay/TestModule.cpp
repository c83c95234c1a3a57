// A second module of the test process that looks for the relay by its own accessor.
#include <windows.h>

#include "XelAccess.h"

extern "C" __declspec(dllexport) CWarpRelay* RelayOfModule()
{
    CXelAccess access;
    return access.GetWarpRelay();
}
