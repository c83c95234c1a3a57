/*
 * Runs one communication path to a far machine, carrying local packets out through a send queue
 * and bringing the driver's frames in as packets. Execute, Reply, Ack and Cancel serve both
 * directions: a valid client means outbound, an empty one means the packet came from the line or
 * from the path itself. Between calls, m_pairs matches local command IDs with far ones, and
 * m_waiting holds local commands whose answer must come over the line. Opening and the last close
 * only start in the medium; the command rests in m_pending until a later Notify event answers it.
 */
#include "PEConnRep.h"

#include <cstring>
#include <new>
#include <vector>

#include "PEAppEntry.h"
#include "PEAppRep.h"
#include "PECmdRep.h"
#include "PEConnPacket.h"
#include "PEMedium.h"
#include "PEPacketRecord.h"
#include "PEPeerRep.h"
#include "PETrace.h"

namespace {

// These give an ID of one kind that IsValid rejects. They stand for "none" in members and results,
// and fill the unused half of a table lookup key.
PEID NoPeer() { return MakeIDP(MakeInvalidID(), 0); }
PEID NoPath() { return MakeIDH(MakeInvalidID(), 0); }
PEID NoMachine() { return MakeIDM(MakeInvalidID(), 0); }
PEID NoCommand() { return MakeIDC(MakeInvalidID(), 0); }
PEID NoNumber() { return MakeIDN(MakeInvalidID(), 0); }
PEID NewPacketID() { return MakeIDp(MakeInvalidID(), 1); }

// The peer is looked up by ID at each use instead of being held, because it can be removed while
// the path lives. The result may therefore be invalid.
PEPeer LivePeer(const PEID& id)
{
    return PEPeer(id.IfKindP(), 0, CString(), CString(), CString(), CString(), CString(), CString(), NoMachine());
}

// Builds the success answer to a path command: four addresses and no records. Reply uses the first
// address to find the receiver, so the order of the arguments decides who gets the packet.
PEPacket Reply2801(const PEID& s0, const PEID& s1, const PEID& s2, const PEID& s3)
{
    PEPacket reply;
    reply.CreateInter(NewPacketID(), 1, 0x2801, s0, s1, s2, s3, 0, nullptr);
    return reply;
}

// The shortest line frame the packet reader can take: its header without a record count.
const uint32_t kShortestFrame = 6 + PEConnPacket::ShortLength;

}  // namespace

// ---- correspondence table ---------------------------------------------------------------

uint32_t PEPairEntry::IsEqual(const PEListItem& other) const
{
    // One matching half is enough, so the same Find serves lookups from either side. The probe
    // carries the wanted ID in one half and NoCommand() in the other; list items of another type
    // never match.
    const PEPairEntry* pair = dynamic_cast<const PEPairEntry*>(&other);
    return pair && (pair->m_engine == m_engine || pair->m_far == m_far);
}

// The table owns the pair once AddHead returns 0. On any other result it is still ours and is
// deleted here.
PEResult PEConnRep::AddPair(PEList& table, const PEID& engine, const PEID& far)
{
    PEPairEntry* pair = new PEPairEntry(engine, far);
    if (table.AddHead(pair).Get() != 0) {
        delete pair;
        return PEResult(1);
    }
    return PEResult(0);
}

// Translates a local command ID to the far machine's number, as outgoing answers need. NoCommand()
// comes back when there is no pair.
PEID PEConnRep::FindPartner(PEList& table, const PEID& engine)
{
    const PEPairEntry* pair = dynamic_cast<const PEPairEntry*>(table.Find(PEPairEntry(engine, NoCommand())));
    return pair ? pair->GetFar() : NoCommand();
}

// The reverse lookup, from the far number to the local command, used when the line repeats a
// number or cancels a request.
PEID PEConnRep::FindPartner2(PEList& table, const PEID& far)
{
    const PEPairEntry* pair = dynamic_cast<const PEPairEntry*>(table.Find(PEPairEntry(NoCommand(), far)));
    return pair ? pair->GetEngine() : NoCommand();
}

// Remove unlinks the item and hands it back, so it must be deleted here. The result is 1 when no
// pair holds the ID, which callers may ignore.
PEResult PEConnRep::RemovePair(PEList& table, const PEID& engine)
{
    PEListItem* item = table.Remove(PEPairEntry(engine, NoCommand()));
    if (!item)
        return PEResult(1);
    delete item;
    return PEResult(0);
}

// ---- life -------------------------------------------------------------------------------

PEConnRep::PEConnRep(const PEID& id, const CString& medium, const PEID& peer)
    : PEObjRep(id, 0, 1), m_medium(medium), m_queue(id, medium), m_openCount(0), m_farMachine(NoMachine()),
      m_peer(peer), m_connStatus(INITIAL), m_pending(NoCommand()), m_fromLine(false)
{
}

// Commands left in m_waiting get no answer here. Vanish and NotifyClose tell them before they
// destroy the path.
PEConnRep::~PEConnRep()
{
    m_pairs.RemoveAll();
    m_waiting.RemoveAll();
}

const char* PEConnRep::GetStatusName(uint32_t status)
{
    switch (status) {
    case INVALID: return "INVALID";
    case INITIAL: return "INITIAL";
    case READY: return "READY";
    case WAIT_OPEN: return "WAIT_OPEN";
    case WAIT_CLOSE: return "WAIT_CLOSE";
    case WAIT_CALLED: return "WAIT_CALLED";
    case WAIT_ERRCLOSE: return "WAIT_ERRCLOSE";
    case WAIT_UNLISTEN: return "WAIT_UNLISTEN";
    case DELETED: return "DELETED";
    default: return "UNKNOWN";
    }
}

