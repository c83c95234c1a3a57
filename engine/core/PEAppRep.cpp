/*
 * Represents one connected application in the engine: its status, its delivery queue, its tables
 * of peers and the commands that wait for its answer. Calls enter through PEApp, which finds the
 * rep and forwards to it. NotifyReceive converts a packet from the application and passes it by
 * code to Execute, Reply, Ack or Cancel. Those four work in both directions: a live client means
 * that another object addresses the application, so the packet goes out through the queue, while
 * an empty client means that the application itself is speaking. NotifyConnect must succeed before
 * packets are accepted, and every departure goes through Leave.
 */
#include "PEAppRep.h"

#include <new>

#include "EngineGlobals.h"
#include "PEAppEntry.h"
#include "PECmdRep.h"
#include "PasswordLibrary.h"
#include "PEPlatform.h"
#include "PEServerEntry.h"
#include "PETrace.h"

namespace {

// Installed through SetOpenPathOfPeer. While it is null, DccAllPeers treats each peer as not
// opened.
PEAppRep::OpenPathOfPeer g_openPathOfPeer = nullptr;

bool Alive(const PEHandle& h)
{
    return h.GetBody() && h.GetBody()->IsAlive();
}

bool IsReplyCode(uint16_t code)
{
    return code == 0x0801 || code == 0x1801 || code == 0x1802;
}

}  // namespace

// ---- helpers -------------------------------------------------------------------------------

PEID MakeRouteZero(PEIDKind kind)
{
    return PEID::Make(kind, PENumber(0u), 0);
}

void SetRouteSlot(PEPacket& packet, int n, const PEID& value)
{
    PEPacketRep* rep = packet.GetPacketRep();
    PEInterPacket* inter = rep ? rep->GetInterBody() : nullptr;
    // A packet without an internal body, or a slot number outside 0 to 3, is ignored.
    if (inter && n >= 0 && n < 4)
        inter->slot[n] = value;
}

PEPacket MakeReplyPacket(uint16_t code)
{
    const PEID zero = MakeRouteZero(PEKindN);
    PEPacket packet;
    packet.CreateInter(MakeIDp(MakeInvalidID(), 1), 1, code, zero, zero, zero, zero, 0, nullptr);
    return packet;
}

// ---- PEPeerTable ---------------------------------------------------------------------------

PEResult PEPeerTable::Add(const PEID& id)
{
    return PEIDItem::AddTo(m_list, id);
}

PEResult PEPeerTable::Remove(const PEID& id)
{
    return PEIDItem::RemoveFrom(m_list, id);
}

bool PEPeerTable::Exists(const PEID& id) const
{
    const PEIDItem key(id);
    return m_list.Find(key) != nullptr;
}

bool PEPeerTable::TakeHead(PEID& id)
{
    PEListItem* item = m_list.RemoveHead();
    if (!item)
        return false;
    const PEIDItem* entry = dynamic_cast<const PEIDItem*>(item);
    // An item of another type yields an invalid identifier, but it is still removed and deleted.
    id = entry ? entry->GetID() : PEID();
    delete item;
    return true;
}

// ---- PEAppRep ------------------------------------------------------------------------------

PEAppRep::PEAppRep(const PEID& id)
    : PEObjRep(id, 0, 0), m_queue(*this, id), m_appStatus(INITIAL), m_process(0), m_pending(id), m_dcp(id),
      m_dco(MakeIDa(MakeInvalidID(), 0)), m_listen(MakeIDa(MakeInvalidID(), 0))
{
}

// Leave sets DELETED before it calls Destroy, so an application that left that way gets no second
// TERMINATE from here.
PEAppRep::~PEAppRep()
{
    // Dropped while still connected (the engine closes): the application is told.
    if (m_appStatus == READY || m_appStatus == WAIT_RESPONSE)
        ThePlatform().Post(GetID().GetValue().ToULong(), ThePlatform().Messages().terminate,
                           EngineWindow, 0);
}

PEAppRep::OpenPathOfPeer PEAppRep::SetOpenPathOfPeer(OpenPathOfPeer lookup)
{
    OpenPathOfPeer old = g_openPathOfPeer;
    g_openPathOfPeer = lookup;
    return old;
}

