/*
 * Runs one request from start to finish. Execute records the code, answers at once or passes the
 * packet to an application, path or peer, and ReplyNow then either ends the command or sets the
 * state it waits in. Reply, Ack, Cancel and Timeout each check that state, put the way back into
 * the packet, hand it to the client or server, and let the matching Check method decide whether
 * the command ends. A packet without a body means "go on" from a state check and "the answer comes
 * later" from a target. The peer services and password handlers are shared by all commands.
 */
#include "PECmdRep.h"

#include "EngineGlobals.h"
#include "PEAppRep.h"
#include "PEServerEntry.h"
#include "PETimeoutTable.h"
#include "PETrace.h"
#include "PasswordCommands.h"

namespace {

const PEPeerServices* g_peers = nullptr;
// Indexed by code minus 0x2112, so the order of the entries is the order of the codes: 0x2115
// gives index 3, ExecRegisterLocalPwd, and 0x211C gives the last, index 10.
PEPasswordHandler g_passwordHandlers[0x211C - 0x2112 + 1] = {
    ExecRegisterPwd,       ExecModifyPwd,       ExecUnRegisterPwd,
    ExecRegisterLocalPwd,  ExecModifyLocalPwd,  ExecUnRegisterLocalPwd,
    ExecRegisterRemotePwd, ExecModifyRemotePwd, ExecUnRegisterRemotePwd,
    ExecLockLocalPwd,      ExecUnLockLocalPwd};

bool Alive(const PEHandle& h)
{
    return h.GetLiveBody() != nullptr;
}

bool IsKind(const PEID& id, uint8_t code)
{
    return id.IsValid() && id.GetCode() == code;
}

// The application a request came from, when its client is one.
PEApp AppOf(const PEObj& client)
{
    // A client of another kind gives an empty handle, which callers tell apart with Alive.
    const PEID id = client.GetTargetID().IfKinda();
    return id.IsValid() ? PEApp(id, 0) : PEApp();
}

}  // namespace

const PEPeerServices* SetPeerServices(const PEPeerServices* services)
{
    const PEPeerServices* old = g_peers;
    g_peers = services;
    return old;
}

PEPasswordHandler SetPasswordHandler(uint16_t code, PEPasswordHandler handler)
{
    // Null is returned both for a code outside the table and for an entry that held no handler.
    // Installing null is allowed: the code then falls through to Dispatch, which refuses it with
    // error 1.
    if (code < 0x2112 || code > 0x211C)
        return nullptr;
    PEPasswordHandler old = g_passwordHandlers[code - 0x2112];
    g_passwordHandlers[code - 0x2112] = handler;
    return old;
}

CString GetRecordText(const PEPacketRecord& record)
{
    return record.GetText();
}

// ---- life ----------------------------------------------------------------------------------

PECmdRep::PECmdRep(const PEID& id)
    : PEObjRep(id, 1, 0), m_timeoutEntry(0), m_cmdStatus(INITIAL), m_code(0), m_cancelTaken(false),
      m_answerRefused(false), m_routeClientID(MakeIDD(MakeInvalidID(), 0)),
      m_routeServerID(MakeIDD(MakeInvalidID(), 0)), m_peerID(MakeIDP(MakeInvalidID(), 0))
{
    SetStatus(READY);
}

PECmdRep::~PECmdRep() {}

const char* PECmdRep::CmdStatusName(uint32_t status)
{
    switch (status) {
    case INVALID: return "INVALID";
    case INITIAL: return "INITIAL";
    case READY: return "READY";
    case WAIT_ACK: return "WAIT_ACK";
    case WAIT_RPL: return "WAIT_RPL";
    case DELETED: return "DELETED";
    default: return "UNKNOWN";
    }
}

void PECmdRep::SetStatus(uint32_t status)
{
    Trace("PECmdRep::SetStatus (%s -> %s)", CmdStatusName(m_cmdStatus), CmdStatusName(status));
    m_cmdStatus = status;
}

PEResult PECmdRep::Destroy()
{
    // Entry 0 means no time-out is running. A running one is taken out of the table before the
    // object goes, so that it does not run out for a command that has ended.
    if (m_timeoutEntry > 0) {
        TheTimeoutTable().Remove(m_timeoutEntry);
        m_timeoutEntry = 0;
    }
    if (m_cmdStatus != DELETED)
        SetStatus(DELETED);
    return PEObjRep::Destroy();
}

