/*
 * Loads communication drivers at run time and passes calls to their entry points, with a trace of
 * arguments and result. CreateMedium builds a body, loads its driver and only then enters the name
 * in the medium list; FindMedium goes from the name to the listed identifier and from there to a
 * handle. A call on the handle turns path identifiers into peer numbers and reaches the body,
 * which calls the driver. Two failures stay apart on the way: PEMediumGone comes from a handle
 * without a body, -1 from a body whose entry point is not resolved.
 */
#include "PEMedium.h"

#include <cstring>

#include "EngineGlobals.h"

// Marks a body without a driver. LoadModule reports failure as zero instead, so Load tests for
// zero and stores this value.
const PEModule PEMediumRep::Failed = static_cast<PEModule>(-1);

namespace {

// The name X gives CMAX.DLL.
CString DriverFileName(const CString& name)
{
    return CString("CMA") + name + ".DLL";
}

// Bytes handed over by a driver are not text: they are written up to the first NUL and never
// beyond their length.
int Shown(const void* data, int32_t length)
{
    if (!data || length <= 0)
        return 0;
    // Four bytes A, B, NUL, C give 2, while four bytes without a NUL give 4. The result serves as
    // the precision of %.*s, which keeps the trace from reading past data that has no terminator.
    const void* nul = std::memchr(data, 0, static_cast<size_t>(length));
    return nul ? static_cast<int>(static_cast<const char*>(nul) - static_cast<const char*>(data))
               : static_cast<int>(length);
}

} // namespace

// The value 0x12345 gives peer 0x2345, so two paths whose values differ only above bit 15 share a
// peer number. A path without a valid value gives 0.
int32_t PeerNumber(const PEID& path)
{
    return static_cast<int32_t>(path.GetValue().ToULong() & 0xFFFF);
}

PEMediumRep::PEMediumRep(const PEID& id, const CString& name)
    : PERep(id), m_name(name), m_module(Failed), m_info(nullptr), m_open(nullptr),
      m_listen(nullptr), m_accept(nullptr), m_ctrl(nullptr), m_recv(nullptr), m_send(nullptr),
      m_close(nullptr), m_defPeer(nullptr), m_openLow(nullptr)
{
}

PEMediumRep::~PEMediumRep()
{
    m_module = Failed;
}

PEResult PEMediumRep::Destroy()
{
    // The list is touched only while the medium is alive, and before the base Destroy runs.
    if (IsAlive()) {
        // Only this medium's own entry: a medium refused for a name already in the list
        // must not take the first medium's entry with it.
        const PEMediumEntry key(GetID(), m_name);
        // The list matches by name alone, so the entry found may belong to another medium; the
        // identifier comparison below decides whose it is.
        const PEMediumEntry* entry = static_cast<const PEMediumEntry*>(MediumList().Find(key));
        if (entry && entry->GetID() == GetID())
            delete MediumList().Remove(key);
    }
    return PERep::Destroy();
}

// Undoes a partly finished Load, after m_module was set. With the pointers cleared, later driver
// calls answer -1 instead of jumping into a released module.
void PEMediumRep::Unload()
{
    ThePlatform().ReleaseModule(m_module);
    m_module = Failed;
    m_info = nullptr;
    m_open = m_listen = m_openLow = nullptr;
    m_accept = nullptr;
    m_ctrl = nullptr;
    m_recv = nullptr;
    m_send = nullptr;
    m_close = nullptr;
    m_defPeer = nullptr;
}

// All entry points count, so a driver that lacks a single one is rejected as a whole.
bool PEMediumRep::Resolved() const
{
    return m_module != Failed && m_info && m_open && m_listen && m_accept && m_ctrl && m_recv &&
           m_send && m_close && m_defPeer && m_openLow;
}