const char* PEAppRep::AppStatusName(uint32_t status)
{
    switch (status) {
    case INVALID: return "INVALID";
    case INITIAL: return "INITIAL";
    case READY: return "READY";
    case WAIT_RESPONSE: return "WAIT_RESPONSE";
    case WAIT_TERMINATE: return "WAIT_TERMINATE";
    case DELETED: return "DELETED";
    default: return "UNKNOWN";
    }
}

void PEAppRep::SetStatus(uint32_t status)
{
    Trace("PEAppRep::SetStatus (%s -> %s)", AppStatusName(m_appStatus), AppStatusName(status));
    m_appStatus = status;
}

void PEAppRep::SetLink(PEID& link, const PEHandle& to, const char* format)
{
    // A dead target leaves the previous link as it is; only ClearLink empties it.
    if (!Alive(to))
        return;
    link = to.GetTargetID();
    Trace(format, link.ToString().GetString());
}

void PEAppRep::ClearLink(PEID& link, const char* format)
{
    if (!link.IsValid())
        return;
    Trace(format, link.ToString().GetString());
    link = PEID();
}

void PEAppRep::SetClient(const PEHandle& client)
{
    SetLink(m_appClientID, client, "SetClient : クライアント情報の登録[%s]");
}

void PEAppRep::ClearClient()
{
    ClearLink(m_appClientID, "ClearClient : クライアント情報の抹消[%s]");
}

void PEAppRep::SetServer(const PEHandle& server)
{
    SetLink(m_appServerID, server, "SetServer : サーバ情報の登録[%s]");
}

void PEAppRep::ClearServer()
{
    ClearLink(m_appServerID, "ClearServer : サーバ情報の抹消[%s]");
}

PEObj PEAppRep::GetServer() const
{
    if (!m_appServerID.IsValid())
        return PEObj();
    // The link stores an identifier and not an object, so the handle is made anew on each call.
    return PEObj::Create(m_appServerID, 0, 0);
}

PEObj PEAppRep::Self() const
{
    return PEObj::Create(GetID(), 0, 0);
}

PEPacket PEAppRep::DeliveredReply(const PEResult& sent)
{
    // Turns the result of a send into an answer packet: 0x0801 when the queue took the packet,
    // otherwise send error 4.
    return sent.Get() == 0 ? MakeReplyPacket(0x0801) : MakeSendError(4);
}

PEResult PEAppRep::NotifyConnect()
{
    if (m_appStatus != INITIAL) {
        Trace("状態が変。Status = <%s>", AppStatusName(m_appStatus));
        return PEResult(1);
    }
    // Done before the application is listed: if the queue fails, the status is still INITIAL and
    // nothing has to be undone.
    if (m_queue.NotifyConnect().Get() != 0) {
        Trace("通信キューの初期化に失敗。");
        return PEResult(1);
    }
    // The window's owner now: the same handle may name another process's window later.
    m_process = ThePlatform().WindowProcess(GetID().GetValue().ToULong());
    AddApplication(GetID());
    SetStatus(READY);
    return PEResult(0);
}

bool PEAppRep::HasGone() const
{
    const uint32_t owner = ThePlatform().WindowProcess(GetID().GetValue().ToULong());
    // With 100 recorded at connect time, an owner of 100 means still present, while 0 (no window)
    // or 200 (the handle is reused) means gone.
    return owner == 0 || owner != m_process;
}