PEObj PECmdRep::Self() const
{
    return PEObj::Create(GetID(), 0, 0);
}

// Answers a call that does not fit the present state; the status itself is left unchanged here.
PEPacket PECmdRep::StateRefused()
{
    Trace("状態が変。Status = <%s>", CmdStatusName(m_cmdStatus));
    return MakeOtherError(1000);
}

// ---- state checks --------------------------------------------------------------------------

PEPacket PECmdRep::CheckExecute(const PEPacket& packet)
{
    if (m_cmdStatus != READY) {
        Trace("状態が変。Status = <%s>", CmdStatusName(m_cmdStatus));
        return MakeOtherError(18);
    }
    // Kept in the object because ReplyNow, RouteBack and Reply still choose by the request's code
    // when only the answer packet is at hand.
    m_code = packet.GetCode();
    return PEPacket();
}

PEPacket PECmdRep::CheckReplyState(const PEPacket& packet)
{
    // A command still waiting for its acknowledgement takes an error as its end: the target
    // went away or the line failed before the Ack.
    if (m_cmdStatus == WAIT_RPL || (m_cmdStatus == WAIT_ACK && packet.IsError()))
        return PEPacket();
    return StateRefused();
}

PEPacket PECmdRep::CheckAckState()
{
    return m_cmdStatus == WAIT_ACK ? PEPacket() : StateRefused();
}

PEPacket PECmdRep::CheckCancelState()
{
    // A cancel fits before the acknowledgement as well as after it, but not once the command has
    // ended.
    return m_cmdStatus == WAIT_ACK || m_cmdStatus == WAIT_RPL ? PEPacket() : StateRefused();
}

PEPacket PECmdRep::CheckTimeoutState()
{
    return CheckCancelState();
}

PEPacket PECmdRep::CheckReply(PEPacket answer, PEObj)
{
    // A reply here means that the client took the answer, and the command is done. An error with a
    // live client that refused nothing, such as a call in the wrong state, leaves the command in
    // place.
    if (answer.IsReply()) {
        Destroy();
    } else {
        Trace("Reply が正常に実行されなかった。");
        // A command whose client has gone, or whose client could not take the answer (its
        // delivery failed), can never hand on an answer: it would stay for the rest of the
        // engine's run.
        if (answer.IsError() && (m_answerRefused || !GetClient().GetLiveBody()))
            Destroy();
    }
    return answer;
}

PEPacket PECmdRep::CheckAck(PEPacket answer, PEObj)
{
    if (!answer.IsReply() && !answer.IsError())
        Trace("Ack の返り値がおかしい。");
    // A command that ended while its acknowledgement was being handed on must stay DELETED and not
    // go back to waiting.
    if (m_cmdStatus != DELETED)
        SetStatus(WAIT_RPL);
    return answer;
}

PEPacket PECmdRep::CheckCancel(PEPacket answer, PEObj)
{
    // Only a confirmed cancel ends the command; after a refusal it goes on waiting for its reply.
    if (answer.IsReply())
        Destroy();
    return answer;
}

PEPacket PECmdRep::CheckTimeout(PEPacket answer, PEObj)
{
    // Also when the server took the cancel but the client has gone meanwhile.
    if (answer.IsReply() || (m_cancelTaken && !GetClient().GetLiveBody()))
        Destroy();
    return answer;
}

// ---- Execute -------------------------------------------------------------------------------

PEPacket PECmdRep::Execute(PEPacket packet, PEObj client)
{
    Trace("Execute:");
    const uint8_t sub = packet.GetSub();
    // A sub of 3 enters 30 in the time-out table, and 0 means no time-out. The entry is made
    // before dispatching, so a command answered at once takes it out again through Destroy.
    if (sub != 0 && m_timeoutEntry == 0)
        m_timeoutEntry = TheTimeoutTable().Add(GetID(), static_cast<uint32_t>(sub) * 10);
    packet.SetOwner(GetID());
    PEPacket answer = CheckExecute(packet);
    if (!answer.GetBody()) {
        const uint16_t code = packet.GetCode();
        // Returns directly because the handler calls ReplyNow itself; going on to the call below
        // would finish the command twice. An empty table entry falls through to Dispatch.
        if (code >= 0x2112 && code <= 0x211C && g_passwordHandlers[code - 0x2112])
            return g_passwordHandlers[code - 0x2112](*this, packet, client);
        answer = Dispatch(packet, client);
    }
    return ReplyNow(answer, client);
}

