// A medium driver's event on a path (wParam: peer number, lParam: event, and for an incoming
// call the caller's name atom in the high 16 bits).
#include "EngineHandlers.h"
#include "PEConnRep.h"
#include "PEPlatform.h"
#include "PETrace.h"

int OnCmaNotify(uint32_t, uint32_t wParam, int32_t lParam)
{
    TraceGlobal2("CMA_NOTIFY: wParam = %08x(%d), lParam = %08lx(%ld)", wParam, static_cast<int>(wParam),
                 static_cast<unsigned long>(static_cast<uint32_t>(lParam)), static_cast<long>(lParam));
    // A number of 0x8000 or more is negative as a signed 16-bit value and names no path.
    const int32_t number = static_cast<int16_t>(wParam & 0xFFFF);
    const PEID id = MakeIDH(PENumber(static_cast<uint32_t>(number)), 0);
    PEConnection path(id, CString(), MakeIDP(MakeInvalidID(), 0), 0);
    if (!path.IsValid()) {
        TraceGlobal("CMA より無効 peer handle (%s) を受理した", id.ToString().GetString());
        return -1;
    }
    PEResult result;
    switch (static_cast<uint32_t>(lParam) & 0xFFFF & ~0x8000u) {
    case 0x0001: result = path.NotifyOpen(); break;
    case 0x0002: {
        CString caller = ThePlatform().AtomName(static_cast<uint16_t>(static_cast<uint32_t>(lParam) >> 16));
        if (caller.GetLength() > 255)
            caller = caller.Left(255);
        result = path.NotifyCalled(caller);
        break;
    }
    case 0x0004: result = path.NotifyClose(); break;
    case 0x0010: result = path.NotifyError(); break;
    case 0x0020: result = path.NotifyReceive(); break;
    case 0x0040: result = path.NotifyTransmit(); break;
    case 0x0100: result = path.NotifyGetheader(); break;
    case 0x0200: result = path.NotifyRecvabort(); break;
    case 0x0400: result = path.NotifySendabort(); break;
    default:
        path.Trace("OnCmaNotify: CMA から訳の判らない WM_USER_CMA_NOTIFY を受けた(lParam = %08x)",
                   static_cast<uint32_t>(lParam));
        return -1;
    }
    return result.Get() == 0 ? 0 : -1;
}