// No transition is checked here; each caller must test the current status before it moves the path
// on.
void PEConnRep::SetStatus(uint32_t status)
{
    Trace("PEConnRep::SetStatus (%s -> %s)", GetStatusName(m_connStatus), GetStatusName(status));
    m_connStatus = status;
}

// Reading the pending command also clears it, so one command is not answered twice when several
// events follow each other.
PEID PEConnRep::TakeConnID()
{
    const PEID pending = m_pending;
    m_pending = NoCommand();
    return pending;
}

// A handle made from the path's own ID. It is passed as the client to commands and other objects,
// so that what they send back has a valid client and is treated as outbound.
PEObj PEConnRep::Self() const
{
    return PEObj::Create(GetID(), 0, 0);
}

bool PEConnRep::MediumLive()
{
    if (FindMedium(m_medium).IsValid())
        return true;
    Trace("CMA <%s> が見つかりません。", m_medium.GetString());
    return false;
}

// Ends the path at once, for cases where no close by the driver is to be awaited.
PEResult PEConnRep::Vanish()
{
    // No close event follows a vanish: the commands whose answer was to come over the path
    // are told now that it has gone, as the close would have told them.
    if (!m_waiting.IsEmpty())
        SendPacketFor(m_waiting);
    SetStatus(DELETED);
    return ForceDestroy();
}

// A result of 0 does not mean that the path is gone. From READY or WAIT_CALLED the medium is asked
// to close and the object lives on until NotifyClose destroys it; a second call during that wait
// changes nothing. If the medium is missing or refuses the close, no event can be relied on and
// the path vanishes immediately.
PEResult PEConnRep::Destroy()
{
    switch (m_connStatus) {
    case READY:
    case WAIT_CALLED: {
        const bool open = m_connStatus == READY;
        Trace(open ? "通信路がオープンされている。通信路にクローズを投げる。"
                   : "待ち受け中。通信路に待ち受け中断を依頼する。");
        PEMedium medium = FindMedium(m_medium);
        if (!medium.IsValid()) {
            Trace("CMA <%s> が見つからないので、即消滅。", m_medium.GetString());
            return Vanish();
        }
        const int result = medium.Close(GetID());
        if (result != 0) {
            Trace("cmaClose に失敗したので、即消滅。<ecode=%d>", result);
            return Vanish();
        }
        // The two wait states must stay distinct: NotifyClose uses them to decide whether
        // applications are told of a lost connection and which handle the peer has to forget.
        SetStatus(open ? WAIT_CLOSE : WAIT_UNLISTEN);
        Trace("NotifyClose 待ちに入る。");
        return PEResult(0);
    }
    case WAIT_CLOSE:
    case WAIT_UNLISTEN:
        Trace("Notify Close 待ちなので引き続き待つ。");
        return PEResult(0);
    default:
        // WAIT_ERRCLOSE also ends here, although ForcedClose has already asked the medium to
        // close.
        Trace("通信路はオープンされていないので、即消滅。");
        // The command waiting for the open would otherwise wait for ever: it has no server
        // whose time-out could end it.
        if (m_connStatus == WAIT_OPEN && m_pending.IsValid())
            AnswerPending(MakeOtherError(18));
        return Vanish();
    }
}

// ---- answering the pending command ---------------------------------------------------------

void PEConnRep::AnswerPending(PEPacket packet)
{
    // An error packet has no route yet, so the pending command is taken and put in front. A
    // success packet arrives with its route complete, its caller having taken the pending ID
    // already. An error with nobody pending has no receiver and is destroyed.
    if (packet.IsError()) {
        const PEID pending = TakeConnID();
        if (!pending.IsValid()) {
            packet.Destroy();
            return;
        }
        packet.PushRoute0(pending);
    }
    // The empty client selects the inbound branch of Reply. Outside NotifyReceive m_fromLine is
    // false, so the command need not be listed in m_waiting.
    PEPacket answer = Self().Reply(packet, PEObj());
    // An answer of 0x0801 means that the packet was taken over and must be left alone. With any
    // other answer it is still ours to destroy.
    if (!answer.GetBody() || answer.GetCode() != 0x0801)
        packet.Destroy();
    answer.Destroy();
}

// ---- Execute ----------------------------------------------------------------------------

PEPacket PEConnRep::SendOrError(PEPacket& packet, PEObj& client)
{
    // Zero says only that the packet was accepted for sending. Its fate shows later, in
    // NotifyTransmit, NotifyError or NotifySendabort.
    if (Sendpacket(packet, client).Get() != 0)
        return MakeSendError(4);
    return MakeReplyPacket(0x0801);
}

