// PEPeerRep: one communication partner known by six texts (name, time, medium, device,
// address, parameters) and the machine identifier its far machine must present; PEPeer, its
// handle. A peer turns DCO, LISTEN and UNLISTEN into requests on its paths, answers DCG with
// its texts, goes on DCR when its last registration goes and at once on SHUTDOWN, and passes
// a path's later reply on to the command that asked. Every live peer is in the peer list.
#pragma once

#include <cstdint>

#include "CString.h"
#include "PEID.h"
#include "PEList.h"
#include "PEObjRep.h"
#include "PEPacket.h"

class PEPeerRep : public PEObjRep {
public:
    PEPeerRep(const PEID& id, const CString& name, const CString& time, const CString& medium,
              const CString& device, const CString& address, const CString& param, const PEID& machine);
    ~PEPeerRep() override;

    PEResult Destroy() override;
    PEPacket Execute(PEPacket packet, PEObj client) override;
    PEPacket Reply(PEPacket packet, PEObj client) override;

    PEResult SetFirstConn(const PEID& path);
    PEResult SetListenConnHandle(const PEID& path);
    PEResult CloseConns();
    long CountUp() { return ++m_counter; }

    const CString& GetName() const { return m_name; }
    const CString& GetTime() const { return m_time; }
    const CString& GetMedium() const { return m_medium; }
    const CString& GetDevice() const { return m_device; }
    const CString& GetAddress() const { return m_address; }
    const CString& GetParam() const { return m_param; }
    PEID GetMachineID() const { return m_machine; }
    PEID GetHandleID() const { return m_firstConn; }
    PEID GetListenConnHandle() const { return m_listenConnhandle; }
    long GetCounter() const { return m_counter; }

    // Construction's medium step: false when the medium could not be loaded (the peer has
    // then destroyed itself).
    bool Start();

private:
    PEPacket ExecDcr(PEPacket& packet, bool forced);
    PEPacket ExecDcg(PEPacket& packet);
    PEPacket ExecPath(PEPacket& packet, bool listen);
    PEPacket ExecUnListen(PEPacket& packet);
    PEObj Self() const;

    CString m_name;
    CString m_time;
    CString m_medium;
    CString m_device;
    CString m_address;
    CString m_param;
    PEID m_machine;
    long m_counter;        // signed: DCR tests "0 or less"
    PEID m_firstConn;
    PEID m_listenConnhandle;
};

class PEPeer : public PEHandleOf<PEPeerRep, PEObj> {
public:
    using PEHandleOf::PEHandleOf;
    PEPeer() {}
    // create 1: a new peer with these values, registered, its medium loaded and the peer
    // entered in the peer list (no live body when the medium cannot be loaded); create 0: the
    // registered peer of that identifier, the other arguments ignored.
    PEPeer(const PEID& id, int create, const CString& name, const CString& time, const CString& medium,
           const CString& device, const CString& address, const CString& param, const PEID& machine);

    CString GetName() const;
    CString GetTime() const;
    CString GetMedium() const;
    CString GetDevice() const;
    CString GetAddress() const;
    CString GetParam() const;
    PEID GetMachineID() const;
    PEID GetHandleID() const;
    long CountUp();
    PEResult SetFirstConn(const PEID& path);
    PEResult SetListenConnHandle(const PEID& path);
};

// An item of the peer list and of an application's peer tables: one identifier.
class PEPeerEntry : public PEListItem {
public:
    explicit PEPeerEntry(const PEID& id) : m_id(id) {}
    uint32_t IsEqual(const PEListItem& other) const override;
    const PEID& GetID() const { return m_id; }
    // The entry's peer is live, its six texts equal these byte for byte, and its machine
    // identifier equals machine when machine has a value.
    bool Matches(const CString* texts, const PEID& machine) const;

private:
    PEID m_id;
};

// The process's peer list, newest first.
PEList& PeerList();

PEResult AddPeerEntry(PEList& list, const PEID& peer);
PEResult RemovePeerEntry(PEList& list, const PEID& peer);
// The first peer from the head matching the six texts (name, time, medium, device, address,
// param); a kind-P identifier without a value when none.
PEID FindPeerByText(PEList& list, const CString& name, const CString& time, const CString& medium,
                    const CString& device, const CString& address, const CString& param,
                    const PEID& machine);

// Hands the command dispatcher and the application tables the peer and path look-ups.
void InstallPathServices();