PEPacket PECmdRep::Dispatch(PEPacket& packet, PEObj& client)
{
    const uint16_t code = packet.GetCode();
    switch (code) {
    case 0x0001: case 0x0101: case 0x0301:
        return Forward(packet);
    case 0x2101: {
        Trace2("DCI コマンド");
        const uint16_t count = packet.GetRecordCount();
        // The name is required, so the count is checked before the first record is read. The
        // description may be missing and is then empty.
        if (count == 0) {
            Trace2("パラメータが変。");
            return MakeOtherError(2);
        }
        const PEPacketRecord* records = packet.GetRecords();
        const CString name = GetRecordText(records[0]);
        const CString description = count >= 2 ? GetRecordText(records[1]) : CString();
        return ExecDci(packet.GetAddr0().IfKinda(), name, description);
    }
    case 0x2102:
        Trace2("DCJ コマンド");
        return ExecDcj(packet.GetAddr0().IfKindD());
    case 0x2104:
        return ExecDcp(packet, client);
    case 0x2106:
        return ExecDcg(packet);
    case 0x210E: case 0x2111:
        return ExecDccShutdown(packet, client);
    case 0x2105: case 0x210D: case 0x210F: case 0x2110:
        return ExecPeerCommand(packet, client);
    default:
        break;
    }
    // Unused and unknown codes, and password codes whose handler is not installed.
    Trace2("変なパケットが来た。");
    return MakeOtherError(1);
}

void PECmdRep::TakeSlotZero(PEPacket& packet)
{
    packet.PopRoute0();
    packet.PushRoute0(GetID());
}

PEPacket PECmdRep::Forward(PEPacket& packet)
{
    switch (m_code) {
    case 0x0001: Trace2("NOR コマンド"); break;
    case 0x0101: Trace2("SYN コマンド"); break;
    default: Trace2("ASY コマンド"); break;
    }
    // Remembered for RouteBack, which writes both into the packets that travel the other way.
    m_routeClientID = packet.GetAddr1().IfKindD();
    m_routeServerID = packet.GetAddr3().IfKindD();
    const PEID slot0 = packet.GetAddr0();
    // A zero path identifier selects an application through the server table, by the D identifier
    // in slot 1. Anything else in slot 0 must name a live path. In both cases slot 0 is
    // overwritten only once the target is known to be alive.
    if (slot0 == MakeRouteZero(PEKindH)) {
        PEApp app(FindServerEntry(packet.GetAddr1().IfKindD()), 0);
        if (!Alive(app))
            return MakeSendError(14);
        TakeSlotZero(packet);
        return ExecuteTo(app, packet);
    }
    const PEObj path = PEObj::Create(slot0.IfKindH(), 0, 0);
    if (!Alive(path))
        return MakeSendError(13);
    TakeSlotZero(packet);
    return ExecuteTo(path, packet);
}

