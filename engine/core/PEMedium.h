// Medium drivers: one medium object per loaded driver "CMA<name>.DLL", found by its name in
// the medium list and driven through the cma entry points.
#pragma once

#include <cstdint>

#include "CString.h"
#include "PEHandle.h"
#include "PEID.h"
#include "PEList.h"
#include "PEPlatform.h"
#include "PERep.h"
#include "PEResult.h"
#include "cma.h"

// Answer of every medium forwarder when the medium has no live body.
enum { PEMediumGone = -7 };

class PEMediumRep : public PERep {
public:
    PEMediumRep(const PEID& id, const CString& name);
    // The driver stays loaded: once initialised it is kept until the process ends.
    ~PEMediumRep() override;
    // Takes the medium's entry out of the medium list, then the base Destroy.
    PEResult Destroy() override;

    // Loads "CMA<name>.DLL", resolves its entry points and initialises it with the engine's
    // machine identifier: 0 when the driver is loaded, complete and initialised, else 1.
    PEResult Load();

    const CString& GetName() const { return m_name; }
    // The loaded driver; Failed when the load failed or the object is being deleted.
    PEModule GetModule() const { return m_module; }
    static const PEModule Failed;

    // The driver calls, each written with its result on channel 2. peer is the path's peer
    // number (the value of its kind-H identifier).
    int Open(int32_t peer, const CString& device, const CString& address, const CString& parameters);
    int Listen(int32_t peer, const CString& device, const CString& address, const CString& parameters);
    int OpenLow(int32_t peer, const CString& device, const CString& address, const CString& parameters);
    int Accept(int32_t listeningPeer, int32_t newPeer);
    int Ctrl(int32_t peer, int32_t code, void* data);
    int Recv(int32_t peer, void* buffer, int32_t length);
    int Send(int32_t peer, const void* data, int32_t length);
    int Close(int32_t peer);

private:
    void Unload();
    bool Resolved() const;
    // cmaOpen, cmaListen and cmaOpenLow take the same arguments and are written alike.
    int CallOpen(const char* format, CmaOpenProc entry, int32_t peer, const CString& device,
                 const CString& address, const CString& parameters);

    CString m_name;
    PEModule m_module;
    CmaInfoProc m_info;
    CmaOpenProc m_open;
    CmaListenProc m_listen;
    CmaAcceptProc m_accept;
    CmaCtrlProc m_ctrl;
    CmaRecvProc m_recv;
    CmaSendProc m_send;
    CmaCloseProc m_close;
    CmaDefPeerProc m_defPeer;
    CmaOpenLowProc m_openLow;
};

class PEMedium : public PEHandleOf<PEMediumRep> {
public:
    using PEHandleOf::PEHandleOf;

    // The medium of that identifier, through the registry.
    static PEMedium FromID(const PEID& id);

    // Forwarders: the first identifier is the path's kind-H identifier, whose value is the
    // peer number. Each answers the driver's result, or PEMediumGone (-7) without calling
    // the driver when the medium has no live body.
    int Open(const PEID& path, const CString& device, const CString& address, const CString& parameters);
    int Listen(const PEID& path, const CString& device, const CString& address, const CString& parameters);
    int OpenLow(const PEID& path, const CString& device, const CString& address, const CString& parameters);
    int Accept(const PEID& listening, const PEID& accepted);
    int Ctrl(const PEID& path, int32_t code, void* data);
    int Recv(const PEID& path, void* buffer, int32_t length);
    int Send(const PEID& path, const void* data, int32_t length);
    int Close(const PEID& path);

private:
    typedef int (PEMediumRep::*OpenCall)(int32_t peer, const CString& device,
                                         const CString& address, const CString& parameters);
    int OpenLike(OpenCall call, const PEID& path, const CString& device, const CString& address,
                 const CString& parameters);
};

// An item of the medium list: equal when the names are equal byte for byte.
class PEMediumEntry : public PEListItem {
public:
    PEMediumEntry(const PEID& id, const CString& name) : m_id(id), m_name(name) {}
    uint32_t IsEqual(const PEListItem& other) const override;
    const PEID& GetID() const { return m_id; }
    const CString& GetName() const { return m_name; }

private:
    PEID m_id;
    CString m_name;
};

// The process's medium list.
PEList& MediumList();

// Creates, loads and registers a medium; the handle has no live body when the identifier is
// invalid, the name empty or already in the list, or the driver cannot be loaded.
PEMedium CreateMedium(const PEID& id, const CString& name);
// The live medium of that name, or an empty handle.
PEMedium FindMedium(const CString& name);

// The peer number of a path identifier: its low 16 bits.
int32_t PeerNumber(const PEID& path);
