// PEObjRep: the base of every engine object that takes part in a command exchange
// (application, command, peer and path representatives), and PEObj, its handle.
//
// An object acts for the object that asked it (its client) and may ask another in turn (its
// server). Both links are held as identifiers and looked up in the registry at each use, so
// an object that has gone resolves to an empty handle. Each of the five operations takes a
// packet and a client and gives back an answer: empty (the outcome comes later), a reply, or
// an error packet.
#pragma once

#include <cstdint>

#include "PEHandle.h"
#include "PEList.h"
#include "PEPacket.h"
#include "PERep.h"

class PEObj;

class PEObjRep : public PERep {
public:
    enum Status : uint32_t {
        INVALID = 0,
        INITIAL = 1,
        READY = 2,
        WAIT_RESPONSE = 3,
        DELETED = 4,
    };

    PEObjRep(const PEID& id, uint32_t waitReply, uint32_t keepOnDestroy);
    // A plain object that waits for no reply (what a handle made with create 1 holds).
    explicit PEObjRep(const PEID& id) : PEObjRep(id, 0, 0) {}
    ~PEObjRep() override;

    // Slot 1. Marks the object DELETED; an object kept on destroy stays registered (0x300),
    // any other leaves the registry. An object already DELETED answers 1.
    PEResult Destroy() override;
    PEResult ForceDestroy();

    // Slots 4-8; the defaults refuse with OTHER_18.
    virtual PEPacket Execute(PEPacket packet, PEObj client);
    virtual PEPacket Reply(PEPacket packet, PEObj client);
    virtual PEPacket Ack(PEPacket packet, PEObj client);
    virtual PEPacket Cancel(PEPacket packet, PEObj client);
    virtual PEPacket Timeout(PEPacket packet, PEObj client);

    void SetStatus(uint32_t status);
    uint32_t GetStatus() const { return m_status; }
    static const char* StatusName(uint32_t status);
    uint32_t IsWaitReply() const { return m_waitReply; }
    uint32_t IsKeepOnDestroy() const { return m_keepOnDestroy; }

    void SetClient(const PEHandle& client);
    void SetServer(const PEHandle& server);
    void ClearClient();
    void ClearServer();
    PEObj GetClient() const;
    PEObj GetServer() const;
    PEID GetClientID() const { return m_clientID; }
    PEID GetServerID() const { return m_serverID; }

    // Forwarding to the linked objects, this object being the client argument.
    PEPacket ExecuteTo(const PEObj& server, PEPacket packet);
    PEPacket ReplyToClient(PEPacket packet);
    PEPacket AckToClient(PEPacket packet);
    PEPacket CancelToServer(PEPacket packet);

    // The steps around the five operations, run by the handle-level operations only.
    PEPacket BeforeExecute(const PEPacket& packet, const PEObj& client);
    PEPacket BeforeReply(const PEPacket& packet, const PEObj& client);
    PEPacket BeforeAck(const PEPacket& packet, const PEObj& client);
    PEPacket BeforeCancel(const PEPacket& packet, const PEObj& client);
    PEPacket BeforeTimeout(const PEPacket& packet, const PEObj& client);
    PEPacket AfterExecute(const PEPacket& answer, const PEObj& client);
    PEPacket AfterReply(const PEPacket& answer, const PEObj& client);
    PEPacket AfterAck(const PEPacket& answer, const PEObj& client);
    PEPacket AfterCancel(const PEPacket& answer, const PEObj& client);
    PEPacket AfterTimeout(const PEPacket& answer, const PEObj& client);

private:
    struct ForwardLines;
    PEPacket Unexpected(const char* name, const char* line);
    struct AfterLines;
    // The checks a forwarder makes before the linked object's operation, in order.
    PEPacket ForwardTo(const ForwardLines& lines, const PEID& link,
                       PEPacket (PEObj::*operation)(PEPacket, PEObj) const, PEPacket packet);
    PEPacket AfterAnswer(const AfterLines& lines, const PEPacket& answer, bool keepWaiting);

    uint32_t m_waitReply;
    PEID m_clientID;
    PEID m_serverID;
    uint32_t m_status;
    uint32_t m_keepOnDestroy;
};

class PEObj : public PEHandleOf<PEObjRep> {
public:
    using PEHandleOf::PEHandleOf;
    PEObj() {}

    // Create 0: the registered object of that identifier (an empty handle when there is
    // none). Create 1: a new plain PEObjRep, registered.
    static PEObj Create(const PEID& id, int create, uint32_t waitReply);
    // Binds a body a derived maker has just built; registration as for any handle.
    static PEObj Bind(const PEID& id, PEObjRep* body, int create);

    // The body, alive or not.
    PEObjRep* GetObjRep() const;

    // The five operations on the body, with their banners and Before and After steps.
    PEPacket Execute(PEPacket packet, PEObj client) const;
    PEPacket Reply(PEPacket packet, PEObj client) const;
    PEPacket Ack(PEPacket packet, PEObj client) const;
    PEPacket Cancel(PEPacket packet, PEObj client) const;
    PEPacket Timeout(PEPacket packet, PEObj client) const;
};

// Answers every command of a list of identifier items with SEND_39 and empties the list.
PEResult SendPacketFor(PEList& list);