PEPacket PECmdRep::ExecDcp(PEPacket& packet, PEObj& client)
{
    Trace2("DCP コマンド");
    // A client that is not an application is still served; it merely gets no entry in a DCP table.
    PEApp app = AppOf(client);
    if (!Alive(app))
        Trace2("アプリ以外から Dcp を受けた。");
    // The six peer texts are read by position: a shorter list is refused like an empty one.
    if (packet.GetRecordCount() < 6 || !g_peers) {
        Trace2("peer の多重登録失敗。Dcp テーブルには登録しない。");
        return MakeCmdError(24);
    }
    CString texts[6];
    const PEPacketRecord* records = packet.GetRecords();
    for (int i = 0; i < 6; ++i)
        texts[i] = GetRecordText(records[i]);
    const PEID machine = packet.GetAddr1().IfKindM();
    const PEID found = g_peers->findPeerByText ? g_peers->findPeerByText(texts, machine) : PEID();
    const PEID wanted = packet.GetAddr0().IfKindP();
    const PEID zero = MakeRouteZero(PEKindN);
    // An existing peer with the same texts is shared if the request names no identifier or names
    // that very peer. If it names a different one, a new peer is made under the requested value.
    if (found.IsValid() && (!wanted.IsValid() || wanted == found)) {
        // The application's table comes first: a second DCP for the same peer ends here with error
        // 11 and does not raise the registration count.
        if (Alive(app) && app.DcpPeer(found).Get() != 0) {
            Trace2("同じアプリが peer を多重登録しようとしている。");
            return MakeCmdError(11);
        }
        // A count of 0 or less means that the peer has gone or that no counting service is
        // installed, so the table entry just made is taken back.
        const long count = g_peers->countUp ? g_peers->countUp(found) : 0;
        if (count > 0) {
            PEPacket reply;
            reply.CreateInter(MakeIDp(MakeInvalidID(), 1), 1, 0x2801, found, zero, zero, zero, 0, nullptr);
            return reply;
        }
        Trace2("peer の多重登録失敗。Dcp テーブルから登録を外す。");
        if (Alive(app))
            app.DcrPeer(found);
        return MakeCmdError(24);
    }
    const PEID id = wanted.IsValid() ? MakeIDP(wanted.GetValue(), 1) : MakeIDP(MakeInvalidID(), 1);
    const PEObj peer = id.IsValid() && g_peers->createPeer ? g_peers->createPeer(id, texts, machine) : PEObj();
    if (!Alive(peer)) {
        Trace2("peer の多重登録失敗。Dcp テーブルには登録しない。");
        return MakeCmdError(24);
    }
    const PEID peerID = peer.GetTargetID();
    if (Alive(app) && app.DcpPeer(peerID).Get() != 0) {
        Trace2("同じアプリが peer を多重登録しようとしている。");
        return MakeCmdError(11);
    }
    PEPacket reply;
    reply.CreateInter(MakeIDp(MakeInvalidID(), 1), 1, 0x2801, peerID, zero, zero, zero, 0, nullptr);
    return reply;
}

// The kind of slot 0 chooses who answers: a D identifier is answered here at once, while a peer or
// path gets the packet with slot 0 removed. The command passes itself as the client, so that a
// later answer arrives at its own Reply.
PEPacket PECmdRep::ExecDcg(PEPacket& packet)
{
    Trace2("DCG コマンド");
    const PEID slot0 = packet.GetAddr0();
    if (IsKind(slot0, PECodeD))
        return ExecServerInfo(slot0);
    if (IsKind(slot0, PECodeP)) {
        const PEObj peer = PEObj::Create(slot0, 0, 0);
        if (!Alive(peer)) {
            Trace("PEPeer が見つからない。");
            return MakeCmdError(12);
        }
        packet.PopRoute0();
        return peer.Execute(packet, Self());
    }
    if (IsKind(slot0, PECodeH)) {
        // Tested before the path lookup, since the zero path names no connection: the answer is
        // the machine's own identifier.
        if (slot0.GetValue().IsZero()) {
            const PEID zero = MakeRouteZero(PEKindN);
            PEPacket reply;
            reply.CreateInter(MakeIDp(MakeInvalidID(), 1), 1, 0x2801, MachineID, zero, zero, zero, 0, nullptr);
            return reply;
        }
        const PEObj path = PEObj::Create(slot0, 0, 0);
        if (!Alive(path)) {
            Trace("PEConnection が見つからない。");
            return MakeCmdError(13);
        }
        packet.PopRoute0();
        return path.Execute(packet, Self());
    }
    Trace2("パラメータが変。");
    return MakeOtherError(2);
}

PEPacket PECmdRep::ExecDccShutdown(PEPacket& packet, PEObj& client)
{
    const PEID pathID = packet.GetAddr0().IfKindH();
    if (m_code == 0x210E) {
        Trace2("DCC コマンド");
        PEApp app = AppOf(client);
        if (!Alive(app)) {
            Trace2("アプリ以外から Dcc を受けた。");
        } else {
            // The application's DCO table is keyed by peer while the request names a path, so the
            // path is first turned into its peer. Closing a peer that the application has not
            // opened ends with error 13, before the path hears of it.
            const PEID peer = g_peers && g_peers->peerOfPath ? g_peers->peerOfPath(pathID) : PEID();
            if (app.DccPeer(peer).Get() != 0) {
                Trace2("このアプリがオープンしていない peer をクローズしようとしている。");
                return MakeCmdError(13);
            }
        }
    } else {
        Trace2("SHUTDOWN コマンド");
    }
    const PEObj path = PEObj::Create(pathID, 0, 0);
    if (Alive(path)) {
        TakeSlotZero(packet);
        return path.Execute(packet, Self());
    }
    // Slot 0 may name a peer instead of a path. It is still unchanged here, because TakeSlotZero
    // runs only on the branches that return.
    const PEObj peer = PEObj::Create(packet.GetAddr0().IfKindP(), 0, 0);
    if (Alive(peer)) {
        TakeSlotZero(packet);
        return peer.Execute(packet, Self());
    }
    Trace2("パラメータが変。");
    return MakeOtherError(2);
}