// Local requests fall into three groups. 0x0001 expects nothing from the line and is answered as
// soon as it is accepted; 0x0101 and 0x0301 are answered later by the far machine; the 0x21xx
// codes act on the path itself and are not sent.
PEPacket PEConnRep::Execute(PEPacket packet, PEObj client)
{
    Trace("Execute:");
    if (!client.IsValid())
        return ExecuteFar(packet);
    const uint16_t code = packet.GetCode();
    switch (code) {
    case 0x0001:
        // The third route's entry, where ExecuteFar places a path ID, is taken off, and the far
        // machine goes on the second route for the journey over the line.
        packet.PopRoute2();
        packet.PushRoute1(m_farMachine);
        return SendOrError(packet, client);
    case 0x0101:
    case 0x0301: {
        const PEID sender = packet.GetAddr0().IfKindC();
        // The sender is listed before the send, because Reply refuses an answer from the line
        // whose command is not in m_waiting.
        PEIDItem::AddTo(m_waiting, sender);
        packet.PopRoute2();
        packet.PushRoute1(m_farMachine);
        if (Sendpacket(packet, client).Get() != 0) {
            // Not sent: no answer will come over the line for it.
            PEIDItem::RemoveFrom(m_waiting, sender);
            return MakeSendError(4);
        }
        // A packet without a body means "no answer yet". The command hears later through Reply, or
        // through SendPacketFor if the path closes first.
        return PEPacket();
    }
    // 0x210E and 0x2111 share Close: the first gives up one handle, the second closes the path
    // whatever the count.
    case 0x2106: return ExecDcg(packet, client);
    case 0x210D: return Open(packet, client);
    case 0x210E: return Close(packet, client, false);
    case 0x210F: return Listen(packet, client);
    case 0x2110: return UnListen(packet, client);
    case 0x2111: return Close(packet, client, true);
    default:
        Trace("変なパケットが来た。cmdtype = <%d>", code);
        return MakeOtherError(1);
    }
}

// Runs a request from the line as a new local command. If far command F arrives and local command
// E is made for it, the pair (E, F) lets a later Reply addressed to E leave addressed to F.
PEPacket PEConnRep::ExecuteFar(PEPacket& packet)
{
    const PEID far = packet.GetAddr0().IfKindC();
    PECommand command(MakeIDC(MakeInvalidID(), 1), 1);
    // A far command number may come again once its request is over: a pair still holding it
    // is stale and goes, so that the new request's answers find their way.
    const PEID stale = FindPartner2(m_pairs, far);
    if (stale.IsValid())
        RemovePair(m_pairs, stale);
    const PEID engine = command.GetTargetID();
    // The pair must exist before Execute runs, since Reply and Ack find the far number only
    // through it.
    AddPair(m_pairs, engine, far);
    // The far number gives way to a zero route of kind H, and this path's ID goes on the third
    // route. The far number survives only in the pair and in the caller's own copy.
    packet.PopRoute0();
    packet.PushRoute0(MakeRouteZero(PEKindH));
    packet.PushRoute2(GetID());
    PEPacket answer = command.Execute(packet, Self());
    // Answered at once: no later Reply of the command will take the pair away.
    if (answer.GetBody())
        RemovePair(m_pairs, engine);
    return answer;
}

// ---- Reply, Ack, Cancel -------------------------------------------------------------------

PEPacket PEConnRep::Reply(PEPacket packet, PEObj client)
{
    Trace("Reply:");
    if (client.IsValid()) {
        const PEID engine = packet.GetAddr0().IfKindC();
        const PEID far = FindPartner(m_pairs, engine);
        if (!far.IsValid())
            return MakeSendError(4);   // nothing on the line waits for this answer
        // The pair goes before the send, so a request has one final answer: a second Reply for the
        // same command gets send error 4, and a failed send does not bring the pair back.
        RemovePair(m_pairs, engine);
        packet.PopRoute0();
        packet.PushRoute0(far);
        packet.PushRoute1(m_farMachine);
        return SendOrError(packet, client);
    }
    // An answer from the line reaches only a command that waits for one over this path; the
    // path's own answers to its pending command take the route as it is.
    const bool waited = PEIDItem::RemoveFrom(m_waiting, packet.GetAddr0().IfKindC()).Get() == 0;
    if (m_fromLine && !waited) {
        Trace("リプライを返す PECommand がない。");
        return MakeOtherError(18);
    }
    // The receiver is built from the first route entry before that entry is popped; what remains
    // of the route leads onward from there.
    const PEObj object = PEObj::Create(packet.GetAddr0(), 0, 0);
    packet.PopRoute0();
    return object.Reply(packet, Self());
}

// Follows the same two directions as Reply but leaves the pair and the m_waiting entry in place,
// because the final answer is still to come.
PEPacket PEConnRep::Ack(PEPacket packet, PEObj client)
{
    Trace("Ack:");
    if (client.IsValid()) {
        const PEID far = FindPartner(m_pairs, packet.GetAddr0().IfKindC());
        if (!far.IsValid())
            return MakeSendError(4);
        packet.PopRoute0();
        packet.PushRoute0(far);
        packet.PushRoute1(m_farMachine);
        return SendOrError(packet, client);
    }
    const PEID target = packet.GetAddr0().IfKindC();
    if (m_fromLine && !m_waiting.Exists(PEIDItem(target))) {
        Trace("リプライを返す PECommand がない。");
        return MakeOtherError(18);
    }
    const PEObj object = PEObj::Create(packet.GetAddr0(), 0, 0);
    packet.PopRoute0();
    return object.Ack(packet, Self());
}

