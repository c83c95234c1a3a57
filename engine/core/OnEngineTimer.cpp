// The one-second tick: removes applications that have gone without TERMINATE and ages
// time-outs, or runs the shutdown countdown after WM_CLOSE.
#include "EngineGlobals.h"
#include "EngineHandlers.h"
#include "PEAppEntry.h"
#include "PERegistry.h"
#include "PETimeoutTable.h"
#include "PETrace.h"

int OnEngineTimer(uint32_t, uint32_t, int32_t)
{
    if (ShutdownCountdown < 0) {
        CheckApplications();
        TheTimeoutTable().Tick();
        return 0;
    }
    if (PERegistry::IsEmpty()) {
        TraceGlobal("オブジェクトが全て消滅したのでエンジンを終了する。");
        ThePlatform().Destroy(EngineWindow);
        return 0;
    }
    --ShutdownCountdown;
    if (ShutdownCountdown > 0) {
        TraceGlobal("オブジェクトが消えるのを待つ。残り<%d>秒", ShutdownCountdown);
        return 0;
    }
    TraceGlobal("オブジェクトが消えない。オブジェクトを強制削除してエンジンを終了する。");
    PERegistry::Clear();
    ThePlatform().Destroy(EngineWindow);
    return 0;
}
