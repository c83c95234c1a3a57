// PEAppRep: the engine's representative of one connected application (identifier kind a,
// the application's window handle), and PEApp, its handle.
//
// It turns what the application posts into internal packets for the commands, delivers what
// others send to the application through its queue, allows the application one request of
// its own at a time, and undoes what the application set up when it leaves.
#pragma once

#include <cstdint>

#include "PEHandle.h"
#include "PEID.h"
#include "PEList.h"
#include "PEObjRep.h"
#include "PEPacket.h"
#include "_packetqueue.h"

// A list of identifiers with the identifier of its owner.
class PEPeerTable {
public:
    explicit PEPeerTable(const PEID& owner) : m_owner(owner) {}
    // 0 added, 1 already there.
    PEResult Add(const PEID& id);
    // 0 removed, 1 not there.
    PEResult Remove(const PEID& id);
    bool Exists(const PEID& id) const;
    // Takes the first identifier off the table; false when empty.
    bool TakeHead(PEID& id);
    PEList& GetList() { return m_list; }
    bool IsEmpty() const { return m_list.IsEmpty(); }

private:
    PEList m_list;
    PEID m_owner;
};

class PEAppRep : public PEObjRep {
public:
    enum AppStatus : uint32_t { INVALID = 0, INITIAL = 1, READY = 2, WAIT_RESPONSE = 3, WAIT_TERMINATE = 4, DELETED = 5 };

    explicit PEAppRep(const PEID& id);
    ~PEAppRep() override;

    PEResult Destroy() override;
    PEPacket Execute(PEPacket packet, PEObj client) override;
    PEPacket Reply(PEPacket packet, PEObj client) override;
    PEPacket Ack(PEPacket packet, PEObj client) override;
    PEPacket Cancel(PEPacket packet, PEObj client) override;

    void SetStatus(uint32_t status);
    uint32_t GetAppStatus() const { return m_appStatus; }
    static const char* AppStatusName(uint32_t status);

    // The application's own links (its own request's command is the server).
    void SetClient(const PEHandle& client);
    void ClearClient();
    void SetServer(const PEHandle& server);
    void ClearServer();
    PEObj GetServer() const;

    PEResult NotifyConnect();
    PEResult NotifyReceive(PEPacket packet);
    PEResult NotifyAck(uint32_t ackOrNak);
    PEResult NotifyTerminate();
    // The application has gone without TERMINATE: removed as its TERMINATE would remove it,
    // with nothing posted to its window (which may now be another application's). With
    // closeWhenLast clear the last one's removal does not close the engine (a new application
    // is taking its window).
    PEResult NotifyGone(bool closeWhenLast = true);
    PEResult Sendpacket(PEPacket packet, PEObj client);

    // Connected: READY or WAIT_RESPONSE.
    bool IsConnected() const { return m_appStatus == READY || m_appStatus == WAIT_RESPONSE; }
    // The window no longer exists, or belongs to another process than the one that owned it
    // when the application connected.
    bool HasGone() const;
    uint32_t GetProcess() const { return m_process; }

    PEResult DcpPeer(const PEID& peer) { return m_dcp.Add(peer); }
    PEResult DcrPeer(const PEID& peer) { return m_dcp.Remove(peer); }
    PEResult DcoPeer(const PEID& peer) { return m_dco.Add(peer); }
    PEResult DccPeer(const PEID& peer) { return m_dco.Remove(peer); }
    PEResult ListenPeer(const PEID& peer) { return m_listen.Add(peer); }
    PEResult UnListenPeer(const PEID& peer) { return m_listen.Remove(peer); }

    _tov2appqueue& GetQueue() { return m_queue; }
    PEPeerTable& GetPendingTable() { return m_pending; }
    PEPeerTable& GetDcpTable() { return m_dcp; }
    PEPeerTable& GetDcoTable() { return m_dco; }
    PEPeerTable& GetListenTable() { return m_listen; }

    // The open path (kind H) of a peer, or an invalid identifier; installed by the peer code.
    typedef PEID (*OpenPathOfPeer)(const PEID& peer);
    static OpenPathOfPeer SetOpenPathOfPeer(OpenPathOfPeer lookup);

private:
    // The application's queue; a delivery that fails after the queue took it makes the
    // representative forget the command it was for.
    class Queue : public _tov2appqueue {
    public:
        Queue(PEAppRep& rep, const PEID& window) : _tov2appqueue(window), m_rep(rep) {}

    protected:
        void DeliveryFailed(_packetentry& entry) override;

    private:
        PEAppRep& m_rep;
    };

    PEObj Self() const;
    PEResult Leave(bool answerTerminate, bool closeWhenLast);
    // One of the application's own links, set to a live handle or cleared, with its line.
    void SetLink(PEID& link, const PEHandle& to, const char* format);
    void ClearLink(PEID& link, const char* format);
    PEPacket DeliveredReply(const PEResult& sent);
    void DcrAllOfApp();
    void DccAllPeers();
    void UnListenAllOfApp();
    void RunCleanUpCommand(uint16_t code, const PEID& target, const char* failure);

    Queue m_queue;
    uint32_t m_appStatus;
    uint32_t m_process;   // the owner of the window at INITIATE
    PEID m_appClientID;
    PEID m_appServerID;
    PEPeerTable m_pending;
    PEPeerTable m_dcp;
    PEPeerTable m_dco;
    PEPeerTable m_listen;
};

class PEApp : public PEHandleOf<PEAppRep, PEObj> {
public:
    using PEHandleOf::PEHandleOf;
    PEApp() {}

    PEAppRep* GetAppRep() const { return GetRep(); }

    PEResult NotifyConnect();
    PEResult NotifyReceive(PEPacket packet);
    PEResult NotifyAck(uint32_t ackOrNak);
    PEResult NotifyTerminate();
    PEResult NotifyGone(bool closeWhenLast = true);
    PEResult DcpPeer(const PEID& peer);
    PEResult DcrPeer(const PEID& peer);
    PEResult DcoPeer(const PEID& peer);
    PEResult DccPeer(const PEID& peer);
    PEResult ListenPeer(const PEID& peer);
    PEResult UnListenPeer(const PEID& peer);

private:
    // Logs the call's name, then the live body or the no-body line.
    PEAppRep* Live(const char* name);
    PEAppRep* Body();
    // A peer-table operation on the live body, logged with the peer's identifier.
    PEResult PeerCall(const char* format, const PEID& peer,
                      PEResult (PEAppRep::*operation)(const PEID&));
};

// Route helpers shared with the command representative.
PEID MakeRouteZero(PEIDKind kind);          // N 0, H 0, D 0 ...
void SetRouteSlot(PEPacket& packet, int n, const PEID& value);
PEPacket MakeReplyPacket(uint16_t code);    // new 'I' packet, slots N 0, no records