PEPacket PEConnRep::Cancel(PEPacket packet, PEObj client)
{
    Trace("Cancel:");
    if (client.IsValid()) {
        // Once the command is off the list, an answer that was already on its way is refused by
        // Reply instead of reaching a cancelled command.
        PEIDItem::RemoveFrom(m_waiting, packet.GetAddr0().IfKindC());
        packet.PushRoute1(m_farMachine);
        return SendOrError(packet, client);
    }
    // The far number is turned into the local command, and the pair is dropped so that a later
    // Reply from that command is no longer sent over the line.
    const PEID engine = FindPartner2(m_pairs, packet.GetAddr0().IfKindC());
    RemovePair(m_pairs, engine);
    packet.PopRoute2();
    packet.PopRoute1();
    packet.PopRoute0();
    PECommand command(engine, 0);
    return command.Cancel(packet, Self());
}

PEResult PEConnRep::Sendpacket(PEPacket packet, PEObj client)
{
    return SendThroughQueue(*this, m_queue, packet, client);
}

// ---- path commands ------------------------------------------------------------------------

PEPacket PEConnRep::ExecDcg(PEPacket&, PEObj&)
{
    if (m_connStatus != READY) {
        Trace("状態がおかしい。<%s>", GetStatusName(m_connStatus));
        return MakeCmdError(26);
    }
    PEPacketRecord record(m_description, "RPL0");
    // The text was read once, in NotifyOpen, so the driver is not asked here. If it gave none, the
    // reply still goes out with a record count of 0.
    PEPacket reply;
    reply.CreateInter(NewPacketID(), 1, 0x2801, m_farMachine, NoNumber(), NoNumber(), NoNumber(),
                      m_description.IsEmpty() ? 0 : 1, &record);
    return reply;
}

// The first open goes to the medium and is answered later by NotifyOpen; further opens of a READY
// path only add a handle. Two opens thus give m_openCount 2, the first close brings it to 1, and
// the second closes the medium. An open during WAIT_OPEN is refused with 26.
PEPacket PEConnRep::Open(PEPacket& packet, PEObj&)
{
    if (m_connStatus == INITIAL) {
        PEMedium medium = FindMedium(m_medium);
        if (!medium.IsValid()) {
            Trace("CMA <%s> が見つかりません。", m_medium.GetString());
            return MakeOtherError(18);
        }
        Trace("open 処理");
        PEPeer peer = LivePeer(m_peer);
        if (!peer.IsValid()) {
            Trace("PEPeer が見つからない。");
            return MakeOtherError(18);
        }
        if (medium.Open(GetID(), peer.GetDevice(), peer.GetAddress(), peer.GetParam()) != 0) {
            Trace("open 失敗。");
            return MakeCmdError(20);
        }
        // The command is kept only after the medium has accepted the open, so a refusal leaves the
        // path in INITIAL with nobody pending.
        SetConnID(packet.GetAddr0().IfKindC());
        SetStatus(WAIT_OPEN);
        return PEPacket();
    }
    if (m_connStatus == READY) {
        PEPeer peer = LivePeer(m_peer);
        if (!peer.IsValid()) {
            Trace("PEPeer が見つからない。");
            return MakeOtherError(18);
        }
        if (CheckMachineID(peer.GetMachineID().IfKindM()).Get() != 0) {
            Trace("マシン ID の照合に失敗。");
            return MakeCmdError(20);
        }
        Trace("多重オープン成功");
        ++m_openCount;
        const PEID zero = MakeRouteZero(PEKindN);
        return Reply2801(m_peer, GetID(), zero, zero);
    }
    Trace("状態がおかしい。<%s>", GetStatusName(m_connStatus));
    return MakeOtherError(26);
}

// The last handle of the path goes: the medium closes it, and the command waits in status
// waitStatus for the driver's word.
PEPacket PEConnRep::CloseLastHandle(PEPacket& packet, uint32_t waitStatus)
{
    PEMedium medium = FindMedium(m_medium);
    if (!medium.IsValid()) {
        Trace("CMA <%s> が見つかりません。", m_medium.GetString());
        return MakeOtherError(18);
    }
    Trace("close 処理");
    // A refused close changes neither count, status nor pending command, so the path stays in use
    // and the close can be requested again.
    if (medium.Close(GetID()) != 0) {
        Trace("close 失敗。");
        return MakeCmdError(21);
    }
    // After a forced close the count may stay above zero: with three handles it becomes 2. From
    // here on the status, not the count, shows that the path is closing.
    --m_openCount;
    SetConnID(packet.GetAddr0().IfKindC());
    SetStatus(waitStatus);
    return PEPacket();
}

PEPacket PEConnRep::Close(PEPacket& packet, PEObj&, bool forced)
{
    if (m_connStatus != READY) {
        Trace("状態がおかしい。<%s>", GetStatusName(m_connStatus));
        return MakeCmdError(26);
    }
    if (m_openCount <= 0) {
        Trace("通信路がオープンされていないのにハンドルだけがある。おかしい。");
        return MakeOtherError(18);
    }
    const PEID zero = MakeRouteZero(PEKindN);
    // While other handles remain, an ordinary close is answered at once and the medium is not
    // touched.
    if (!forced && m_openCount > 1) {
        --m_openCount;
        return Reply2801(GetID(), zero, zero, zero);
    }
    return CloseLastHandle(packet, WAIT_CLOSE);
}

PEPacket PEConnRep::ListenReply()
{
    const PEID zero = MakeRouteZero(PEKindN);
    // The second address carries a number: 1 when the peer has no open path, 0 when it has one.
    const bool noOpenPath = !LivePeer(m_peer).GetHandleID().IsValid();
    return Reply2801(m_peer, MakeIDG(PENumber(noOpenPath ? 1u : 0u)), zero, zero);
}