PEResult PEAppRep::NotifyReceive(PEPacket packet)
{
    if (!packet.GetBody()) {
        Trace("パケットを作り損ねている。");
        return PEResult(1);
    }
    if (m_appStatus != READY && m_appStatus != WAIT_RESPONSE) {
        Trace("状態が変。Status = <%s>", AppStatusName(m_appStatus));
        // This method owns the packet from the start, so each refusal has to destroy it before
        // returning.
        packet.Destroy();
        return PEResult(1);
    }
    if (packet.AppToInter().Get() != 0) {
        Trace("外部パケットから内部パケットに変換できない。");
        packet.Destroy();
        return PEResult(1);
    }
    const PEObj self = Self();
    const uint16_t code = packet.GetCode();
    PEPacket answer;
    if (IsReplyCode(code)) {
        // A reply that names its command is used as it stands. Otherwise the object that the queue
        // reports as waiting supplies the identifier, which Reply then looks up in m_pending.
        if (!packet.GetAddr0().IfKindC().IsValid()) {
            const PEObj waiting = m_queue.NotifyResponse();
            packet.PushRoute0(waiting.GetTargetID());
        }
        Trace("Reply Command.");
        answer = self.Reply(packet, PEObj());
    } else if (code == 0x0401) {
        const PEID command = packet.GetAddr0().IfKindC();
        if (!command.IsValid()) {
            answer = MakeOtherError(2);
        } else {
            const PEObj waiting = m_queue.NotifyResponse();
            // An Ack has to name the very command whose delivery the queue was waiting on; any
            // other one is answered with error 28 and goes no further.
            if (waiting.GetTargetID() != command) {
                Trace("Ack についているコマンド ID はクライアント ID と同じはず。");
                answer = MakeOtherError(28);
            } else {
                Trace("Ack Command.");
                answer = self.Ack(packet, PEObj());
            }
        }
    } else if (code == 0x0C01) {
        Trace("Cancel Command.");
        answer = self.Cancel(packet, PEObj());
    } else {
        Trace("Execute Command.");
        packet.PushRoute2(MakeRouteZero(PEKindH));
        SetRouteSlot(packet, 3, MakeRouteZero(PEKindD));
        answer = self.Execute(packet, PEObj());
    }
    // Codes with bit 13 set and bit 14 clear are destroyed here even on success: 0x2101 masks to
    // 0x2000. 0x0101 masks to 0, so it is destroyed only when the answer is an error; after a
    // success the packet may still be in use further on.
    if (answer.IsError() || (code & 0x6000) == 0x2000) {
        Trace("パケットを送り損ねたのでこちらでパケットを破棄する。");
        packet.Destroy();
    }
    // Bit 8 marks a code whose sender expects an answer: set in 0x0101 and 0x2101, clear in 0x0001
    // and 0x0801. An answer without a body means that the real one comes later through Reply. An
    // answer nobody expects is destroyed below.
    if ((code & 0x0100) && answer.GetBody())
        return Sendpacket(answer, PEObj());
    answer.Destroy();
    return PEResult(0);
}

PEPacket PEAppRep::Execute(PEPacket packet, PEObj client)
{
    Trace("Execute:");
    if (m_appStatus != READY && m_appStatus != WAIT_RESPONSE) {
        Trace("状態が変。<%s>", AppStatusName(m_appStatus));
        return MakeOtherError(6);
    }
    const uint16_t code = packet.GetCode();
    if (Alive(client)) {
        // A request that another party sends to the application.
        if (code != 0x0001 && code != 0x0101 && code != 0x0301) {
            Trace("変なパケットが来た。cmdtype = <%d>", code);
            return MakeOtherError(1);
        }
        const PEID waiting = packet.GetAddr0().IfKindC();
        // Recorded before the send, so that the command is already known when the application
        // answers. 0x0001 gets no reply and is not recorded. The flag remembers whether this call
        // made the entry, so a failed send does not take away one that was there before.
        const bool added = code != 0x0001 && m_pending.Add(waiting).Get() == 0;
        const PEID path = packet.GetAddr2().IfKindH();
        // With 0x0301 the command identifier stays in route 0 and the path goes in at route 1, so
        // the application can name the command when it replies. For the other two codes the path
        // replaces the identifier, and NotifyReceive gets the command back from the queue.
        if (code == 0x0301) {
            packet.PopRoute3();
            packet.PopRoute2();
            packet.PushRoute1(path);
        } else {
            packet.PopRoute3();
            packet.PopRoute2();
            packet.PopRoute0();
            packet.PushRoute0(path);
        }
        const PEResult sent = Sendpacket(packet, client);
        if (sent.Get() != 0) {
            // Never delivered: the command no longer waits for this application.
            if (added)
                m_pending.Remove(waiting);
            return MakeSendError(4);
        }
        // A one-way 0x0001 is finished once it is sent and is answered at once. For the others the
        // empty packet tells the caller that the answer follows.
        return code == 0x0001 ? MakeReplyPacket(0x0801) : PEPacket();
    }
    // The application's own request: one at a time.
    if (m_appStatus != READY) {
        Trace("アプリが Busy 状態。<%s>", AppStatusName(m_appStatus));
        return MakeOtherError(6);
    }
    if (code == 0x0001 || code == 0x0101 || code == 0x0301) {
        packet.PushRoute2(MakeRouteZero(PEKindH));
        SetRouteSlot(packet, 3, MakeRouteZero(PEKindD));
    } else if (code == 0x2101) {
        packet.PushRoute0(GetID());
    }
    const PECommand command(MakeIDC(MakeInvalidID(), 1), 1);
    // Recorded before the command runs, because Cancel finds the command through this link while
    // the answer is outstanding.
    SetServer(command);
    const PEPacket answer = command.Execute(packet, Self());
    // No answer yet: the application stays in WAIT_RESPONSE, and further requests get error 6
    // until Reply sets READY again. An immediate answer leaves the status at READY and only drops
    // the links.
    if (!answer.GetBody()) {
        SetStatus(WAIT_RESPONSE);
        return PEPacket();
    }
    ClearClient();
    ClearServer();
    return answer;
}

