// The outgoing queues of the engine: one per application (_tov2appqueue) and one per path
// (_tov2connqueue). A queue sends one packet at a time, waits for the receiver's ACK before
// the next and, towards an application, also for its response to a delivered command. A
// Cancel may overtake the waiting packets.
//
// Ownership: a queue owns the entries in its list and the entry in flight. An entry whose
// send fails inside Put or PutTail goes back to the caller (who deletes it); one whose send
// fails while the queue drains is deleted by the queue, after DeliveryFailed. The queue never
// keeps a failed entry.
#pragma once

#include <cstdint>
#include <deque>

#include "CString.h"
#include "PEID.h"
#include "PEList.h"
#include "PEObjRep.h"
#include "PEPacket.h"
#include "PEPlatform.h"
#include "PEResult.h"

// The medium calls a path delivery needs, by medium name: the engine's medium list unless a
// test installs others (null puts the engine's back).
struct PEQueueMediumCalls {
    bool (*exists)(const CString& medium);
    // Bytes sent.
    int (*send)(const CString& medium, const PEID& connection, const void* data, int length);
    // The driver's control call; 0 is success.
    int (*ctrl)(const CString& medium, const PEID& connection, int code, void* area);
};
const PEQueueMediumCalls* SetQueueMediumCalls(const PEQueueMediumCalls* calls);

class _packetentry : public PEListItem {
public:
    _packetentry(const PEPacket& packet, const PEObj& client);
    ~_packetentry() override;

    // Equal when the owners (kind C) of the two packets are equal; an invalid owner is equal
    // to nothing.
    uint32_t IsEqual(const PEListItem& other) const override;

    void SetMapping(const PEMappingView& view);
    uint32_t GetMapping() const { return m_mapping; }
    PEObj GetClient() const;
    const PEID& GetClientID() const { return m_clientID; }
    PEID GetPacketID() const { return m_packetID; }
    PEPacket GetPacket() const;
    PEID GetOwner() const;
    uint16_t GetCode() const;
    // Destroys the entry's packet (a waiting entry that is dropped).
    void DestroyPacket();

    // The receiver's acknowledgement; 0 delivered, else the client is answered SEND_31
    // (0x201, send stopped) or SEND_30.
    PEResult Complete(uint32_t result);

    PEResult SendPacket();
    PEResult SendPacket(const PEID& window);
    PEResult SendPacket(const PEID& connection, const CString& medium);

private:
    uint32_t m_mapping;
    PEMappingView m_view;
    PEID m_packetID;
    PEID m_clientID;
};

class _packetqueue {
public:
    enum Status : uint32_t { INVALID = 0, INITIAL = 1, READY = 2, WAIT_ACK = 3, WAIT_RESPONSE = 4, DELETED = 5 };

    _packetqueue(const PEID& destination, uint32_t waitAck, uint32_t waitResponse, uint32_t cancelStops);
    virtual ~_packetqueue();
    _packetqueue(const _packetqueue&) = delete;
    _packetqueue& operator=(const _packetqueue&) = delete;

    virtual PEResult StopSending();
    virtual PEResult SendTop();
    virtual PEResult NotifyAck(uint32_t result);

    PEResult NotifyConnect();
    PEResult Put(_packetentry* entry);
    PEResult PutTail(_packetentry* entry);
    PEObj NotifyResponse();
    // A Cancel packet for the receiver. The queue takes it: it is sent, or destroyed when it
    // is not needed (the cancelled packet was still waiting, or its send was stopped). On a
    // refusal (1) the caller keeps it.
    PEResult NotifyCancel(PEPacket packet);
    PEResult FindForCancel();
    PEID GetFrontKey() const;
    bool IsWaitAck() const { return m_status == WAIT_ACK; }

    void SetClient(const PEHandle& client);
    void ClearClient();
    PEObj GetClient() const;
    void SetKeyID(const PEID& id) { m_key = id; }

    void SetStatus(uint32_t status);
    uint32_t GetStatus() const { return m_status; }
    static const char* StatusName(uint32_t status);
    uint32_t GetWaitingCount() const;
    const _packetentry* GetInFlight() const { return m_inFlight; }
    const PEID& GetDestination() const { return m_destID; }

protected:
    // The delivery of the class; the send step is common.
    virtual PEResult Deliver(_packetentry& entry);
    // An entry whose delivery failed while the queue drained (no caller to answer it); the
    // queue deletes it afterwards.
    virtual void DeliveryFailed(_packetentry& entry);
    virtual bool RecordsKey() const { return true; }
    virtual const char* EmptyLine() const { return "空パケットが入っていた。"; }
    void Trace(const char* format, ...) const PE_PRINTF(2, 3);

private:
    PEResult Enqueue(_packetentry* entry, bool atFront);
    bool HasEqual(const _packetentry& entry) const;
    // Sends entries from the front until one goes out; false when the list ran empty.
    bool Drain(const char* sentLine);
    static PEID InvalidKey();

    // Waiting entries: new ones enter at the head (front of the deque); the next to send is
    // the tail. Held by pointer, not by PEList: an entry whose packet has no owner is equal to
    // nothing, and the queue must still reach it.
    std::deque<_packetentry*> m_list;
    uint32_t m_status;
    uint32_t m_waitAck;
    uint32_t m_waitResponse;
    uint32_t m_cancelStops;
    uint16_t m_sentCode;
    PEID m_key;
    PEID m_clientID;
    _packetentry* m_inFlight;
    PEID m_destID;
    _packetentry* m_callerEntry;  // the entry of the Put or PutTail running, if any
};

class _tov2appqueue : public _packetqueue {
public:
    explicit _tov2appqueue(const PEID& window);

protected:
    PEResult Deliver(_packetentry& entry) override;
    // The entry's client is answered SEND_4, as when the delivery fails at once.
    void DeliveryFailed(_packetentry& entry) override;
    bool RecordsKey() const override { return false; }
    const char* EmptyLine() const override { return "[_tov2appqueue]空パケットが入っていた。"; }
};

class _tov2connqueue : public _packetqueue {
public:
    _tov2connqueue(const PEID& connection, const CString& medium);
    PEResult StopSending() override;

protected:
    PEResult Deliver(_packetentry& entry) override;
    const char* EmptyLine() const override { return "[_tov2connqueue]空パケットが入っていた。"; }

private:
    CString m_medium;
};

// A representative's Sendpacket towards its queue: a Cancel goes to NotifyCancel, anything
// else into the queue as a new entry (freed again when the queue refuses it). The lines go on
// the representative's own trace. 0 when the queue took it.
PEResult SendThroughQueue(PERep& rep, _packetqueue& queue, PEPacket packet, PEObj client);