// Unlike Open, this is answered at once, since listening needs no event to begin. A second listen
// only raises m_openCount, and each one must be matched by an UnListen.
PEPacket PEConnRep::Listen(PEPacket&, PEObj&)
{
    if (m_connStatus == INITIAL) {
        PEMedium medium = FindMedium(m_medium);
        if (!medium.IsValid()) {
            Trace("CMA <%s> が見つかりません。", m_medium.GetString());
            return MakeOtherError(18);
        }
        Trace("listen 処理");
        PEPeer peer = LivePeer(m_peer);
        if (medium.Listen(GetID(), peer.GetDevice(), peer.GetAddress(), peer.GetParam()) != 0) {
            Trace("listen 失敗。");
            return MakeCmdError(25);
        }
        SetStatus(WAIT_CALLED);
        if (peer.SetListenConnHandle(GetID()).Get() != 0) {
            Trace("PEPeer::m_listenConnhandle を正しく設定できなかった。");
            return MakeOtherError(18);
        }
        ++m_openCount;
        return ListenReply();
    }
    if (m_connStatus == WAIT_CALLED) {
        ++m_openCount;
        return ListenReply();
    }
    Trace("状態がおかしい。<%s>", GetStatusName(m_connStatus));
    return MakeOtherError(26);
}

// Counts down like Close. Only the last listener reaches the medium, and its command then waits in
// WAIT_UNLISTEN for NotifyClose.
PEPacket PEConnRep::UnListen(PEPacket& packet, PEObj&)
{
    if (m_connStatus != WAIT_CALLED) {
        Trace("状態がおかしい。<%s>", GetStatusName(m_connStatus));
        return MakeCmdError(26);
    }
    if (m_openCount <= 0) {
        Trace("通信路がオープンされていないのにハンドルだけがある。おかしい。");
        return MakeOtherError(18);
    }
    if (m_openCount > 1) {
        --m_openCount;
        const PEID zero = MakeRouteZero(PEKindN);
        return Reply2801(m_peer, zero, zero, zero);
    }
    return CloseLastHandle(packet, WAIT_UNLISTEN);
}

