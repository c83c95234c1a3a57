/*
 * Keeps communication partners findable and tied to their paths. Creating a peer through the
 * handle registers it and then runs Start, which needs the medium before it enters the peer in the
 * shared list; searches by text walk that list and resolve each identifier back to the live peer.
 * Requests reach Execute and are answered here or handed to a path, while later answers come
 * through Reply and go to the command named in slot 0. A count of registrations decides when an
 * ordinary release ends the peer, and Destroy closes its paths and takes it off the list.
 */
#include "PEPeerRep.h"

#include "PEAppRep.h"
#include "PECmdRep.h"
#include "PEConnRep.h"
#include "PEMedium.h"
#include "PEPacketRecord.h"
#include "PETrace.h"

namespace {

// These four give an identifier of their kind without a value, used for "none" and for arguments
// that a look-up ignores.
PEID NoPath() { return MakeIDH(MakeInvalidID(), 0); }
PEID NoMachine() { return MakeIDM(MakeInvalidID(), 0); }
PEID NoPeer() { return MakeIDP(MakeInvalidID(), 0); }
PEID NoNumber() { return MakeIDN(MakeInvalidID(), 0); }
// The 1 asks for a new number, since each reply is registered as a packet of its own.
PEID NewPacketID() { return MakeIDp(MakeInvalidID(), 1); }

// Looks up a registered peer with create flag 0, so the empty texts play no part. The handle may
// have no body, so callers test it or use a getter that copes with that.
PEPeer LivePeer(const PEID& id)
{
    return PEPeer(id.IfKindP(), 0, CString(), CString(), CString(), CString(), CString(), CString(), NoMachine());
}

}  // namespace

// ---- the representative -------------------------------------------------------------------

PEPeerRep::PEPeerRep(const PEID& id, const CString& name, const CString& time, const CString& medium,
                     const CString& device, const CString& address, const CString& param, const PEID& machine)
    : PEObjRep(id, 0, 0), m_name(name), m_time(time), m_medium(medium), m_device(device), m_address(address),
      m_param(param), m_machine(machine), m_counter(1), m_firstConn(NoPath()), m_listenConnhandle(NoPath())
{
}

PEPeerRep::~PEPeerRep() {}

// Must run after the peer is registered. A medium already present is used again, otherwise one is
// created. The list entry comes last, so a peer whose medium fails is not found by text.
bool PEPeerRep::Start()
{
    PEMedium medium = FindMedium(m_medium);
    if (!medium.IsValid())
        medium = CreateMedium(MakeIDm(MakeInvalidID(), 1), m_medium);
    if (!medium.IsValid()) {
        Trace("CMA <%s> のロードに失敗しました。実体を削除します", m_medium.GetString());
        // The peer is not in the list yet; the removal inside Destroy then finds nothing, and its
        // result is ignored.
        Destroy();
        return false;
    }
    AddPeerEntry(PeerList(), GetID());
    return true;
}

PEObj PEPeerRep::Self() const
{
    return PEObj::Create(GetID(), 0, 0);
}

// ExecPath uses the remembered path again for open requests, GetHandleID reports it and CloseConns
// closes it. A second call replaces the identifier without closing the earlier path.
PEResult PEPeerRep::SetFirstConn(const PEID& path)
{
    Trace("SetFirstConn：開いている通信路を覚えておく。<%s>", path.ToString().GetString());
    m_firstConn = path;
    return PEResult(0);
}

PEResult PEPeerRep::SetListenConnHandle(const PEID& path)
{
    Trace("SetListenConnHandle：待ち受けする通信路を覚えておく。<%s>", path.ToString().GetString());
    m_listenConnhandle = path;
    return PEResult(0);
}

