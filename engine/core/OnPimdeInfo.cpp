// An application's INFO query (sent; the result is the answer to the sender): 1 for "the
// engine is here", the packed product version of the file named by "Path1", 0 otherwise.
#include "EngineHandlers.h"
#include "PEPlatform.h"

int32_t GetFileVersion(const char* path)
{
    return ThePlatform().GetFileVersion(path);
}

int OnPimdeInfo(uint32_t, uint32_t, int32_t lParam)
{
    switch (static_cast<uint32_t>(lParam) >> 16) {
    case 0:
        return 1;
    case 1: {
        const CString path = ThePlatform().GetSetting("TOVEngine", "Path1", "tov31.exe");
        return GetFileVersion(path.GetString());
    }
    default:
        return 0;
    }
}