// Besides comparing, this fills m_farMachine, the address put on everything sent over the line.
// The driver is asked once and the ID is kept, so the check has to run before the path becomes
// READY.
PEResult PEConnRep::CheckMachineID(const PEID& required)
{
    Trace("マシン ID の照合");
    if (!m_farMachine.IsValid()) {
        Trace("CMA から、通信先マシン ID を聞き出します。");
        PEMedium medium = FindMedium(m_medium);
        if (!medium.IsValid()) {
            Trace("CMA <%s> が見つかりません。", m_medium.GetString());
            return PEResult(1);
        }
        unsigned char bytes[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        if (medium.Ctrl(GetID(), 0x02, bytes) != 0) {
            Trace("CMA からマシン ID を取得できなかった。");
            return PEResult(1);
        }
        m_farMachine = MakeIDMFromBytes(bytes, 0);
        Trace("通信路のマシン ID は <%s> です。", m_farMachine.ToString().GetString());
    }
    // A peer without a required machine accepts any partner. The test comes after the query so
    // that m_farMachine is filled in that case too.
    if (!required.IsValid()) {
        Trace("通信先のマシンは誰でもいいらしい。");
        return PEResult(0);
    }
    if (required != m_farMachine) {
        Trace("照合失敗（要求 ID <%s>, 通信先 ID <%s>）", required.ToString().GetString(),
              m_farMachine.ToString().GetString());
        return PEResult(1);
    }
    Trace("照合ＯＫ");
    return PEResult(0);
}

CString PEConnRep::GetMachineDesc()
{
    Trace2("GetMachineDesc ()");
    if (m_connStatus != READY) {
        Trace2("状態が変。機器情報獲得に失敗。<%s>", GetStatusName(m_connStatus));
        return CString();
    }
    PEMedium medium = FindMedium(m_medium);
    if (!medium.IsValid()) {
        Trace("CMA <%s> が見つかりません。", m_medium.GetString());
        return CString();
    }
    std::vector<char> area(1024, 0);
    if (medium.Ctrl(GetID(), 0x06, area.data()) != 0) {
        Trace("CMA から機器情報を取得できなかった。");
        return CString();
    }
    // A driver may fill the whole area without ending the text.
    const size_t length = strnlen(area.data(), area.size());
    // If all 1024 bytes are used, length is 1024 and no zero ends the area; the std::string
    // supplies the one that CString reads up to.
    const CString text(std::string(area.data(), length).c_str());
    Trace2("通信先の機器情報は <%s> です。", text.GetString());
    return text;
}

// ---- the driver's events ------------------------------------------------------------------

PEResult PEConnRep::ForcedClose()
{
    PEMedium medium = FindMedium(m_medium);
    // The close is requested before the pending command hears of the failure, but the result is
    // acted on afterwards, because Vanish changes the status that the next test reads.
    const int result = medium.Close(GetID());
    if (m_connStatus == WAIT_OPEN)
        AnswerPending(MakeOtherError(20));
    if (result != 0) {
        // No close event will come for a close the driver refused.
        Vanish();
        return PEResult(1);
    }
    // The path now waits for NotifyClose, which destroys it. The result is 1 even here, since for
    // NotifyOpen's caller the open has failed.
    SetStatus(WAIT_ERRCLOSE);
    return PEResult(1);
}

void PEConnRep::ForgetInFlight()
{
    // A SYN or ASY whose send fails is answered by the queue: no answer for it will come over
    // the line, and its command number may later belong to another command.
    const _packetentry* entry = m_queue.GetInFlight();
    if (entry)
        PEIDItem::RemoveFrom(m_waiting, entry->GetClientID());
}

// WAIT_OPEN means that a local Open is pending; INITIAL means that NotifyCalled has just made this
// path for an incoming call and nobody waits. Peer, machine and queue must all be in order before
// applications are told, and a failure in any of them closes the path.
PEResult PEConnRep::NotifyOpen()
{
    if (m_connStatus != WAIT_OPEN && m_connStatus != INITIAL) {
        Trace("状態が変。status = <%s>", GetStatusName(m_connStatus));
        return PEResult(1);
    }
    if (!FindMedium(m_medium).IsValid()) {
        Trace("CMA <%s> が見つかりません。", m_medium.GetString());
        if (m_connStatus == WAIT_OPEN)
            AnswerPending(MakeOtherError(18));
        // AnswerPending has already taken the pending command, so Destroy finds none and does not
        // answer it again.
        Destroy();
        return PEResult(1);
    }
    PEPeer peer = LivePeer(m_peer);
    if (!peer.IsValid()) {
        Trace("PEPeer が見つからない。通信路を強制クローズします。");
        return ForcedClose();
    }
    if (CheckMachineID(peer.GetMachineID().IfKindM()).Get() != 0) {
        Trace("マシン ID の照合に失敗。通信路を強制クローズします。");
        return ForcedClose();
    }
    if (m_queue.NotifyConnect().Get() != 0) {
        Trace("通信キューの初期化に失敗。通信路を強制クローズします。");
        return ForcedClose();
    }
    Trace("オープン成功。");
    NotifyAllApps(m_peer);
    ++m_openCount;
    peer.SetFirstConn(GetID());
    if (m_connStatus == WAIT_OPEN) {
        // The ID is taken here because AnswerPending adds it only to error packets. In this reply
        // it is the second address, reached after the peer.
        const PEID pending = TakeConnID();
        if (pending.IsValid())
            AnswerPending(Reply2801(m_peer, pending, m_peer, GetID()));
    }
    SetStatus(READY);
    // GetMachineDesc returns an empty text in any status but READY, so the status has to be set
    // first.
    m_description = GetMachineDesc();
    return PEResult(0);
}

// The listening path stays in WAIT_CALLED and can take more calls; each accepted call gets a path
// object of its own.
PEResult PEConnRep::NotifyCalled(const CString& caller)
{
    Trace("NotifyCalled : from <%s>", caller.GetString());
    if (m_connStatus != WAIT_CALLED) {
        PETraceLine(PETraceChannel1, "%s", "待ち受け状態でない peer_handle に CMA_NOTIFY_CALLED が来た。");
        return PEResult(1);
    }
    PEMedium medium = FindMedium(m_medium);
    if (!medium.IsValid()) {
        Trace("CMA <%s> が見つかりません。", m_medium.GetString());
        SetStatus(INVALID);
        return PEResult(1);
    }
    const PEID accepted = MakeIDH(MakeInvalidID(), 1);
    const int result = medium.Accept(GetID(), accepted);
    // This result ends the event without a new path and without counting as a failure.
    if (result == -8)
        return PEResult(0);
    if (result != 0) {
        Trace("cmaAccept 失敗。");
        return PEResult(1);
    }
    Trace("cmaAccept success: newhandle = %s", accepted.ToString().GetString());
    PEConnection path(accepted, m_medium, m_peer, 1);
    // The new path is still INITIAL, so NotifyOpen completes it with no command to answer. On
    // failure it has already closed or destroyed the new path, and the listener is unaffected.
    if (path.NotifyOpen().Get() != 0) {
        Trace("新しい通信路を初期化できなかった。");
        return PEResult(1);
    }
    return PEResult(0);
}

PEResult PEConnRep::NotifyClose()
{
    // The status at entry steers every later step, so it is read once before any answer goes out.
    const uint32_t status = m_connStatus;
    switch (status) {
    case READY: case WAIT_CLOSE: case WAIT_ERRCLOSE: case WAIT_UNLISTEN: case DELETED:
        break;
    default:
        Trace("状態がおかしいので無視します。<%s>", GetStatusName(status));
        return PEResult(1);
    }
    // The end of listening is not the loss of a connection, so applications are not told of it.
    if (status != WAIT_UNLISTEN)
        NotifyAllAppsDcc(m_peer);
    // Commands whose answer can no longer come over the line are told before the closing command
    // is answered and the path goes.
    SendPacketFor(m_waiting);
    const PEID zero = MakeRouteZero(PEKindN);
    if (status == WAIT_CLOSE) {
        const PEID pending = TakeConnID();
        if (pending.IsValid())
            AnswerPending(Reply2801(pending, GetID(), zero, zero));
    } else if (status == WAIT_UNLISTEN) {
        const PEID pending = TakeConnID();
        if (pending.IsValid()) {
            PEPacket reply = Reply2801(m_peer, pending, m_peer, zero);
            // The answer goes to the command through the peer. A peer removed meanwhile (another
            // application's SHUTDOWN of it) would drop it and leave the command waiting for good,
            // so it then goes straight to the command, as the peer would have passed it on.
            if (!LivePeer(m_peer).IsValid())
                reply.PopRoute0();
            AnswerPending(reply);
        }
    }
    const PEID self = GetID();
    ForceDestroy();
    PEPeer peer = LivePeer(m_peer);
    PEPeerRep* rep = peer.GetRep();
    if (!rep)
        return PEResult(1);
    // Only the path the peer remembers is forgotten: an accepted call may have taken its place.
    if (status == WAIT_UNLISTEN)
        return rep->GetListenConnHandle() == self ? peer.SetListenConnHandle(NoPath()) : PEResult(0);
    return rep->GetHandleID() == self ? peer.SetFirstConn(NoPath()) : PEResult(0);
}

// Reads and clears the driver's error, then acts on the path's status alone: an open or close in
// progress fails, otherwise the error is charged to the packet being sent.
PEResult PEConnRep::NotifyError()
{
    Trace("エラーの内容を CMA に聞く。");
    PEMedium medium = FindMedium(m_medium);
    if (!medium.IsValid()) {
        Trace("CMA <%s> が見つかりません。", m_medium.GetString());
        SetStatus(INVALID);
        return PEResult(1);
    }
    uint32_t bits = 0;
    if (medium.Ctrl(GetID(), 0x20, &bits) != 0) {
        Trace2("エラーコード取得失敗。");
        bits = 0;
    }
    uint32_t area = 0;
    if (medium.Ctrl(GetID(), 0x21, &area) != 0)
        Trace("エラー情報クリア失敗。");
    // Several bits may be set together: 0x0041 traces the texts for 0x0001 and 0x0040. They serve
    // the trace only and do not change what follows.
    static const struct { uint32_t bit; const char* text; } kBits[] = {
        {0x0001, "受信バッファがオーバーフローした。"}, {0x0002, "送信バッファが一杯。"},
        {0x0004, "通信先からの応答がない。"},           {0x0008, "通信異常が発生。"},
        {0x0010, "通信先が busy。"},                    {0x0020, "通信デバイスは使用中。"},
        {0x0040, "接続が切れた。"},                     {0x0100, "通信路のタイムアウト。"},
        {0x0200, "下位層のエラー。"},                   {0x0400, "受信エラー。"},
        {0x0800, "送信エラー。"},                       {0x1000, "送信を拒否された。"},
        {0x8000, "致命的なエラー。"}};
    for (const auto& b : kBits)
        if (bits & b.bit)
            Trace2("%s", b.text);
    switch (m_connStatus) {
    case WAIT_OPEN:
    case WAIT_ERRCLOSE:
        Trace("オープンエラー");
        AnswerPending(MakeCmdError(20));
        // The answer goes first so that Destroy finds nobody pending; in both of these states it
        // then removes the path at once.
        Destroy();
        return PEResult(0);
    case WAIT_CLOSE:
        Trace("クローズエラー。");
        AnswerPending(MakeCmdError(21));
        // In WAIT_CLOSE, Destroy only goes on waiting. The path lasts until NotifyClose, which
        // then finds no pending command.
        Destroy();
        return PEResult(0);
    default:
        break;
    }
    if (m_queue.IsWaitAck()) {
        Trace("送信エラー発生。通信路の状態を戻し、アプリに通知する。");
        // This reads the queue's entry in flight, so it must come before NotifyAck, which reports
        // that send as finished.
        ForgetInFlight();
        m_queue.NotifyAck(1);
        if (m_pending.IsValid())
            AnswerPending(MakeSendError(30));
        return PEResult(0);
    }
    Trace("変なエラーを受けた。無視する。<%s>", GetStatusName(m_connStatus));
    return PEResult(1);
}

// Takes one frame from the driver through length check, reading, parsing and conversion; a failure
// at any stage drops the frame and returns 1. The packet then goes through the same four methods
// as local traffic, with an empty client.
PEResult PEConnRep::NotifyReceive()
{
    PEMedium medium = FindMedium(m_medium);
    if (!medium.IsValid()) {
        Trace("CMA <%s> が見つかりません。", m_medium.GetString());
        return PEResult(1);
    }
    uint32_t length = 0;
    // The length is asked for before reading. It must be at least 28, that is 6 plus the short
    // length of 22, and at most PEMaxLineFrame.
    const int result = medium.Ctrl(GetID(), 0x0E, &length);
    if (result != 0) {
        Trace("CMA のエラー。ecode:<%d>", result);
        return PEResult(1);
    }
    // The announced length is the driver's word: one that no line frame can have is refused
    // before anything is allocated, and the frame is let go at the driver.
    if (length < kShortestFrame || length > PEMaxLineFrame) {
        Trace("パケットを受け損ねた。getlen = <%d>", static_cast<int>(length));
        unsigned char scratch[1];
        medium.Recv(GetID(), scratch, 0);
        return PEResult(1);
    }
    std::vector<unsigned char> buffer;
    try {
        buffer.resize(length);
    } catch (const std::bad_alloc&) {
        Trace("パケットを受け損ねた。getlen = <%d>", 0);
        unsigned char scratch[1];
        medium.Recv(GetID(), scratch, 0);
        return PEResult(1);
    }
    const int got = medium.Recv(GetID(), buffer.data(), static_cast<int32_t>(length));
    // Only a complete frame is parsed; a shorter count or an error code from the driver drops it.
    if (got != static_cast<int>(length)) {
        Trace("パケットを受け損ねた。getlen = <%d>", got);
        return PEResult(1);
    }
    PEPacket packet;
    packet.CreateFromWire(NewPacketID(), buffer.data(), length);
    if (!packet.GetBody()) {
        Trace("パケットを作り損ねた。");
        return PEResult(1);
    }
    if (packet.ConnToInter().Get() != 0) {
        Trace("外部パケットから内部パケットに変換できない。");
        packet.Destroy();
        return PEResult(1);
    }
    // The far number is saved now because the handlers pop it from the route, and an immediate
    // answer must carry it.
    const PEID far = packet.GetAddr0().IfKindC();
    const uint16_t code = packet.GetCode();
    const PEObj self = Self();
    PEPacket answer;
    // Raised only around the dispatch. It makes Reply and Ack demand an entry in m_waiting, which
    // the path's own answers do not need.
    m_fromLine = true;
    switch (code) {
    case 0x0001: case 0x0101: case 0x0301:
        Trace("Execute Command.");
        answer = self.Execute(packet, PEObj());
        break;
    case 0x0401:
        Trace("Ack Command.");
        answer = self.Ack(packet, PEObj());
        break;
    case 0x0801: case 0x1801: case 0x1802:
        Trace("Reply Command.");
        answer = self.Reply(packet, PEObj());
        break;
    case 0x0C01:
        Trace("Cancel Command.");
        answer = self.Cancel(packet, PEObj());
        break;
    default:
        Trace("へんなコマンド。");
        answer = MakeOtherError(1);
        break;
    }
    m_fromLine = false;
    // An error answer means that no one took the packet over, so it is destroyed here. The mask
    // picks codes such as 0x2801, where 0x2801 & 0x6000 is 0x2000.
    if (answer.IsError() || (code & 0x6000) == 0x2000) {
        Trace("パケットを送り損ねたのでこちらでパケットを破棄する。");
        packet.Destroy();
    }
    // Bit 0x0100 marks requests that want an answer: 0x0101 and 0x0301 have it, 0x0001 and 0x0801
    // do not. An answer without a body means that the command will reply later through Reply.
    if ((code & 0x0100) && answer.GetBody()) {
        answer.PushRoute0(far);
        answer.PushRoute1(m_farMachine);
        const PEResult sent = Sendpacket(answer, PEObj());
        // An answer accepted for sending belongs to the queue; only a refused one is destroyed
        // here.
        if (sent.Get() != 0)
            answer.Destroy();
        return sent;
    }
    answer.Destroy();
    return PEResult(0);
}

// The driver has finished a send. NotifyAck(0) reports success to the queue, where the error paths
// pass 1 or 0x201.
PEResult PEConnRep::NotifyTransmit()
{
    Trace("NotifyTransmit");
    if (m_connStatus != READY) {
        Trace("状態が変。Status = <%s>", GetStatusName(m_connStatus));
        return PEResult(1);
    }
    if (m_queue.NotifyAck(0).Get() != 0) {
        Trace("キューの状態変更に失敗。");
        return PEResult(1);
    }
    return PEResult(0);
}

PEResult PEConnRep::NotifyGetheader()
{
    Trace("現実装では何もしない。");
    return PEResult(0);
}

PEResult PEConnRep::NotifyRecvabort()
{
    Trace("エンジンは何もしなくてよい。");
    return PEResult(1);
}

PEResult PEConnRep::NotifySendabort()
{
    Trace("キューに、送信失敗を通知する。");
    // The m_waiting entry is removed while the queue still knows which packet was in flight;
    // NotifyAck then reports the abort.
    ForgetInFlight();
    return m_queue.NotifyAck(0x201);
}

// ---- the handle ---------------------------------------------------------------------------

PEConnection::PEConnection(const PEID& id, const CString& medium, const PEID& peer, int create)
{
    // With create set, a new body is made and bound to the ID. Otherwise the existing body of that
    // ID is looked up, and medium and peer are not used.
    if (create)
        BindNew(id, new PEConnRep(id, medium, peer));
    else
        ResolveAs<PEConnRep>(id);
}

PEID PEConnection::GetPeerID()
{
    PEConnRep* rep = GetRep();
    if (!rep) {
        Trace("%s", PENoBodyText);
        return NoPeer();
    }
    return rep->GetPeerID();
}

// Each generated method finds the path's body and calls the method of the same name on it. With no
// body the result is 1, so an event for a path that has gone does no work.
#define PE_NOTIFY_FORWARDER(name)                      \
    PEResult PEConnection::name()                      \
    {                                                  \
        PEConnRep* rep = Forward(#name);               \
        return rep ? rep->name() : PEResult(1);        \
    }

PE_NOTIFY_FORWARDER(NotifyOpen)
PE_NOTIFY_FORWARDER(NotifyClose)
PE_NOTIFY_FORWARDER(NotifyError)
PE_NOTIFY_FORWARDER(NotifyReceive)
PE_NOTIFY_FORWARDER(NotifyTransmit)
PE_NOTIFY_FORWARDER(NotifyGetheader)
PE_NOTIFY_FORWARDER(NotifyRecvabort)
PE_NOTIFY_FORWARDER(NotifySendabort)

PEResult PEConnection::NotifyCalled(const CString& caller)
{
    // Written out by hand because the macro makes only methods without parameters.
    PEConnRep* rep = Forward("NotifyCalled");
    return rep ? rep->NotifyCalled(caller) : PEResult(1);
}