// Changes the application's table first and only then passes the command to the peer, so a
// duplicate or unmatched request never reaches the peer: a second DCO for an open peer, for
// example, ends with error 43. Additions by DCO and LISTEN are undone if the command fails;
// removals by DCR and UNLISTEN stay.
PEPacket PECmdRep::ExecPeerCommand(PEPacket& packet, PEObj& client)
{
    PEApp app = AppOf(client);
    const bool fromApp = Alive(app);
    const PEID peerID = packet.GetAddr0().IfKindP();
    switch (m_code) {
    case 0x2105:
        Trace2("DCR コマンド");
        if (!fromApp) {
            Trace2("アプリ以外から Dcr を受けた。");
        } else if (app.DcrPeer(peerID).Get() != 0) {
            Trace2("このアプリが登録していない peer を削除しようとしている。");
            return MakeCmdError(12);
        }
        break;
    case 0x210D:
        Trace2("DCO コマンド");
        if (!fromApp) {
            Trace2("アプリ以外から Dco を受けた。");
            // DCO is the one command of the four that is refused without a live application; the
            // others go on to the peer with no table entry touched.
            return MakeOtherError(18);
        }
        if (app.DcoPeer(peerID).Get() != 0) {
            Trace2("このアプリが peer を多重オープンしようとしている。");
            return MakeCmdError(43);
        }
        break;
    case 0x210F:
        Trace2("LISTEN コマンド");
        if (!fromApp) {
            Trace2("アプリ以外から Listen を受けた。");
        } else if (app.ListenPeer(peerID).Get() != 0) {
            Trace2("このアプリが peer を多重待ち受けしようとしている。");
            return MakeCmdError(44);
        }
        break;
    default:
        Trace2("UNLISTEN コマンド");
        if (!fromApp) {
            Trace2("アプリ以外から UnListen を受けた。");
        } else if (app.UnListenPeer(peerID).Get() != 0) {
            Trace2("このアプリはこの peer を待ち受けしていない。");
            return MakeCmdError(45);
        }
        break;
    }
    const PEObj peer = PEObj::Create(peerID, 0, 0);
    if (!Alive(peer)) {
        Trace2("パラメータが変。");
        // The table entry made above would otherwise refuse every later try at this peer.
        if (fromApp && m_code == 0x210D)
            app.DccPeer(peerID);
        if (fromApp && m_code == 0x210F)
            app.UnListenPeer(peerID);
        return MakeOtherError(2);
    }
    m_peerID = peerID;
    TakeSlotZero(packet);
    PEPacket answer = peer.Execute(packet, Self());
    // Covers an error that comes back at once. One that arrives later goes through Reply, which
    // does the same undoing.
    if (answer.IsError() && fromApp) {
        if (m_code == 0x210D) {
            Trace2("Dco 失敗。Dco テーブルから登録を外す。");
            app.DccPeer(peerID);
        } else if (m_code == 0x210F) {
            Trace2("Listen 失敗。Listen テーブルから登録を外す。");
            app.UnListenPeer(peerID);
        }
    }
    return answer;
}

PEPacket PECmdRep::ReplyNow(PEPacket answer, PEObj)
{
    // No body means that the target answers later, and two bits of the code choose the wait.
    // 0x0301 has 0x0200 set and waits for an acknowledgement first; 0x0101 and codes such as
    // 0x210D have only 0x0100 and wait for the reply; 0x0001 has neither and ends here.
    if (!answer.GetBody()) {
        if (!(m_code & 0x0100)) {
            Trace("NOR コマンドの結果はすぐに返るはず。");
            Destroy();
        } else if (m_code & 0x0200) {
            SetStatus(WAIT_ACK);
        } else {
            SetStatus(WAIT_RPL);
        }
        return answer;
    }
    if (!answer.IsReply() && !answer.IsError())
        Trace("返り値が変。");
    // An answer given at once is the end of the command, whether it is a reply or an error.
    Destroy();
    return answer;
}

// ---- answers from the target ---------------------------------------------------------------