PEPacket PEPeerRep::Execute(PEPacket packet, PEObj)
{
    // Codes 0x2105 and 0x2111 share ExecDcr, the latter with forced set; 0x210D and 0x210F share
    // ExecPath, the latter for listening. Any other code gets error number 1 and leaves the peer
    // unchanged.
    switch (packet.GetCode()) {
    case 0x2105: return ExecDcr(packet, false);
    case 0x2106: return ExecDcg(packet);
    case 0x210D: return ExecPath(packet, false);
    case 0x210F: return ExecPath(packet, true);
    case 0x2110: return ExecUnListen(packet);
    case 0x2111: return ExecDcr(packet, true);
    default:
        Trace("変なコマンドが来た。");
        return MakeOtherError(1);
    }
}

// The counter starts at 1 for the creator and CountUp adds one per further registration. With two
// registrations the first unforced request takes it from 2 to 1 and the peer stays; the second
// reaches 0 and destroys it. A forced request ignores the count. The reply is the same in each
// case.
PEPacket PEPeerRep::ExecDcr(PEPacket&, bool forced)
{
    Trace("ExecDcr:");
    // Copied before Destroy, because the reply names this peer and no member is read once it has
    // been destroyed.
    const PEID self = GetID();
    if (!forced)
        --m_counter;
    if (forced || m_counter <= 0)
        Destroy();
    const PEID zero = MakeRouteZero(PEKindN);
    PEPacket reply;
    reply.CreateInter(NewPacketID(), 1, 0x2801, self, zero, zero, zero, 0, nullptr);
    return reply;
}

PEPacket PEPeerRep::ExecDcg(PEPacket&)
{
    Trace("ExecDcg:");
    // All six records have the same tag, so the receiver can tell them apart only by their order,
    // which must stay as it is.
    const PEPacketRecord records[6] = {
        PEPacketRecord(m_name, "RPL0"),   PEPacketRecord(m_time, "RPL0"),    PEPacketRecord(m_medium, "RPL0"),
        PEPacketRecord(m_device, "RPL0"), PEPacketRecord(m_address, "RPL0"), PEPacketRecord(m_param, "RPL0")};
    PEPacket reply;
    reply.CreateInter(NewPacketID(), 1, 0x2801, m_machine, NoNumber(), NoNumber(), NoNumber(), 6, records);
    return reply;
}

// Reuses the remembered path for this purpose, or makes a new one on the peer's medium. A new path
// is not stored here; that happens through SetFirstConn or SetListenConnHandle.
PEPacket PEPeerRep::ExecPath(PEPacket& packet, bool listen)
{
    Trace(listen ? "ExecListen:" : "ExecDco:");
    const PEID remembered = listen ? m_listenConnhandle : m_firstConn;
    // Tests only whether an identifier is remembered. If its path no longer exists, the look-up
    // below gives an invalid handle and the request ends with error 18, not with a new path.
    const bool fresh = !remembered.IsValid();
    PEConnection path = fresh ? PEConnection(MakeIDH(MakeInvalidID(), 1), m_medium, GetID(), 1)
                              : PEConnection(remembered, CString(), NoPeer(), 0);
    if (!path.IsValid()) {
        Trace("PEConnection が作成できない。");
        return MakeOtherError(18);
    }
    PEPacket answer = path.Execute(packet, Self());
    // A path made for this request whose open or listen failed at once is known to no one:
    // it goes now instead of staying registered until the engine closes.
    if (fresh && answer.IsError())
        path.Destroy();
    return answer;
}

PEPacket PEPeerRep::ExecUnListen(PEPacket& packet)
{
    Trace("ExecUnListen:");
    // Two different failures: no listening path was ever remembered (command error 29), or one was
    // but it cannot be found any more (other error 18).
    if (!m_listenConnhandle.IsValid())
        return MakeCmdError(29);
    PEConnection path(m_listenConnhandle, CString(), NoPeer(), 0);
    if (!path.IsValid()) {
        Trace("PEConnection が作成できない。");
        return MakeOtherError(18);
    }
    return path.Execute(packet, Self());
}