PEPacket PEAppRep::Reply(PEPacket packet, PEObj client)
{
    Trace("Reply:");
    if (m_appStatus != READY && m_appStatus != WAIT_RESPONSE) {
        Trace("状態が変。<%s>", AppStatusName(m_appStatus));
        return MakeOtherError(6);
    }
    if (Alive(client)) {
        // The answer to the application's own request.
        ClearClient();
        ClearServer();
        SetStatus(READY);
        // An error packet with nothing in route 0 gets a kind E identifier of value 18, so the
        // application finds an error value there.
        if (packet.IsError() && !packet.GetAddr0().IsValid())
            packet.PushRoute0(MakeIDE(PENumber(18u)));
        return DeliveredReply(Sendpacket(packet, client));
    }
    // The application answers a command it holds; only a command that really waits for it.
    const PEID command = packet.GetAddr0().IfKindC();
    // The removal is both the test and the bookkeeping: a second reply to the same command finds
    // no entry and gets error 2.
    if (!command.IsValid() || m_pending.Remove(command).Get() != 0) {
        Trace("変な Reply が来た。");
        return MakeOtherError(2);
    }
    const PEObj target = PEObj::Create(command, 0, 0);
    // The identifier has served to find the target and is taken off before the packet is passed
    // on.
    packet.PopRoute0();
    return target.Reply(packet, Self());
}

PEPacket PEAppRep::Ack(PEPacket packet, PEObj client)
{
    Trace("Ack:");
    if (m_appStatus != READY && m_appStatus != WAIT_RESPONSE) {
        Trace("状態が変。<%s>", AppStatusName(m_appStatus));
        return MakeOtherError(6);
    }
    if (Alive(client)) {
        // Only a request that is still outstanding can be acknowledged. The status stays
        // WAIT_RESPONSE afterwards, because the reply is still to come and it is Reply that sets
        // READY.
        if (m_appStatus != WAIT_RESPONSE) {
            Trace("状態が変。<%s>", AppStatusName(m_appStatus));
            return MakeOtherError(6);
        }
        ClearClient();
        ClearServer();
        return DeliveredReply(Sendpacket(packet, client));
    }
    // Unlike Reply, this leaves the command in m_pending, since the application still has to
    // answer it after the Ack.
    const PEObj target = PEObj::Create(packet.GetAddr0().IfKindC(), 0, 0);
    packet.PopRoute0();
    return target.Ack(packet, Self());
}

PEPacket PEAppRep::Cancel(PEPacket packet, PEObj client)
{
    Trace("Cancel:");
    if (Alive(client)) {
        // The command no longer waits, so a late reply from the application is refused with error
        // 2.
        m_pending.Remove(client.GetTargetID());
        return DeliveredReply(Sendpacket(packet, client));
    }
    m_queue.NotifyCancel(PEPacket());
    SetStatus(READY);
    // Fetched before ClearServer empties the identifier it is made from; the cancel below needs
    // it.
    const PEObj server = GetServer();
    ClearClient();
    ClearServer();
    return server.Cancel(packet, Self());
}

