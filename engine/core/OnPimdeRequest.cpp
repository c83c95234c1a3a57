// An application's REQUEST: reads its packet from "F_%08X", acknowledges it and hands it to
// the application's representative.
#include <cstdio>

#include "EngineGlobals.h"
#include "EngineHandlers.h"
#include "PEAppEntry.h"
#include "PEAppRep.h"
#include "PETrace.h"

namespace {

int Refuse(uint32_t window, int32_t tag)
{
    PostToApplication(window, ThePlatform().Messages().nak, tag);
    return -1;
}

}  // namespace

int OnPimdeRequest(uint32_t, uint32_t wParam, int32_t lParam)
{
    PETraceLine(PETraceChannel2, "[OnPimdeRequest](wWnd = %x)", wParam);
    PEApp app(MakeIDa(PENumber(wParam), 0), 0);
    if (!app.GetAppRep()) {
        TraceGlobal("アプリを作るのに失敗した。(hWnd = %x)", wParam);
        return Refuse(wParam, lParam);
    }
    char name[16];
    std::snprintf(name, sizeof name, "F_%08X", wParam);
    PEMappingView view;
    if (!ThePlatform().OpenMapping(name, view)) {
        TraceGlobal("共有メモリへのハンドルが腐っています。");
        return Refuse(wParam, lParam);
    }
    if (!view.data) {
        TraceGlobal("共有メモリへのポインタが取得できない。");
        ThePlatform().CloseMapping(view);
        return Refuse(wParam, lParam);
    }
    // The image is read within the mapped view only: a packet image that claims more than
    // the view holds is refused like a view that cannot be read. Bytes that are no packet
    // image at all are acknowledged and then refused by the representative.
    const unsigned char letter = view.size > 0 ? *static_cast<const unsigned char*>(view.data) : 0;
    PEPacket packet;
    packet.CreateFromWire(MakeIDp(MakeInvalidID(), 1), view.data, view.size);
    ThePlatform().CloseMapping(view);
    if (!packet.GetBody() && (letter == 'A' || letter == 'X')) {
        TraceGlobal("共有メモリへのポインタが取得できない。");
        return Refuse(wParam, lParam);
    }
    TraceGlobal("Script Received: from <%ld>", static_cast<long>(wParam));
    PostToApplication(wParam, ThePlatform().Messages().ack, lParam);
    return app.NotifyReceive(packet).Get() == 0 ? 0 : -1;
}
