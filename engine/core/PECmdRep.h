// PECmdRep: one command object per request the engine executes (identifier kind C), and
// PECommand, its handle. Its Execute is the engine's command dispatcher: by the request's
// code it answers at once or forwards to a target (an application, a path, a peer) whose
// reply, acknowledgement or cancel comes back later through Reply, Ack and Cancel. A command
// may carry a time-out; it deletes itself as soon as its business is done.
#pragma once

#include <cstdint>

#include "CString.h"
#include "PEHandle.h"
#include "PEID.h"
#include "PEObjRep.h"
#include "PEPacket.h"

class PECmdRep;

// What the command needs of the peers and paths; installed by the peer and path code. Until
// then no peer can be registered and no path has a peer.
struct PEPeerServices {
    // The first registered peer with these six texts (and this machine identifier when it
    // has a value); an identifier without a value when none.
    PEID (*findPeerByText)(const CString* texts, const PEID& machine);
    // A new peer of that identifier, registered; an empty handle when it cannot be made.
    PEObj (*createPeer)(const PEID& id, const CString* texts, const PEID& machine);
    // The peer's registration count plus one: the new count, 0 or less when it has gone.
    long (*countUp)(const PEID& peer);
    // The peer (kind P) of a path (kind H); an identifier without a value when none.
    PEID (*peerOfPath)(const PEID& path);
};
const PEPeerServices* SetPeerServices(const PEPeerServices* services);

// A password command's handler (0x2112 to 0x211C); it ends with PECmdRep::ReplyNow itself.
typedef PEPacket (*PEPasswordHandler)(PECmdRep& command, PEPacket packet, PEObj client);
// Installs the handler of one password code; returns the previous one.
PEPasswordHandler SetPasswordHandler(uint16_t code, PEPasswordHandler handler);

class PECmdRep : public PEObjRep {
public:
    enum CmdStatus : uint32_t { INVALID = 0, INITIAL = 1, READY = 2, WAIT_ACK = 3, WAIT_RPL = 4, DELETED = 5 };

    explicit PECmdRep(const PEID& id);
    ~PECmdRep() override;

    PEResult Destroy() override;
    PEPacket Execute(PEPacket packet, PEObj client) override;
    PEPacket Reply(PEPacket packet, PEObj replier) override;
    PEPacket Ack(PEPacket packet, PEObj sender) override;
    PEPacket Cancel(PEPacket packet, PEObj sender) override;
    PEPacket Timeout(PEPacket packet, PEObj client) override;

    void SetStatus(uint32_t status);
    uint32_t GetCmdStatus() const { return m_cmdStatus; }
    static const char* CmdStatusName(uint32_t status);
    uint16_t GetCommandCode() const { return m_code; }
    uint32_t GetTimeoutEntry() const { return m_timeoutEntry; }

    PEResult SetClientID(const PEID& id) { m_routeClientID = id; return PEResult(0); }
    PEResult SetServerID(const PEID& id) { m_routeServerID = id; return PEResult(0); }
    PEID GetClientID() const { return m_routeClientID; }
    PEID GetServerID() const { return m_routeServerID; }

    PEPacket ReplyNow(PEPacket answer, PEObj client);

    PEPacket CheckExecute(const PEPacket& packet);
    PEPacket CheckReplyState(const PEPacket& packet);
    PEPacket CheckAckState();
    PEPacket CheckCancelState();
    PEPacket CheckTimeoutState();
    PEPacket CheckReply(PEPacket answer, PEObj handle);
    PEPacket CheckAck(PEPacket answer, PEObj handle);
    PEPacket CheckCancel(PEPacket answer, PEObj handle);
    PEPacket CheckTimeout(PEPacket answer, PEObj handle);

private:
    PEObj Self() const;
    PEPacket Dispatch(PEPacket& packet, PEObj& client);
    PEPacket Forward(PEPacket& packet);
    PEPacket ExecDcp(PEPacket& packet, PEObj& client);
    PEPacket ExecDcg(PEPacket& packet);
    PEPacket ExecDccShutdown(PEPacket& packet, PEObj& client);
    PEPacket ExecPeerCommand(PEPacket& packet, PEObj& client);
    // Slot 0 := own identifier.
    void TakeSlotZero(PEPacket& packet);
    // The way back: own identifier, then the route server and client, unless the other
    // side is an application (then only an ASY carries the own identifier).
    void RouteBack(PEPacket& packet, const PEID& otherSide);
    PEPacket StateRefused();

    uint32_t m_timeoutEntry;
    uint32_t m_cmdStatus;
    uint16_t m_code;
    bool m_cancelTaken;  // the server confirmed the cancel of a time-out
    bool m_answerRefused;  // the client could not take the answer handed to it
    PEID m_routeClientID;
    PEID m_routeServerID;
    // The peer a DCO or LISTEN went to: an error may come back from its path directly.
    PEID m_peerID;
};

class PECommand : public PEHandleOf<PECmdRep, PEObj> {
public:
    using PEHandleOf::PEHandleOf;
    PECommand() {}
};

// The text of a record (empty unless it is a text record).
CString GetRecordText(const PEPacketRecord& record);
