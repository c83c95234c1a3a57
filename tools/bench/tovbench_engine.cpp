// The engine program for the benchmark: the same engine, with INFO type 0x7F answering the
// number of registered objects (the measure of what a run leaves behind).
#include <windows.h>

#include "EngineWindow.h"
#include "PERegistry.h"

namespace {

PEMessageHandler g_info = nullptr;

int BenchInfo(uint32_t message, uint32_t wParam, int32_t lParam)
{
    if ((static_cast<uint32_t>(lParam) >> 16) == 0x7F)
        return PERegistry::Count();
    return g_info(message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    int count = 0;
    EngineDispatchRow* rows = EngineDispatchTable(&count);
    for (int i = 0; i < count; ++i) {
        if (rows[i].handler == OnPimdeInfo) {
            g_info = rows[i].handler;
            rows[i].handler = BenchInfo;
        }
    }
    return EngineMain(instance, commandLine);
}
