// PERawRep: the one application connected in raw mode, which drives paths on a medium itself
// without packets; PERaw, its handle. It keeps the table of paths the application has open,
// the result memory "TOV_RAW_B_%08X" it has made, and the delivery the application has not
// yet taken. Requests come from OnPimdeRawrequest, reports from the raw paths (PERawConn);
// every answer is posted to the application as VEMOMSG_PIMDE_RAWREQUEST.
#pragma once

#include <cstdint>
#include <deque>

#include "CString.h"
#include "PEBlob.h"
#include "PEHandle.h"
#include "PEID.h"
#include "PEList.h"
#include "PEPlatform.h"
#include "PERawRequest.h"
#include "PERep.h"
#include "PEResult.h"

// A path of the raw client's table: its identifier and the six strings of its open request.
// Equal when the identifiers are equal or all six strings are.
class PERawConnEntry : public PEListItem {
public:
    PERawConnEntry(const PEID& id, const PERawOpenFields& fields) : m_id(id), m_fields(fields) {}
    uint32_t IsEqual(const PEListItem& other) const override;
    const PEID& GetID() const { return m_id; }
    const PERawOpenFields& GetFields() const { return m_fields; }

private:
    PEID m_id;
    PERawOpenFields m_fields;
};

// An item of the raw-client list: equal when the identifiers are equal.
class PERawAppEntry : public PEListItem {
public:
    explicit PERawAppEntry(const PEID& id) : m_id(id) {}
    uint32_t IsEqual(const PEListItem& other) const override;
    const PEID& GetID() const { return m_id; }

private:
    PEID m_id;
};

PEList& TheRawClientList();
// 0 added, 1 already there.
PEResult AddRawApp(const PEID& app);
// 0 removed, 1 not there. A removal that leaves no raw client and no registered application
// closes the engine.
PEResult RemoveRawApp(const PEID& app);

// Commands and answer statuses of VEMOMSG_PIMDE_RAWREQUEST.
enum PERawCommand : uint8_t {
    RawInitiate = 0, RawTerminate = 1, RawOpen = 2, RawClose = 3, RawSend = 4, RawRecv = 5,
    RawGetstat = 6, RawSetstat = 7, RawCancel = 8, RawError = 9
};
enum PERawStatus : uint8_t {
    RawData = 0, RawDone = 1, RawNoClient = 2, RawAborted = 3, RawOtherApp = 5, RawBadState = 6,
    RawNoPath = 7, RawFailed = 8, RawBadRecv = 9
};

// lParam of the message: command, status, peer handle.
inline int32_t RawLParam(uint8_t command, uint8_t status, uint16_t peer)
{
    return static_cast<int32_t>(uint32_t(command) | (uint32_t(status) << 8) | (uint32_t(peer) << 16));
}
// Posts an answer to a window.
void PostRawAnswer(PEWindow window, uint8_t command, uint8_t status, const PEID& peer);

class PERawRep : public PERep {
public:
    enum Status : uint32_t { INVALID = 0, INITIAL = 1, READY = 2, WAIT_TERMINATE = 3, DELETED = 4 };
    enum SendStatus : uint32_t { SEND_READY = 0, SENDING = 1 };

    explicit PERawRep(const PEID& id);
    ~PERawRep() override;
    // Ends the client: still READY (the engine is closing) the application is told (1, 0);
    // the result memory is let go and every path still in the table is closed.
    PEResult Destroy() override;

    virtual PEResult Initiate(uint8_t status);
    virtual PEResult Terminate(uint8_t status);
    virtual PEResult Open(uint8_t status);
    virtual PEResult Close(uint8_t status, const PEID& peer);
    virtual PEResult Send(uint8_t status, const PEID& peer);
    virtual PEResult Recv(uint8_t status, const PEID& peer);
    virtual PEResult Getstat(uint8_t status, const PEID& peer);
    virtual PEResult Setstat(uint8_t status, const PEID& peer);
    virtual PEResult Cancel(uint8_t status, const PEID& peer);
    virtual PEResult NotifyOpen(uint8_t status, const PEID& peer);
    virtual PEResult NotifyClose(uint8_t status, const PEID& peer);
    virtual PEResult NotifySend(uint8_t status, const PEID& peer);
    virtual PEResult NotifyReceive(uint8_t status, const PEID& peer, const PEBlob& data);
    virtual PEResult NotifyCancel(uint8_t status, const PEID& peer);
    virtual PEResult NotifyError(uint8_t code, const PEID& peer);

    PEResult PostRawRequest(uint8_t command, uint8_t status, const PEID& peer);
    // Writes length and bytes into a new "TOV_RAW_B_%08X" and keeps it.
    PEResult WriteResult(const PEBlob& data);

    uint32_t GetStatus() const { return m_status; }
    uint32_t GetSendStatus() const { return m_sendStatus; }
    int32_t GetPendingError() const { return m_pendingError; }
    PEList& GetConnTable() { return m_rawconntalbe; }
    bool HoldsResult() const { return m_LFileMapping.data != nullptr; }
    size_t QueuedDeliveries() const { return m_deliveries.size(); }
    PEWindow GetWindow() const;

    static const char* StatusName(uint32_t status);
    static const char* SendStatusName(uint32_t status);

private:
    struct Delivery {
        PEID peer;
        uint8_t status;
        PEBlob data;
    };

    void SetStatus(uint32_t status);
    void SetSendStatus(uint32_t status);
    // The request memory "TOV_RAW_F_%08X" of this application, copied within its size.
    bool ReadRequest(PEBlob& out);
    bool StatusByteOK(uint8_t status);      // a request's status byte must be 0
    bool ReportStatusOK(uint8_t status);    // a path's report never has status 0
    bool ReadyFor(uint8_t command, const PEID& peer);
    // Writes a delivery and posts (5, status); false when the result memory cannot be made.
    bool Deliver(const Delivery& delivery);
    void CloseResult();
    void CloseAllPaths();

    uint32_t m_status;
    uint32_t m_sendStatus;
    PEMappingView m_LFileMapping;
    int32_t m_pendingError;
    PEID m_pendingErrorPeer;
    PEList m_rawconntalbe;
    // Deliveries of other paths that arrived while one waits for the application.
    std::deque<Delivery> m_deliveries;
};

class PERaw : public PEHandleOf<PERawRep> {
public:
    using PEHandleOf::PEHandleOf;
    PERaw() {}
    PERaw(const PEHandle& other) : PEHandleOf(other) {}
    // create 1: a new raw client of that identifier, registered; 0: the registered one.
    static PERaw Create(const PEID& id, int create);

    PEResult Initiate(uint8_t status);
    PEResult Terminate(uint8_t status);
    PEResult Open(uint8_t status);
    PEResult Close(uint8_t status, const PEID& peer);
    PEResult Send(uint8_t status, const PEID& peer);
    PEResult Recv(uint8_t status, const PEID& peer);
    PEResult Getstat(uint8_t status, const PEID& peer);
    PEResult Setstat(uint8_t status, const PEID& peer);
    PEResult Cancel(uint8_t status, const PEID& peer);
    PEResult NotifyOpen(uint8_t status, const PEID& peer);
    PEResult NotifyClose(uint8_t status, const PEID& peer);
    PEResult NotifySend(uint8_t status, const PEID& peer);
    PEResult NotifyReceive(uint8_t status, const PEID& peer, const PEBlob& data);
    PEResult NotifyCancel(uint8_t status, const PEID& peer);
    PEResult NotifyError(uint8_t code, const PEID& peer);
};

// The connected raw client, for the raw paths' reports (an empty handle when none).
PERaw ConnectedRawClient();