void PECmdRep::RouteBack(PEPacket& packet, const PEID& otherSide)
{
    if (otherSide.IfKinda().IsValid()) {
        if (m_code == 0x0301)
            packet.PushRoute0(GetID());
        return;
    }
    // A refused push ends the chain (a value-less route ID is refused).
    if (!packet.PushRoute0(GetID()).GetBody())
        return;
    // Only Forward fills the route identifiers from a request. For a command such as DCO they keep
    // the value-less ones from the constructor unless set from outside, so the chain stops here
    // with just slot 0 written.
    if (!packet.PushRoute1(m_routeServerID).GetBody())
        return;
    packet.PushRoute2(m_routeClientID);
}

PEPacket PECmdRep::Reply(PEPacket packet, PEObj replier)
{
    Trace("Reply:");
    PEPacket answer = CheckReplyState(packet);
    if (!answer.GetBody()) {
        if (packet.IsReply()) {
            Trace2("RPL コマンド");
        } else if (packet.IsError()) {
            Trace2("NAK コマンド");
            if (m_code == 0x210D || m_code == 0x210F) {
                PEApp app = AppOf(GetClient());
                // The error may come from a path and not from the peer itself; the peer remembered
                // by ExecPeerCommand then tells which table entry to take back.
                const PEID byReplier = replier.GetTargetID().IfKindP();
                const PEID peer = byReplier.IsValid() ? byReplier : m_peerID;
                if (m_code == 0x210D) {
                    Trace2("Dco 失敗。Dco テーブルから登録を外す。");
                    app.DccPeer(peer);
                } else {
                    Trace2("Listen 失敗。Listen テーブルから登録を外す。");
                    app.UnListenPeer(peer);
                }
            }
        } else {
            Trace2("変なコマンド");
        }
        // The base class must be named: this class's own GetClientID returns the route client
        // taken from the packet, not the object that sent the request.
        RouteBack(packet, PEObjRep::GetClientID());
        answer = ReplyToClient(packet);
        // Set before CheckReply, which ends the command when the client could not take the answer.
        m_answerRefused = answer.IsError();
    }
    return CheckReply(answer, replier);
}

PEPacket PECmdRep::Ack(PEPacket packet, PEObj sender)
{
    Trace("Ack:");
    PEPacket answer = CheckAckState();
    if (!answer.GetBody()) {
        RouteBack(packet, PEObjRep::GetClientID());
        answer = AckToClient(packet);
    }
    return CheckAck(answer, sender);
}

PEPacket PECmdRep::Cancel(PEPacket packet, PEObj sender)
{
    Trace("Cancel:");
    PEPacket answer = CheckCancelState();
    if (!answer.GetBody()) {
        packet.SetOwner(GetID());
        // A cancel travels towards the server, so the server's kind decides how much of the route
        // is written.
        RouteBack(packet, PEObjRep::GetServerID());
        answer = CancelToServer(packet);
    }
    return CheckCancel(answer, sender);
}

PEPacket PECmdRep::Timeout(PEPacket, PEObj client)
{
    Trace("Timeout:");
    m_timeoutEntry = 0;  // the table drops the entry that has run out
    PEPacket answer = CheckTimeoutState();
    // Cancels the command at the server first and tells the client only after that is confirmed.
    // If the server refuses, the command goes on waiting for its reply, with no time-out left to
    // run.
    if (!answer.GetBody()) {
        const PEID zero = MakeRouteZero(PEKindN);
        PEPacket cancel;
        cancel.CreateInter(MakeIDp(MakeInvalidID(), 1), 1, 0x0C01, zero, zero, zero, zero, 0, nullptr);
        cancel.SetOwner(GetID());
        RouteBack(cancel, PEObjRep::GetServerID());
        answer = CancelToServer(cancel);
        if (answer.GetBody() && answer.GetCode() != 0x0801)
            cancel.Destroy();  // the server did not take it
        // The confirmation is used up here and not passed on: the client gets send error 3 in its
        // place. From then on answer holds the client's response, and m_cancelTaken lets
        // CheckTimeout end the command even if that client has gone.
        if (answer.IsReply()) {
            m_cancelTaken = true;
            answer.Destroy();
            PEPacket error = MakeSendError(3);
            answer = ReplyToClient(error);
            if (!answer.IsReply())
                error.Destroy();  // the client did not take it either
        }
    }
    return CheckTimeout(answer, client);
}
