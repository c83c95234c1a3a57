// PEPacketRep: a packet object (own identifier of kind p) holding one of its three forms,
// converted in place; PEPacket: its handle, through which all other code makes, reads,
// re-routes, converts, writes and destroys packets. Also the error-packet makers.
#pragma once

#include <cstdint>
#include <memory>

#include "PEAppPacket.h"
#include "PEConnPacket.h"
#include "PEHandle.h"
#include "PEInterPacket.h"
#include "PERep.h"

class PEPacketRep : public PERep {
public:
    enum Kind : uint32_t { KindNone = 0, KindApp = 1, KindConn = 2, KindInter = 3 };

    explicit PEPacketRep(const PEID& id);
    PEPacketRep(const PEID& id, std::unique_ptr<PEAppPacket> body);
    PEPacketRep(const PEID& id, std::unique_ptr<PEConnPacket> body);
    PEPacketRep(const PEID& id, std::unique_ptr<PEInterPacket> body);
    ~PEPacketRep() override;

    // The body itself while the body of the current kind exists (also after Destroy, so an
    // answer keeps telling what it is).
    PERep* IsValid() override;
    // Leaves the registry once; a packet already destroyed answers 1 and touches nothing,
    // since its number may by now belong to another packet.
    PEResult Destroy() override;

    uint32_t GetKind() const { return m_kind; }
    PEAppPacket* GetAppBody() const { return m_kind == KindApp ? m_app.get() : nullptr; }
    PEConnPacket* GetConnBody() const { return m_kind == KindConn ? m_conn.get() : nullptr; }
    PEInterPacket* GetInterBody() const { return m_kind == KindInter ? m_inter.get() : nullptr; }

    // Conversions in place; 0 done, 1 when the packet is not of the expected kind, has no
    // body, or the new body cannot be allocated (the packet is then left as it was).
    PEResult AppToInter();
    PEResult InterToApp();
    PEResult ConnToInter();
    PEResult InterToConn();
    PEResult SetOwner(const PEID& id);

private:
    // Logs the conversion's name and gives the new, empty body; null (with its log line)
    // when the packet is not in the form from or the body cannot be allocated.
    template <class Body>
    std::unique_ptr<Body> BeginConversion(const char* name, uint32_t from);
    // Drops the old body, takes the form to and logs that the conversion is done.
    PEResult EndConversion(const char* name, uint32_t to);

    std::unique_ptr<PEAppPacket> m_app;
    std::unique_ptr<PEConnPacket> m_conn;
    std::unique_ptr<PEInterPacket> m_inter;
    uint32_t m_kind;
};

// Unlike the other handles, its operations test only that a body is bound: they do not ask
// whether it is valid and write nothing when it is not there.
class PEPacket : public PEHandleOf<PEPacketRep> {
public:
    using PEHandleOf::PEHandleOf;
    PEPacket() {}

    // Create flag 1: a new 'I' packet with that code, sub 0, the four slots and copies of the
    // records, registered under id (an empty handle when it cannot be made or registered).
    // Create flag 0: the registered packet of that identifier.
    // Both makers fill the handle they are called on and return it.
    PEPacket& CreateInter(const PEID& id, int create, uint16_t code, const PEID& slot0,
                          const PEID& slot1, const PEID& slot2, const PEID& slot3,
                          uint16_t count, const PEPacketRecord* records);
    // A packet read from size bytes: an 'A' image or an 'X' frame by the first byte. Any
    // other first byte, a null image, or an image its reader refuses gives an empty handle.
    PEPacket& CreateFromWire(const PEID& id, const void* image, uint32_t size);

    uint8_t GetSub() const;
    uint16_t GetCode() const;
    PEID GetAddr0() const { return GetAddr(0); }
    PEID GetAddr1() const { return GetAddr(1); }
    PEID GetAddr2() const { return GetAddr(2); }
    PEID GetAddr3() const { return GetAddr(3); }
    PEID GetAddr(int n) const;
    uint16_t GetRecordCount() const;
    const PEPacketRecord* GetRecords() const;
    uint32_t WireSize() const;
    uint32_t Serialise(void* destination) const;
    bool IsReply() const;
    bool IsError() const;
    uint32_t GetKind() const;

    PEPacket PushRoute0(const PEID& value) { return PushRoute(0, value); }
    PEPacket PushRoute1(const PEID& value) { return PushRoute(1, value); }
    PEPacket PushRoute2(const PEID& value) { return PushRoute(2, value); }
    PEPacket PushRoute3(const PEID& value) { return PushRoute(3, value); }
    PEPacket PopRoute0() { return PopRoute(0); }
    PEPacket PopRoute1() { return PopRoute(1); }
    PEPacket PopRoute2() { return PopRoute(2); }
    PEPacket PopRoute3() { return PopRoute(3); }
    PEPacket PushRoute(int n, const PEID& value);
    PEPacket PopRoute(int n);
    PEResult SetOwner(const PEID& id);

    PEResult AppToInter();
    PEResult InterToApp();
    PEResult ConnToInter();
    PEResult InterToConn();

    PEPacketRep* GetPacketRep() const;
};

// Error packets ('I' form, newly allocated kind-p identifier) with error number n & 0xFFFF:
// CMD_n 0x3801, SEND_n 0x1801 (0x1802 with an "ERR0" record in SuperNak mode), OTHER_n 0x5801.
PEPacket MakeCmdError(uint32_t n);
PEPacket MakeSendError(uint32_t n);
PEPacket MakeOtherError(uint32_t n);
