// PEConnRep: one communication path through a medium driver to a peer's machine, or a
// listening end waiting for one to call; PEConnection, its handle. Its identifier (kind H) is
// the peer number by which engine and driver name the path. It carries out the path commands,
// sends the engine's data commands over the line through its queue and brings the far side's
// answers back; it runs the far side's data commands as new commands, pairing each with the
// far command in its correspondence table, and sends their answers back over the line. The
// driver's events reach it through OnCmaNotify.
#pragma once

#include <cstdint>

#include "CString.h"
#include "PEID.h"
#include "PEList.h"
#include "PEObjRep.h"
#include "PEPacket.h"
#include "_packetqueue.h"

// A pair of the correspondence table: the engine's command made for a far request and the
// far command; equal when either side is equal.
class PEPairEntry : public PEListItem {
public:
    PEPairEntry(const PEID& engine, const PEID& far) : m_engine(engine), m_far(far) {}
    uint32_t IsEqual(const PEListItem& other) const override;
    const PEID& GetEngine() const { return m_engine; }
    const PEID& GetFar() const { return m_far; }

private:
    PEID m_engine;
    PEID m_far;
};

class PEConnRep : public PEObjRep {
public:
    enum ConnStatus : uint32_t {
        INVALID = 0,
        INITIAL = 1,
        READY = 2,
        WAIT_OPEN = 3,
        WAIT_CLOSE = 4,
        WAIT_CALLED = 5,
        WAIT_ERRCLOSE = 6,
        WAIT_UNLISTEN = 7,
        DELETED = 8,
    };

    PEConnRep(const PEID& id, const CString& medium, const PEID& peer);
    ~PEConnRep() override;

    PEResult Destroy() override;
    PEPacket Execute(PEPacket packet, PEObj client) override;
    PEPacket Reply(PEPacket packet, PEObj client) override;
    PEPacket Ack(PEPacket packet, PEObj client) override;
    PEPacket Cancel(PEPacket packet, PEObj client) override;

    // Slots 9-17: the driver's events.
    virtual PEResult NotifyOpen();
    virtual PEResult NotifyClose();
    virtual PEResult NotifyCalled(const CString& caller);
    virtual PEResult NotifyError();
    virtual PEResult NotifyReceive();
    virtual PEResult NotifyTransmit();
    virtual PEResult NotifyGetheader();
    virtual PEResult NotifyRecvabort();
    virtual PEResult NotifySendabort();

    PEPacket Open(PEPacket& packet, PEObj& client);
    PEPacket Close(PEPacket& packet, PEObj& client, bool forced);
    PEPacket Listen(PEPacket& packet, PEObj& client);
    PEPacket UnListen(PEPacket& packet, PEObj& client);
    PEPacket ExecDcg(PEPacket& packet, PEObj& client);
    PEResult Sendpacket(PEPacket packet, PEObj client);
    PEResult CheckMachineID(const PEID& required);
    CString GetMachineDesc();

    void SetConnID(const PEID& command) { m_pending = command; }
    PEID TakeConnID();
    PEID GetPeerID() const { return m_peer; }
    PEID GetMachineID() const { return m_farMachine; }
    const CString& GetMedium() const { return m_medium; }

    void SetStatus(uint32_t status);
    uint32_t GetConnStatus() const { return m_connStatus; }
    static const char* GetStatusName(uint32_t status);
    long GetOpenCount() const { return m_openCount; }
    PEList& GetPairTable() { return m_pairs; }
    PEList& GetWaitingList() { return m_waiting; }
    _tov2connqueue& GetQueue() { return m_queue; }

    static PEResult AddPair(PEList& table, const PEID& engine, const PEID& far);
    static PEID FindPartner(PEList& table, const PEID& engine);
    static PEID FindPartner2(PEList& table, const PEID& far);
    static PEResult RemovePair(PEList& table, const PEID& engine);

protected:
    PEObj Self() const;
    // Status DELETED, then out of the registry.
    PEResult Vanish();
    // Answers the command waiting for the open, close or unlisten with packet.
    void AnswerPending(PEPacket packet);
    PEResult ForcedClose();
    // The queue is about to fail the packet in flight and answer its command itself.
    void ForgetInFlight();
    bool MediumLive();

private:
    PEPacket ExecuteFar(PEPacket& packet);
    PEPacket SendOrError(PEPacket& packet, PEObj& client);
    PEPacket ListenReply();
    PEPacket CloseLastHandle(PEPacket& packet, uint32_t waitStatus);

    CString m_medium;
    _tov2connqueue m_queue;
    long m_openCount;      // signed: tested "0 or less"
    PEID m_farMachine;
    PEID m_peer;
    uint32_t m_connStatus;
    PEID m_pending;
    PEList m_pairs;
    PEList m_waiting;
    CString m_description;
    bool m_fromLine;       // a packet received from the line is being dispatched
};

class PEConnection : public PEHandleOf<PEConnRep, PEObj> {
public:
    using PEHandleOf::PEHandleOf;
    PEConnection() {}
    // create 1: a new path of that identifier on the medium for the peer, registered;
    // create 0: the registered path of that identifier (medium and peer ignored).
    PEConnection(const PEID& id, const CString& medium, const PEID& peer, int create);

    PEID GetPeerID();
    PEResult NotifyOpen();
    PEResult NotifyClose();
    PEResult NotifyCalled(const CString& caller);
    PEResult NotifyError();
    PEResult NotifyReceive();
    PEResult NotifyTransmit();
    PEResult NotifyGetheader();
    PEResult NotifyRecvabort();
    PEResult NotifySendabort();
};

// The received image's length is announced by the driver; longer ones are refused unread.
enum { PEMaxLineFrame = 16 * 1024 * 1024 };