PEPacket PEPeerRep::Reply(PEPacket packet, PEObj)
{
    // Slot 0 names the waiting command. It is read before PopRoute0 removes it, so that the
    // command receives the packet with its own route entry gone. Without a live command the route
    // is left alone and error 18 goes back.
    PECommand command(packet.GetAddr0().IfKindC(), 0);
    if (!command.IsValid()) {
        Trace("リプライを返す PECommand がない。");
        return MakeOtherError(18);
    }
    packet.PopRoute0();
    return command.Reply(packet, Self());
}

// Looks both paths up by identifier, so one that was never set or has already gone is skipped. The
// result is 0 in every case.
PEResult PEPeerRep::CloseConns()
{
    PEConnection open(m_firstConn, CString(), NoPeer(), 0);
    if (open.IsValid()) {
        Trace("オープンされている通信路がある。クローズします。");
        open.Destroy();
    }
    PEConnection listening(m_listenConnhandle, CString(), NoPeer(), 0);
    if (listening.IsValid()) {
        Trace("待ち受け中の通信路がある。クローズします。");
        listening.Destroy();
    }
    return PEResult(0);
}

PEResult PEPeerRep::Destroy()
{
    // The cleanup runs only while the peer is still valid, and before the base class ends it,
    // since it needs the peer's identifier and remembered paths.
    if (IsValid()) {
        CloseConns();
        RemovePeerEntry(PeerList(), GetID().IfKindP());
    }
    return PEObjRep::Destroy();
}

// ---- the handle ---------------------------------------------------------------------------

PEPeer::PEPeer(const PEID& id, int create, const CString& name, const CString& time, const CString& medium,
               const CString& device, const CString& address, const CString& param, const PEID& machine)
{
    if (!create) {
        ResolveAs<PEPeerRep>(id);
        return;
    }
    BindNew(id, new PEPeerRep(id, name, time, medium, device, address, param, machine));
    // There is no body when registration failed, and Start is then skipped. Start may also destroy
    // the peer, so a caller has to check the handle after creating.
    if (PEPeerRep* rep = GetRep())
        rep->Start();
}

// On a handle without a body, the getters give empty texts or identifiers without a value instead
// of failing.
CString PEPeer::GetName() const { PEPeerRep* r = GetRep(); return r ? r->GetName() : CString(); }
CString PEPeer::GetTime() const { PEPeerRep* r = GetRep(); return r ? r->GetTime() : CString(); }
CString PEPeer::GetMedium() const { PEPeerRep* r = GetRep(); return r ? r->GetMedium() : CString(); }
CString PEPeer::GetDevice() const { PEPeerRep* r = GetRep(); return r ? r->GetDevice() : CString(); }
CString PEPeer::GetAddress() const { PEPeerRep* r = GetRep(); return r ? r->GetAddress() : CString(); }
CString PEPeer::GetParam() const { PEPeerRep* r = GetRep(); return r ? r->GetParam() : CString(); }
PEID PEPeer::GetMachineID() const { PEPeerRep* r = GetRep(); return r ? r->GetMachineID() : NoMachine(); }
PEID PEPeer::GetHandleID() const { PEPeerRep* r = GetRep(); return r ? r->GetHandleID() : NoPath(); }
// The counter after the increase, or -1 when there is no peer to count.
long PEPeer::CountUp() { PEPeerRep* r = GetRep(); return r ? r->CountUp() : -1; }

PEResult PEPeer::SetFirstConn(const PEID& path)
{
    PEPeerRep* r = GetRep();
    return r ? r->SetFirstConn(path) : PEResult(1);
}

PEResult PEPeer::SetListenConnHandle(const PEID& path)
{
    PEPeerRep* r = GetRep();
    return r ? r->SetListenConnHandle(path) : PEResult(1);
}

// ---- the peer list ------------------------------------------------------------------------

