// A raw-mode application's request (wParam: its window; lParam: command, status, peer handle).
#include "EngineGlobals.h"
#include "EngineHandlers.h"
#include "PERawRep.h"
#include "PETrace.h"

int OnPimdeRawrequest(uint32_t, uint32_t wParam, int32_t lParam)
{
    TraceGlobal2("RAWREQUEST: wParam = %08x(%d), lParam = %08lx(%ld)", wParam, static_cast<int>(wParam),
                 static_cast<unsigned long>(static_cast<uint32_t>(lParam)), static_cast<long>(lParam));
    // Unpacked as unsigned, so a handle of 0x8000 or more isn't sign-extended. For example,
    // 0x00050201 gives command 0x01, status 0x02 and handle 5.
    const uint32_t bits = static_cast<uint32_t>(lParam);
    const uint8_t command = static_cast<uint8_t>(bits & 0xFF);
    const uint8_t status = static_cast<uint8_t>((bits >> 8) & 0xFF);
    const uint16_t handle = static_cast<uint16_t>(bits >> 16);
    // Handle 0 stands for no peer and becomes an invalid identifier of kind H.
    const PEID peer = handle ? MakeIDH(PENumber(handle), 0) : MakeIDH(MakeInvalidID(), 0);
    const PEWindow sender = wParam;

    if (command == RawInitiate) {
        if (status != 0) {
            TraceGlobal("変な接続要求が来たので無視する。");
            return 0;
        }
        // Also refuses a second initiate from the window that is already connected, as the sender
        // isn't compared here.
        if (RawClientID.IsValid()) {
            TraceGlobal("すでにつながっているアプリがある。");
            PostRawAnswer(sender, RawInitiate, RawOtherApp, MakeIDH(MakeInvalidID(), 0));
            return -1;
        }
        TraceGlobal("接続処理。");
        RawClientID = MakeIDr(PENumber(sender), 1);
        PERaw raw = RawClientID.IsValid() ? PERaw::Create(RawClientID, 1) : PERaw();
        if (!raw.IsValid()) {
            // Nothing is connected: a later initiate may try again.
            if (RawClientID.IsValid())
                RawClientID.GetRange().Release(RawClientID.GetValue());
            RawClientID = MakeIDr(MakeInvalidID(), 0);
            return -1;
        }
        return raw.Initiate(status).Get() == 0 ? 0 : -1;
    }

    // Turns away other windows only while a client is connected. With none, the request passes on
    // and is answered RawNoClient below.
    if (RawClientID.IsValid() && RawClientID.GetValue().ToULong() != sender) {
        TraceGlobal("すでに違うアプリがつながっています。");
        PostRawAnswer(sender, command, RawOtherApp, peer);
        return -1;
    }
    PERaw raw = ConnectedRawClient();
    if (!raw.IsValid()) {
        TraceGlobal("PERaw が作成できない。");
        PostRawAnswer(sender, command, RawNoClient, peer);
        return -1;
    }
    PEResult result;
    switch (command) {
    case RawTerminate:
        result = raw.Terminate(status);
        // The client is forgotten only once Terminate has succeeded; after a failure it stays
        // connected and other windows are still refused.
        if (result.Get() == 0)
            RawClientID = MakeIDr(MakeInvalidID(), 0);
        break;
    case RawOpen: result = raw.Open(status); break;
    case RawClose: result = raw.Close(status, peer); break;
    case RawSend: result = raw.Send(status, peer); break;
    case RawRecv: result = raw.Recv(status, peer); break;
    case RawGetstat: result = raw.Getstat(status, peer); break;
    case RawSetstat: result = raw.Setstat(status, peer); break;
    case RawCancel: result = raw.Cancel(status, peer); break;
    // An unknown command is traced and fails without an answer being posted from here.
    default:
        raw.Trace("OnPimdeRawrequest: 訳の判らない WM_USER_PIMDE_RAWREQUEST を受けた(%d)", command);
        return -1;
    }
    return result.Get() == 0 ? 0 : -1;
}