PEResult PEAppRep::Sendpacket(PEPacket packet, PEObj client)
{
    return SendThroughQueue(*this, m_queue, packet, client);
}

// The argument is unnamed because ACK and NAK are handled alike; the queue always gets 0.
PEResult PEAppRep::NotifyAck(uint32_t)
{
    if (m_appStatus != READY && m_appStatus != WAIT_RESPONSE) {
        Trace("状態が変。Status = <%s>", AppStatusName(m_appStatus));
        return PEResult(1);
    }
    // A NAK completes the delivery like an ACK: the application has seen the packet.
    if (m_queue.NotifyAck(0).Get() != 0) {
        Trace("キューの状態変更に失敗。");
        return PEResult(1);
    }
    return PEResult(0);
}

PEResult PEAppRep::NotifyTerminate()
{
    return Leave(true, true);
}

PEResult PEAppRep::NotifyGone(bool closeWhenLast)
{
    if (ThePlatform().WindowProcess(GetID().GetValue().ToULong()) == 0)
        Trace("アプリのウィンドウがなくなった。Terminate されたものとして片付ける。");
    else
        Trace("アプリのウィンドウが別のプロセスのものになった。Terminate されたものとして片付ける。");
    // No TERMINATE is posted: the window is missing or belongs to another process, which must not
    // receive it.
    return Leave(false, closeWhenLast);
}

PEResult PEAppRep::Leave(bool answerTerminate, bool closeWhenLast)
{
    // Leaves the list first, while the identifier is still at hand. The automatic close, if this
    // was the last application, is only posted and so does not run inside this call.
    RemoveApplication(GetID(), closeWhenLast);
    if (answerTerminate)
        PostTerminateToApp(GetID());
    // Set before Destroy, so that Execute, Reply and Ack refuse whatever reaches this object
    // during the clean-up.
    SetStatus(DELETED);
    Destroy();
    return PEResult(0);
}

void PEAppRep::Queue::DeliveryFailed(_packetentry& entry)
{
    _tov2appqueue::DeliveryFailed(entry);
    // The application never received the command and cannot answer it, so its entry in m_pending
    // goes as well.
    m_rep.m_pending.Remove(entry.GetClientID());
}

// Sends one internal request with the target in route 0 and no client, so no application waits for
// the result. An error is traced with the low 16 bits of its value and the clean-up goes on; both
// packets are destroyed here.
void PEAppRep::RunCleanUpCommand(uint16_t code, const PEID& target, const char* failure)
{
    const PEID zero = MakeRouteZero(PEKindN);
    PEPacket request;
    request.CreateInter(MakeIDp(MakeInvalidID(), 1), 1, code, target, zero, zero, zero, 0, nullptr);
    const PECommand command(MakeIDC(MakeInvalidID(), 1), 1);
    PEPacket answer = command.Execute(request, PEObj());
    if (answer.IsError())
        Trace(failure, static_cast<long>(answer.GetAddr0().GetValue().ToULong() & 0xFFFF));
    answer.Destroy();
    request.Destroy();
}

void PEAppRep::DcrAllOfApp()
{
    PEID peer;
    // Each peer leaves the table before its command runs. The loop therefore ends even when a
    // command fails, and the table may change meanwhile. The two methods below rely on the same
    // order.
    while (m_dcp.TakeHead(peer)) {
        Trace("アプリとの接続が切れたので Dcr する。");
        RunCleanUpCommand(0x2105, peer, "Dcr 失敗：ecode=<%ld>");
    }
}

void PEAppRep::DccAllPeers()
{
    PEID peer;
    while (m_dco.TakeHead(peer)) {
        Trace("アプリとの接続が切れたので Dcc する。");
        // The table holds peers, but 0x210E is sent to the open path, so the peer is first
        // translated to its kind H identifier. Without such a path there is nothing to close, and
        // the entry is just dropped.
        const PEID path = g_openPathOfPeer ? g_openPathOfPeer(peer).IfKindH() : PEID();
        if (!path.IsValid()) {
            Trace("オープンされていない。無視する。");
            continue;
        }
        RunCleanUpCommand(0x210E, path, "Dcc 失敗：ecode=<%ld>");
    }
}