uint32_t PEPeerEntry::IsEqual(const PEListItem& other) const
{
    // An item of another type is unequal. RemovePeerEntry relies on comparison by identifier, as
    // it searches with a temporary entry.
    const PEPeerEntry* entry = dynamic_cast<const PEPeerEntry*>(&other);
    return entry && entry->m_id == m_id;
}

bool PEPeerEntry::Matches(const CString* texts, const PEID& machine) const
{
    PEPeer peer = LivePeer(m_id);
    PEPeerRep* rep = peer.GetRep();
    if (!rep)
        return false;
    // The same order as the texts array that FindPeerByText fills; changing one without the other
    // would compare unlike fields.
    const CString* own[6] = {&rep->GetName(),   &rep->GetTime(),    &rep->GetMedium(),
                             &rep->GetDevice(), &rep->GetAddress(), &rep->GetParam()};
    for (int i = 0; i < 6; ++i)
        if (!(*own[i] == texts[i]))
            return false;
    // A machine identifier without a value acts as a wildcard.
    return !machine.IsValid() || machine == rep->GetMachineID();
}

PEList& PeerList()
{
    static PEList list;
    return list;
}

PEResult AddPeerEntry(PEList& list, const PEID& peer)
{
    PEPeerEntry* entry = new PEPeerEntry(peer);
    // The list keeps the entry only on success; a refused one is deleted here so that it does not
    // leak.
    if (list.AddHead(entry).Get() != 0) {
        delete entry;
        return PEResult(1);
    }
    return PEResult(0);
}

PEResult RemovePeerEntry(PEList& list, const PEID& peer)
{
    // Remove unlinks the item and hands it back, so deleting it falls to this function.
    PEListItem* item = list.Remove(PEPeerEntry(peer));
    if (!item)
        return PEResult(1);
    delete item;
    return PEResult(0);
}

PEID FindPeerByText(PEList& list, const CString& name, const CString& time, const CString& medium,
                    const CString& device, const CString& address, const CString& param, const PEID& machine)
{
    const CString texts[6] = {name, time, medium, device, address, param};
    // Entries are added at the head, so among several matching peers the one added last is found.
    for (PEListItem* item = list.GetHead(); item; item = list.GetNext(*item)) {
        const PEPeerEntry* entry = dynamic_cast<const PEPeerEntry*>(item);
        if (entry && entry->Matches(texts, machine))
            return entry->GetID();
    }
    return NoPeer();
}

// ---- services for the dispatcher and the application tables --------------------------------

namespace {

PEID ServiceFind(const CString* texts, const PEID& machine)
{
    return FindPeerByText(PeerList(), texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], machine);
}

PEObj ServiceCreate(const PEID& id, const CString* texts, const PEID& machine)
{
    PEPeer peer(id, 1, texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], machine);
    // Creation may fail at registration or at the medium; the caller then gets an empty handle,
    // not one to a dead peer.
    return peer.IsValid() ? PEObj(peer) : PEObj();
}

long ServiceCountUp(const PEID& peer)
{
    PEPeer handle = LivePeer(peer);
    // A peer that has gone gives 0 here, so the handle's -1 does not reach the caller from this
    // check.
    return handle.IsValid() ? handle.CountUp() : 0;
}

PEID ServicePeerOfPath(const PEID& path)
{
    PEConnection connection(path.IfKindH(), CString(), NoPeer(), 0);
    return connection.GetPeerID();
}

// Gives a kind-H identifier without a value both when the peer has gone and when it has no open
// path remembered.
PEID OpenPathOfPeer(const PEID& peer)
{
    return LivePeer(peer).GetHandleID();
}

// The entries must follow the member order of PEPeerServices. Static lifetime keeps the address
// handed out by InstallPathServices good while the program runs.
const PEPeerServices kServices = {ServiceFind, ServiceCreate, ServiceCountUp, ServicePeerOfPath};

}  // namespace

void InstallPathServices()
{
    SetPeerServices(&kServices);
    PEAppRep::SetOpenPathOfPeer(OpenPathOfPeer);
}