PEResult PEMediumRep::Load()
{
    PEPlatform& platform = ThePlatform();
    const CString file = DriverFileName(m_name);
    const PEModule module = platform.LoadModule(file);
    // Nothing was loaded, so this path returns without Unload; the failures further down have a
    // module to release.
    if (!module) {
        m_module = Failed;
        Trace("DLL<%s>がロードできません(code = %d)", file.GetString(), 0);
        return PEResult(1);
    }
    m_module = module;
    Trace("DLL<%s>ロード成功", file.GetString());

    m_info = reinterpret_cast<CmaInfoProc>(platform.GetEntryPoint(module, "cmaInfo"));
    m_open = reinterpret_cast<CmaOpenProc>(platform.GetEntryPoint(module, "cmaOpen"));
    m_listen = reinterpret_cast<CmaListenProc>(platform.GetEntryPoint(module, "cmaListen"));
    m_accept = reinterpret_cast<CmaAcceptProc>(platform.GetEntryPoint(module, "cmaAccept"));
    m_ctrl = reinterpret_cast<CmaCtrlProc>(platform.GetEntryPoint(module, "cmaCtrl"));
    m_recv = reinterpret_cast<CmaRecvProc>(platform.GetEntryPoint(module, "cmaRecv"));
    m_send = reinterpret_cast<CmaSendProc>(platform.GetEntryPoint(module, "cmaSend"));
    m_close = reinterpret_cast<CmaCloseProc>(platform.GetEntryPoint(module, "cmaClose"));
    m_defPeer = reinterpret_cast<CmaDefPeerProc>(platform.GetEntryPoint(module, "cmaDefPeer"));
    m_openLow = reinterpret_cast<CmaOpenLowProc>(platform.GetEntryPoint(module, "cmaOpenLow"));
    if (!Resolved()) {
        Trace("DLL<%s>の関数のアドレスが取得できません", file.GetString());
        Unload();
        return PEResult(1);
    }
    Trace("関数アドレスロード成功");

    // Looked up after the other entry points and kept in a local, since it is called just once,
    // here.
    const CmaInitProc init = reinterpret_cast<CmaInitProc>(platform.GetEntryPoint(module, "cmaInit"));
    if (!init) {
        Trace("DLL<%s>の cmaInit 関数のアドレスが取得できません", file.GetString());
        Unload();
        return PEResult(1);
    }
    // The driver gets zeros when the machine identifier is not valid or does not have exactly the
    // expected width, so the buffer is filled in either case and ToBytes cannot write past it.
    uint8_t machine[CMA_MACHINE_ID_SIZE] = {0};
    if (MachineID.IsValid() && MachineID.GetWidth() == CMA_MACHINE_ID_SIZE)
        MachineID.ToBytes(machine);
    const int result = init(machine);
    // Two different values mean failure; any other result, negative ones included, counts as
    // success.
    if (result == CMA_INIT_FAILED || result == CMA_INIT_FAILED_16) {
        Trace("DLL<%s>の初期化に失敗しました", file.GetString());
        Unload();
        return PEResult(1);
    }
    Trace("cmaInit 実行成功");
    return PEResult(0);
}

// The format must take two integers and three strings in this order, because the three callers
// share this argument list. The engine's window is added here and is not passed in by them.
int PEMediumRep::CallOpen(const char* format, CmaOpenProc entry, int32_t peer,
                          const CString& device, const CString& address,
                          const CString& parameters)
{
    Trace2(format, static_cast<int>(peer), static_cast<int>(EngineWindow), device.GetString(),
           address.GetString(), parameters.GetString());
    const int result = entry ? entry(peer, EngineWindow, device, address, parameters) : -1;
    Trace2(" result = %d", result);
    return result;
}

int PEMediumRep::Open(int32_t peer, const CString& device, const CString& address,
                      const CString& parameters)
{
    return CallOpen("cmaOpen (%d, %d, %s, %s, %s)実行", m_open, peer, device, address, parameters);
}

int PEMediumRep::Listen(int32_t peer, const CString& device, const CString& address,
                        const CString& parameters)
{
    return CallOpen("cmaListen (%d, %d, %s, %s, %s) 実行", m_listen, peer, device, address,
                    parameters);
}

int PEMediumRep::OpenLow(int32_t peer, const CString& device, const CString& address,
                         const CString& parameters)
{
    return CallOpen("cmaOpenRaw (%d, %d, %s, %s, %s)実行", m_openLow, peer, device, address,
                    parameters);
}

int PEMediumRep::Accept(int32_t listeningPeer, int32_t newPeer)
{
    Trace2("cmaAccept (%d, %d) 実行", static_cast<int>(listeningPeer), static_cast<int>(newPeer));
    const int result = m_accept ? m_accept(listeningPeer, newPeer) : -1;
    Trace2(" result = %d", result);
    return result;
}

// For CMA_CTRL_DESCRIPTION, data must point to at least CMA_DESCRIPTION_SIZE writable bytes: the
// last one is set to zero even when the driver fails or is not loaded.
int PEMediumRep::Ctrl(int32_t peer, int32_t code, void* data)
{
    Trace2("cmaCtrl (%d, %d, %d) 実行", static_cast<int>(peer), static_cast<int>(code),
           static_cast<int>(reinterpret_cast<uintptr_t>(data)));
    const int result = m_ctrl ? m_ctrl(peer, code, data) : -1;
    // The description is read as text: it ends inside its buffer whatever the driver wrote.
    if (code == CMA_CTRL_DESCRIPTION && data)
        static_cast<char*>(data)[CMA_DESCRIPTION_SIZE - 1] = 0;
    Trace2(" result = %d", result);
    return result;
}

int PEMediumRep::Recv(int32_t peer, void* buffer, int32_t length)
{
    Trace2("cmaRecv (%d, len = %d) 実行", static_cast<int>(peer), static_cast<int>(length));
    const int result = m_recv ? m_recv(peer, buffer, length) : -1;
    // Limits only what the trace prints. With length 16, a result of 20 prints at most 16 bytes
    // and a result of -1 prints none; the caller still gets 20 or -1 unchanged.
    const int32_t received = result > 0 ? (result < length ? result : length) : 0;
    Trace2(" result = %d<%.*s>", result, Shown(buffer, received),
           buffer ? static_cast<const char*>(buffer) : "");
    return result;
}