void PEAppRep::UnListenAllOfApp()
{
    PEID peer;
    while (m_listen.TakeHead(peer)) {
        Trace("アプリとの接続が切れたので UnListen する。");
        RunCleanUpCommand(0x2110, peer, "UnListen 失敗：ecode=<%ld>");
    }
}

PEResult PEAppRep::Destroy()
{
    // The commands still waiting for this application are handled first, while m_pending and the
    // rest of the object are intact.
    SendPacketFor(m_pending.GetList());
    TovUnRegisterAllPassword(GetID());
    TovUnRegisterAllLocalPassword(GetID());
    TovUnRegisterAllRemotePassword(GetID());
    DcrAllOfApp();
    DccAllPeers();
    UnListenAllOfApp();
    RemoveServersOfApp(GetID());
    // The base class comes last, because the steps above still use the identifier and the peer
    // tables.
    return PEObjRep::Destroy();
}

// ---- PEApp ---------------------------------------------------------------------------------

PEAppRep* PEApp::Live(const char* name)
{
    Trace2("%s", name);
    return Body();
}

PEAppRep* PEApp::Body()
{
    // Null when the handle has no rep behind it. That is traced here, and the callers turn it into
    // result 1.
    PEAppRep* rep = GetAppRep();
    if (!rep)
        Trace("%s", PENoBodyText);
    return rep;
}

// Shared by the six peer methods below: traces the peer with the given format, then calls the
// chosen PEAppRep method, or returns 1 when there is no rep.
PEResult PEApp::PeerCall(const char* format, const PEID& peer,
                         PEResult (PEAppRep::*operation)(const PEID&))
{
    Trace2(format, peer.ToString().GetString());
    PEAppRep* rep = Body();
    return rep ? (rep->*operation)(peer) : PEResult(1);
}

PEResult PEApp::NotifyConnect()
{
    PEAppRep* rep = Live("NotifyConnect:");
    return rep ? rep->NotifyConnect() : PEResult(1);
}

PEResult PEApp::NotifyReceive(PEPacket packet)
{
    PEAppRep* rep = Live("NotifyReceive:");
    if (!rep) {
        // The rep's NotifyReceive takes over the packet, so without a rep it is destroyed here and
        // the caller has the same duty in both cases.
        packet.Destroy();
        return PEResult(1);
    }
    return rep->NotifyReceive(packet);
}

PEResult PEApp::NotifyAck(uint32_t ackOrNak)
{
    PEAppRep* rep = Live("NotifyAck:");
    return rep ? rep->NotifyAck(ackOrNak) : PEResult(1);
}

PEResult PEApp::NotifyTerminate()
{
    PEAppRep* rep = Live("NotifyTerminate:");
    return rep ? rep->NotifyTerminate() : PEResult(1);
}

PEResult PEApp::NotifyGone(bool closeWhenLast)
{
    PEAppRep* rep = Live("NotifyGone:");
    return rep ? rep->NotifyGone(closeWhenLast) : PEResult(1);
}

PEResult PEApp::DcpPeer(const PEID& peer)
{
    return PeerCall("DcpPeer:<%s>", peer, &PEAppRep::DcpPeer);
}

PEResult PEApp::DcrPeer(const PEID& peer)
{
    return PeerCall("DcrPeer:<%s>", peer, &PEAppRep::DcrPeer);
}

PEResult PEApp::DcoPeer(const PEID& peer)
{
    return PeerCall("DcoPeer:<%s>", peer, &PEAppRep::DcoPeer);
}

PEResult PEApp::DccPeer(const PEID& peer)
{
    return PeerCall("DccPeer:<%s>", peer, &PEAppRep::DccPeer);
}

PEResult PEApp::ListenPeer(const PEID& peer)
{
    return PeerCall("ListenPeer:<%s>", peer, &PEAppRep::ListenPeer);
}

PEResult PEApp::UnListenPeer(const PEID& peer)
{
    return PeerCall("UnListenPeer:<%s>", peer, &PEAppRep::UnListenPeer);
}