int PEMediumRep::Send(int32_t peer, const void* data, int32_t length)
{
    // Null data is traced as an empty string but still handed to the driver as null.
    Trace2("cmaSend (%d, len = %d<%.*s>) 実行", static_cast<int>(peer), static_cast<int>(length),
           Shown(data, length), data ? static_cast<const char*>(data) : "");
    const int result = m_send ? m_send(peer, data, length) : -1;
    Trace2(" result = %d", result);
    return result;
}

int PEMediumRep::Close(int32_t peer)
{
    Trace2("cmaClose (%d) 実行", static_cast<int>(peer));
    const int result = m_close ? m_close(peer) : -1;
    Trace2(" result = %d", result);
    return result;
}

PEMedium PEMedium::FromID(const PEID& id)
{
    return PEMedium(id, static_cast<PEMediumRep*>(nullptr), 0);
}

// The member pointer selects which body method runs, so the missing-body check and the peer
// conversion are written once for the three opening calls.
int PEMedium::OpenLike(OpenCall call, const PEID& path, const CString& device,
                       const CString& address, const CString& parameters)
{
    PEMediumRep* rep = GetRep();
    return rep ? (rep->*call)(PeerNumber(path), device, address, parameters) : PEMediumGone;
}

int PEMedium::Open(const PEID& path, const CString& device, const CString& address,
                   const CString& parameters)
{
    return OpenLike(&PEMediumRep::Open, path, device, address, parameters);
}

int PEMedium::Listen(const PEID& path, const CString& device, const CString& address,
                     const CString& parameters)
{
    return OpenLike(&PEMediumRep::Listen, path, device, address, parameters);
}

int PEMedium::OpenLow(const PEID& path, const CString& device, const CString& address,
                      const CString& parameters)
{
    return OpenLike(&PEMediumRep::OpenLow, path, device, address, parameters);
}

int PEMedium::Accept(const PEID& listening, const PEID& accepted)
{
    PEMediumRep* rep = GetRep();
    return rep ? rep->Accept(PeerNumber(listening), PeerNumber(accepted)) : PEMediumGone;
}

int PEMedium::Ctrl(const PEID& path, int32_t code, void* data)
{
    PEMediumRep* rep = GetRep();
    return rep ? rep->Ctrl(PeerNumber(path), code, data) : PEMediumGone;
}

int PEMedium::Recv(const PEID& path, void* buffer, int32_t length)
{
    PEMediumRep* rep = GetRep();
    return rep ? rep->Recv(PeerNumber(path), buffer, length) : PEMediumGone;
}

int PEMedium::Send(const PEID& path, const void* data, int32_t length)
{
    PEMediumRep* rep = GetRep();
    return rep ? rep->Send(PeerNumber(path), data, length) : PEMediumGone;
}

int PEMedium::Close(const PEID& path)
{
    PEMediumRep* rep = GetRep();
    return rep ? rep->Close(PeerNumber(path)) : PEMediumGone;
}

// The identifier takes no part in the comparison. That keeps one entry per name, lets FindMedium
// search without knowing an identifier, and is why Destroy compares identifiers itself.
uint32_t PEMediumEntry::IsEqual(const PEListItem& other) const
{
    const PEMediumEntry* entry = dynamic_cast<const PEMediumEntry*>(&other);
    return entry && m_name.Compare(entry->m_name) == 0 ? 1 : 0;
}

PEList& MediumList()
{
    // Built on the first call, so the list is ready even for a caller that runs during static
    // initialisation. It owns its entries, not the mediums they name.
    static PEList list;
    return list;
}

PEMedium CreateMedium(const PEID& id, const CString& name)
{
    // The body is created before the arguments are checked, so each refusal below has to go
    // through Destroy; the caller then receives a handle without a live body.
    PEMedium medium(id, new PEMediumRep(id, name), 1);
    if (!id.IsValid() || name.IsEmpty() || !medium.IsValid() ||
        MediumList().Exists(PEMediumEntry(id, name))) {
        medium.Destroy();
        return medium;
    }
    medium.Trace("CMA [%s] Creating...", name.GetString());
    if (!medium.GetRep()->Load().IsOK()) {
        medium.Trace("CMA [%s] Create Error", name.GetString());
        medium.Destroy();
        return medium;
    }
    medium.Trace("CMA [%s] Create Ok", name.GetString());
    // Registered last, so a medium that failed to load leaves no entry and its name can be tried
    // again.
    MediumList().AddHead(new PEMediumEntry(id, name));
    return medium;
}

PEMedium FindMedium(const CString& name)
{
    if (name.IsEmpty())
        return PEMedium();
    // The empty identifier only fills the constructor's argument, since entries are compared by
    // name.
    const PEMediumEntry* entry =
        static_cast<const PEMediumEntry*>(MediumList().Find(PEMediumEntry(PEID(), name)));
    if (!entry) {
        PEMedium().Trace("cmaname [%s] は登録されていません。", name.GetString());
        return PEMedium();
    }
    // The list stores identifiers, not bodies, so an entry alone does not prove that the medium
    // still exists; the handle is checked before it is returned.
    PEMedium medium = PEMedium::FromID(entry->GetID());
    if (!medium.IsValid()) {
        PEMedium().Trace("PEMedium の生成に失敗しました。");
        return PEMedium();
    }
    return medium;
}
