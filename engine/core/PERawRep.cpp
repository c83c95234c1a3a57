/*
 * Serves the raw application on the far side of window messages. A request arrives as a command,
 * its larger arguments are read from a mapping named after the application's window, and the work
 * goes to a path found by its peer identifier; the answer is posted at once, or later when the
 * path reports back. Results and received data go out through a second named mapping, which holds
 * one block at a time, so deliveries queue until the application sends recv. Initiate must come
 * first, and Terminate or Destroy closes the paths and takes the client off the list of raw
 * clients.
 */
#include "PERawRep.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "EngineGlobals.h"
#include "PEAppEntry.h"
#include "PERawConnRep.h"
#include "PETrace.h"

namespace {

const uint32_t kWM_CLOSE = 0x0010;

uint16_t PeerHandle(const PEID& peer)
{
    // Messages carry 16 bits of the identifier: 0x00012345 goes out as 0x2345. An invalid peer
    // becomes 0.
    return peer.IsValid() ? static_cast<uint16_t>(peer.GetValue().ToULong() & 0xFFFF) : 0;
}

PEID NoPeer() { return MakeIDH(MakeInvalidID(), 0); }

bool SameFields(const PERawOpenFields& a, const PERawOpenFields& b)
{
    // Two opens are the same only when all six fields agree; a different param alone makes another
    // path.
    return a.name == b.name && a.time == b.time && a.medium == b.medium && a.device == b.device &&
           a.address == b.address && a.param == b.param;
}

bool RawClientsPresent() { return !TheRawClientList().IsEmpty(); }

// The table entry of a path, by its identifier alone.
PERawConnEntry* FindEntry(const PEList& table, const PEID& peer)
{
    if (!peer.IsValid())
        return nullptr;
    // The list's own comparison also matches on equal open fields, which is too wide when a
    // message names one peer. The entry found still belongs to the table.
    for (PEListItem* i = table.GetHead(); i; i = table.GetNext(*i)) {
        PERawConnEntry* e = static_cast<PERawConnEntry*>(i);
        if (e->GetID() == peer)
            return e;
    }
    return nullptr;
}

void MappingName(char (&name)[32], const char* prefix, PEWindow window)
{
    // The prefix of ten characters, eight hex digits and the terminator fit the 32 bytes; window
    // 0x1A2B gives TOV_RAW_B_00001A2B for results.
    std::snprintf(name, sizeof name, "%s%08X", prefix, static_cast<unsigned>(window));
}

}  // namespace

// ---- lists ---------------------------------------------------------------------------------

uint32_t PERawConnEntry::IsEqual(const PEListItem& other) const
{
    const PERawConnEntry* e = dynamic_cast<const PERawConnEntry*>(&other);
    if (!e)
        return 0;
    // Either match is enough: a probe without a peer finds a duplicate open by its fields, and a
    // probe taken from the table finds itself by identifier.
    return (e->m_id == m_id || SameFields(e->m_fields, m_fields)) ? 1 : 0;
}

uint32_t PERawAppEntry::IsEqual(const PEListItem& other) const
{
    const PERawAppEntry* e = dynamic_cast<const PERawAppEntry*>(&other);
    return e && e->m_id == m_id ? 1 : 0;
}

PEList& TheRawClientList()
{
    static PEList* list = new PEList;   // outlives every object that may still leave
    return *list;
}

PEResult AddRawApp(const PEID& app)
{
    // The engine's automatic close asks this list too.
    SetRawClientsPresent(&RawClientsPresent);
    PERawAppEntry* entry = new (std::nothrow) PERawAppEntry(app);
    if (!entry)
        return PEResult(1);
    if (TheRawClientList().AddHead(entry).Get() != 0) {
        delete entry;
        return PEResult(1);
    }
    return PEResult(0);
}

PEResult RemoveRawApp(const PEID& app)
{
    // A temporary entry with the same identifier serves as the search key; the removed item comes
    // back and is deleted here.
    PEListItem* removed = TheRawClientList().Remove(PERawAppEntry(app));
    if (!removed)
        return PEResult(1);
    delete removed;
    // The engine stays while either kind of client is left. The close is posted rather than done
    // here, so the current request can finish first.
    if (TheRawClientList().IsEmpty() && TheApplicationList().IsEmpty()) {
        TraceGlobal2("アプリがいなくなったのでエンジンを自動終了します。");
        ThePlatform().Post(EngineWindow, kWM_CLOSE, 0, 0);
    }
    return PEResult(0);
}

void PostRawAnswer(PEWindow window, uint8_t command, uint8_t status, const PEID& peer)
{
    const uint16_t handle = PeerHandle(peer);
    TraceGlobal2("PostMessage WM_USER_PIMDE_RAWREQUEST:command = %d, status = %d, hpper = %d", command, status,
                 handle);
    ThePlatform().Post(window, ThePlatform().Messages().rawRequest, EngineWindow,
                       RawLParam(command, status, handle));
}

PERaw ConnectedRawClient()
{
    if (!RawClientID.IsValid())
        return PERaw();
    // create 0 asks for a registered client, so the result can be invalid even with a valid
    // RawClientID; callers test it.
    return PERaw::Create(RawClientID, 0);
}

// ---- the raw client ------------------------------------------------------------------------

PERawRep::PERawRep(const PEID& id)
    : PERep(id), m_status(INITIAL), m_sendStatus(SEND_READY), m_pendingError(-1), m_pendingErrorPeer(NoPeer())
{
}

PERawRep::~PERawRep()
{
    CloseResult();
    m_rawconntalbe.RemoveAll();
}

const char* PERawRep::StatusName(uint32_t status)
{
    static const char* const names[] = {"INVALID", "INITIAL", "READY", "WAIT_TERMINATE", "DELETED"};
    return status < 5 ? names[status] : "UNKNOWN";
}

const char* PERawRep::SendStatusName(uint32_t status)
{
    return status == SEND_READY ? "SEND_READY" : status == SENDING ? "SENDING" : "UNKNOWN";
}

void PERawRep::SetStatus(uint32_t status)
{
    Trace2("PERawRep::SetStatus (%s -> %s)", StatusName(m_status), StatusName(status));
    m_status = status;
}

void PERawRep::SetSendStatus(uint32_t status)
{
    Trace2("PERawRep::SetSendStatus (%s -> %s)", SendStatusName(m_sendStatus), SendStatusName(status));
    m_sendStatus = status;
}

// The client's identifier is its window handle, which also names both mappings.
PEWindow PERawRep::GetWindow() const { return GetID().GetValue().ToULong(); }

PEResult PERawRep::PostRawRequest(uint8_t command, uint8_t status, const PEID& peer)
{
    PostRawAnswer(GetWindow(), command, status, peer);
    return PEResult(0);
}

void PERawRep::CloseResult()
{
    // Either field shows an open mapping: when no view could be mapped, data is null but the
    // handle still has to be closed.
    if (m_LFileMapping.data || m_LFileMapping.mapping)
        ThePlatform().CloseMapping(m_LFileMapping);
}

PEResult PERawRep::WriteResult(const PEBlob& data)
{
    // The name depends on the window alone, so an earlier result has to be let go before a new one
    // is made under the same name.
    if (HoldsResult()) {
        Trace("ゴミの LFileMapping が残っているので消します。");
        CloseResult();
    }
    char name[32];
    MappingName(name, "TOV_RAW_B_", GetWindow());
    const uint32_t size = PERawRequest::ResultSize(data.GetLength());
    PEMappingView view;
    // A mapping of that name still held by the application is taken only when it is large
    // enough for this result.
    if (!ThePlatform().CreateMapping(name, size, view)) {
        Trace("LFileMapping を作れなかった。");
        return PEResult(1);
    }
    // Creation can succeed without a view or with a smaller one; the mapping is then open and must
    // be closed before failing.
    if (!view.data || view.size < size) {
        Trace("FileMapping の確保に失敗した。");
        ThePlatform().CloseMapping(view);
        return PEResult(1);
    }
    PERawRequest::WriteResult(view.data, data.GetData(), data.GetLength());
    // Kept open after the message is posted, since a named mapping vanishes with its last handle
    // and the application opens it later. Recv, the next result or Destroy closes it.
    m_LFileMapping = view;
    return PEResult(0);
}

bool PERawRep::ReadRequest(PEBlob& out)
{
    out = PEBlob();
    char name[32];
    MappingName(name, "TOV_RAW_F_", GetWindow());
    PEMappingView view;
    if (!ThePlatform().OpenMapping(name, view))
        return false;
    // Never more than the mapped region: the length fields inside come from the application.
    out = PEBlob(view.data, view.size);
    // The blob is parsed after this close, so it has to hold its own bytes.
    ThePlatform().CloseMapping(view);
    return true;
}

bool PERawRep::StatusByteOK(uint8_t status)
{
    // Requests that use this check must carry status 0; anything else is dropped without an
    // answer. Recv has its own, opposite test.
    if (status != 0) {
        Trace("ステータスが変なので、何もしない。<%d>", status);
        return false;
    }
    return true;
}

bool PERawRep::ReportStatusOK(uint8_t status)
{
    // The reverse of StatusByteOK: a path's report must carry an outcome, and 0 is not one.
    if (status == 0) {
        Trace("ステータスが変なので、何もしない。<%d>", status);
        return false;
    }
    return true;
}

bool PERawRep::ReadyFor(uint8_t command, const PEID& peer)
{
    if (m_status != READY) {
        Trace("状態が変。<%s>", StatusName(m_status));
        // Unlike a bad status byte, a wrong state is answered, so the application does not wait in
        // vain.
        PostRawRequest(command, RawBadState, peer);
        return false;
    }
    return true;
}

PEResult PERawRep::Initiate(uint8_t)
{
    if (m_status != INITIAL) {
        Trace("状態が変。<%s>", StatusName(m_status));
        PostRawRequest(RawInitiate, RawBadState, NoPeer());
        return PEResult(1);
    }
    SetStatus(READY);
    PostRawRequest(RawInitiate, RawDone, NoPeer());
    AddRawApp(GetID());
    return PEResult(0);
}

PEResult PERawRep::Terminate(uint8_t)
{
    if (m_status != READY) {
        Trace("状態が変。<%s>", StatusName(m_status));
        PostRawRequest(RawTerminate, RawBadState, NoPeer());
        return PEResult(1);
    }
    const PEID self = GetID();
    // DELETED before Destroy makes Destroy see a client that is not READY, so it posts no second
    // terminate and leaves the list entry to RemoveRawApp.
    SetStatus(DELETED);
    PostRawRequest(RawTerminate, RawDone, NoPeer());
    Destroy();
    // Last, because removing the final client can post the engine's close; by then the paths have
    // been told to close.
    RemoveRawApp(self);
    return PEResult(0);
}

PEResult PERawRep::Destroy()
{
    if (!IsAlive())
        return PERep::Destroy();
    const bool wasReady = m_status == READY;
    if (wasReady)
        PostRawRequest(RawTerminate, RawData, NoPeer());
    CloseResult();
    // Waiting deliveries go before the paths close: nobody will send the recv that releases them.
    m_deliveries.clear();
    CloseAllPaths();
    if (m_status != DELETED)
        SetStatus(DELETED);
    if (wasReady) {
        // The engine ends the client itself (it is closing): the list entry and the connected
        // identifier go with it, without the automatic close of a client that leaves.
        delete TheRawClientList().Remove(PERawAppEntry(GetID()));
        if (RawClientID == GetID())
            RawClientID = MakeIDr(MakeInvalidID(), 0);
    }
    return PERep::Destroy();
}

void PERawRep::CloseAllPaths()
{
    // Bounded by the table: every pass takes one entry out.
    while (PEListItem* item = m_rawconntalbe.RemoveHead()) {
        PERawConnEntry* entry = static_cast<PERawConnEntry*>(item);
        TraceGlobal("アプリとの接続が切れたのでクローズする。");
        // Close just starts the close at the driver. The table entry is already out by now, and a
        // path that is no longer registered is traced and passed over.
        PERawConn conn(entry->GetID(), CString(), 0);
        if (!conn.IsValid())
            Trace("オープンされていない。無視する。");
        else if (conn.Close().Get() != 0)
            Trace("Close 失敗。");
        delete entry;
    }
}

PEResult PERawRep::Open(uint8_t status)
{
    PEBlob request;
    // Read before the checks, but the parse result is used only after they pass; a mapping that
    // cannot be opened counts as Missing and is answered with RawNoClient.
    const bool read = ReadRequest(request);
    PERawOpenFields fields;
    const PERawRequest::Status parsed =
        read ? PERawRequest::ReadOpen(request.GetData(), request.GetLength(), fields) : PERawRequest::Missing;
    if (!StatusByteOK(status) || !ReadyFor(RawOpen, NoPeer()))
        return PEResult(1);
    if (parsed != PERawRequest::Ok) {
        Trace("要求データが読めない。<%s>", PERawRequest::StatusName(parsed));
        PostRawRequest(RawOpen, RawNoClient, NoPeer());
        return PEResult(1);
    }
    // The probe has no peer, so it matches on the fields; the table holds paths reported open.
    if (m_rawconntalbe.Exists(PERawConnEntry(NoPeer(), fields))) {
        Trace2("多重オープンしようとした。");
        PostRawRequest(RawOpen, RawNoPath, NoPeer());
        return PEResult(1);
    }
    PERawConn conn(MakeIDH(MakeInvalidID(), 1), fields.medium, 1);
    if (!conn.IsValid()) {
        Trace("PERawConnを作り損ねた。");
        PostRawRequest(RawOpen, RawNoPath, NoPeer());
        return PEResult(1);
    }
    // Success gets no answer here: the path calls NotifyOpen when the driver reports, and that
    // posts the outcome.
    if (conn.Open(fields.name, fields.time, fields.device, fields.address, fields.param).Get() != 0) {
        Trace("open 失敗。");
        // Nothing will ever report on a path the driver did not start to open.
        conn.Destroy();
        PostRawRequest(RawOpen, RawFailed, NoPeer());
        return PEResult(1);
    }
    Trace("NotifyOpen 待ち。");
    return PEResult(0);
}

PEResult PERawRep::Close(uint8_t status, const PEID& peer)
{
    if (!StatusByteOK(status) || !ReadyFor(RawClose, peer))
        return PEResult(1);
    // A path gets into the table when its open is reported, so one still opening is answered with
    // RawNoPath.
    if (!FindEntry(m_rawconntalbe, peer)) {
        Trace("peer がオープンされていない。");
        PostRawRequest(RawClose, RawNoPath, peer);
        return PEResult(1);
    }
    PERawConn conn(peer, CString(), 0);
    if (!conn.IsValid()) {
        Trace("PERawConnを作り損ねた。");
        PostRawRequest(RawClose, RawNoPath, peer);
        return PEResult(1);
    }
    if (conn.Close().Get() != 0) {
        Trace("close 失敗。");
        PostRawRequest(RawClose, RawFailed, peer);
        return PEResult(1);
    }
    Trace("NotifyClose 待ち。");
    return PEResult(0);
}

PEResult PERawRep::Send(uint8_t status, const PEID& peer)
{
    PEBlob request, data;
    const bool read = ReadRequest(request);
    const PERawRequest::Status parsed =
        read ? PERawRequest::ReadSend(request.GetData(), request.GetLength(), data) : PERawRequest::Missing;
    if (!StatusByteOK(status) || !ReadyFor(RawSend, peer))
        return PEResult(1);
    if (parsed != PERawRequest::Ok) {
        Trace("要求データが読めない。<%s>", PERawRequest::StatusName(parsed));
        PostRawRequest(RawSend, RawNoClient, peer);
        return PEResult(1);
    }
    PERawConn conn(peer, CString(), 0);
    if (!conn.IsValid()) {
        Trace("PERawConnを作り損ねた。");
        PostRawRequest(RawSend, RawNoPath, peer);
        return PEResult(1);
    }
    // A busy path and a driver failure both reach the application as RawFailed; the SendBusy value
    // is not passed on.
    if (conn.Send(data).Get() != 0) {
        Trace("send 失敗。");
        PostRawRequest(RawSend, RawFailed, peer);
        return PEResult(1);
    }
    Trace("NotifySend 待ち。");
    return PEResult(0);
}

PEResult PERawRep::Recv(uint8_t status, const PEID& peer)
{
    // Here the meaning of the byte is turned round: recv acknowledges a delivery and must carry a
    // nonzero status, and 0 is answered with RawBadRecv.
    if (status == 0) {
        Trace("ステータスが変。エラーを返す。<%d>", status);
        PostRawRequest(RawRecv, RawBadRecv, peer);
        return PEResult(1);
    }
    if (m_status != READY) {
        Trace("状態が変。何もしない。<%s>", StatusName(m_status));
        return PEResult(1);
    }
    // The application has taken the data, so the result memory can be reused by the next delivery.
    if (HoldsResult()) {
        Trace("LFileMapping の後片付け。");
        CloseResult();
    }
    // -1 means that no error waits; an error code is a byte, so 0 to 255 are all real values. A
    // held error goes out before any new delivery.
    if (m_pendingError >= 0) {
        Trace("保留されていたエラー送信を実行する。");
        PostRawRequest(RawError, static_cast<uint8_t>(m_pendingError), m_pendingErrorPeer);
        m_pendingError = -1;
        m_pendingErrorPeer = NoPeer();
    }
    // Set before conn.Recv, because that call can fetch the path's next block and come back
    // through NotifyReceive, which delivers at once only when the client is ready and nobody is
    // queued.
    SetSendStatus(SEND_READY);
    PEResult result(0);
    PERawConn conn(peer, CString(), 0);
    if (!conn.IsValid()) {
        Trace("PERawConnを作り損ねた。何もしない。");
        // The queue below runs all the same: a vanished path must not hold up the others.
        result = PEResult(1);
    } else if (conn.Recv().Get() != 0) {
        Trace("recv 成功通知失敗。何もしない。");
        result = PEResult(1);
    } else {
        Trace("recv 成功通知完了。。");
    }
    // Deliveries of other paths that waited meanwhile go out in the order they arrived. A
    // delivery that cannot be written lets its path go on, which may queue one more: at most
    // one pass per delivery waiting now and one for each of those.
    for (size_t passes = 2 * m_deliveries.size();
         passes > 0 && m_sendStatus == SEND_READY && m_status == READY && !m_deliveries.empty(); --passes) {
        // With two waiting there are at most four passes. A delivery that succeeds sets SENDING
        // and ends the loop, so the rest wait for the next recv.
        Delivery next = m_deliveries.front();
        // Taken out before the attempt, so a failed delivery is dropped and a block its path
        // fetches next joins behind the others.
        m_deliveries.pop_front();
        if (!Deliver(next)) {
            // The path waits for a recv that can never come: let it go on.
            PERawConn waiting(next.peer, CString(), 0);
            if (waiting.IsValid())
                waiting.Recv();
        }
    }
    return result;
}

PEResult PERawRep::Getstat(uint8_t status, const PEID& peer)
{
    PEBlob request;
    uint32_t code = 0;
    const bool read = ReadRequest(request);
    const PERawRequest::Status parsed =
        read ? PERawRequest::ReadGetstat(request.GetData(), request.GetLength(), code) : PERawRequest::Missing;
    if (!StatusByteOK(status) || !ReadyFor(RawGetstat, peer))
        return PEResult(1);
    if (parsed != PERawRequest::Ok) {
        Trace("要求データが読めない。<%s>", PERawRequest::StatusName(parsed));
        PostRawRequest(RawGetstat, RawNoClient, peer);
        return PEResult(1);
    }
    PERawConn conn(peer, CString(), 0);
    if (!conn.IsValid()) {
        Trace("PERawConnを作り損ねた。");
        PostRawRequest(RawGetstat, RawNoPath, peer);
        return PEResult(1);
    }
    // Received data not yet taken lives in the result memory: a value written there would take
    // its place before the application has read it.
    if (m_sendStatus == SENDING && HoldsResult()) {
        Trace("受信データが未読なので、値を書けない。");
        PostRawRequest(RawGetstat, RawNoClient, peer);
        return PEResult(1);
    }
    PEBlob value;
    if (conn.GetStat(code, value).Get() != 0) {
        Trace("getstat 失敗。");
        PostRawRequest(RawGetstat, RawFailed, peer);
        return PEResult(1);
    }
    // The value must be in place before RawDone is posted, since that answer tells the application
    // to read it.
    if (WriteResult(value).Get() != 0) {
        Trace("データを FileMapping にセットできなかった。");
        PostRawRequest(RawGetstat, RawNoClient, peer);
        return PEResult(1);
    }
    Trace("getstat 成功。");
    PostRawRequest(RawGetstat, RawDone, peer);
    return PEResult(0);
}

PEResult PERawRep::Setstat(uint8_t status, const PEID& peer)
{
    PEBlob request, data;
    uint32_t code = 0;
    const bool read = ReadRequest(request);
    const PERawRequest::Status parsed =
        read ? PERawRequest::ReadSetstat(request.GetData(), request.GetLength(), code, data)
             : PERawRequest::Missing;
    if (!StatusByteOK(status) || !ReadyFor(RawSetstat, peer))
        return PEResult(1);
    if (parsed != PERawRequest::Ok) {
        Trace("要求データが読めない。<%s>", PERawRequest::StatusName(parsed));
        PostRawRequest(RawSetstat, RawNoClient, peer);
        return PEResult(1);
    }
    PERawConn conn(peer, CString(), 0);
    if (!conn.IsValid()) {
        Trace("PERawConnを作り損ねた。");
        PostRawRequest(RawSetstat, RawNoPath, peer);
        return PEResult(1);
    }
    if (conn.SetStat(code, data).Get() != 0) {
        Trace("setstat 失敗。");
        PostRawRequest(RawSetstat, RawFailed, peer);
        return PEResult(1);
    }
    Trace("setstat 成功。");
    PostRawRequest(RawSetstat, RawDone, peer);
    return PEResult(0);
}

PEResult PERawRep::Cancel(uint8_t status, const PEID& peer)
{
    if (!StatusByteOK(status) || !ReadyFor(RawCancel, peer))
        return PEResult(1);
    PERawConn conn(peer, CString(), 0);
    if (!conn.IsValid()) {
        Trace("PERawConnを作り損ねた。");
        PostRawRequest(RawCancel, RawNoPath, peer);
        return PEResult(1);
    }
    if (conn.Cancel().Get() != 0) {
        Trace("cancel 失敗。");
        PostRawRequest(RawCancel, RawFailed, peer);
        return PEResult(1);
    }
    Trace("cancel 成功。");
    // A cancelled send is answered as the end of that send, RawSend with RawAborted; failures
    // above are answered as RawCancel.
    PostRawRequest(RawSend, RawAborted, peer);
    return PEResult(0);
}

// ---- reports of the raw paths --------------------------------------------------------------

PEResult PERawRep::NotifyOpen(uint8_t status, const PEID& peer)
{
    if (!ReportStatusOK(status))
        return PEResult(1);
    if (m_status != READY) {
        Trace("状態が変。<%s>", StatusName(m_status));
        PostRawRequest(RawOpen, RawBadState, NoPeer());
        return PEResult(1);
    }
    PERawConn conn(peer, CString(), 0);
    if (!conn.IsValid()) {
        Trace2("PERawConn が見つからない。");
        PostRawRequest(RawOpen, RawNoClient, NoPeer());
        return PEResult(1);
    }
    // Only a path that opened goes into the table: a failed one can be asked for again.
    if (status == RawDone) {
        PERawOpenFields fields;
        // The request's fields are no longer at hand, so they come back from the path; later opens
        // are compared with them.
        PERawConnRep* rep = conn.GetRep();
        fields.name = rep->GetName();
        fields.time = rep->GetTime();
        fields.medium = rep->GetMedium();
        fields.device = rep->GetDevice();
        fields.address = rep->GetAddress();
        fields.param = rep->GetParam();
        PERawConnEntry* entry = new (std::nothrow) PERawConnEntry(peer, fields);
        // When allocation failed entry is null, and deleting null does nothing; otherwise the
        // table did not take it and it is freed.
        if (!entry || m_rawconntalbe.AddHead(entry).Get() != 0) {
            delete entry;
            Trace("m_rawconntalbe に登録失敗。");
            PostRawRequest(RawOpen, RawNoClient, NoPeer());
            return PEResult(1);
        }
    }
    PostRawRequest(RawOpen, status, peer);
    return PEResult(0);
}

PEResult PERawRep::NotifyClose(uint8_t status, const PEID& peer)
{
    if (!ReportStatusOK(status))
        return PEResult(1);
    if (m_status != READY) {
        Trace("状態が変。<%s>", StatusName(m_status));
        PostRawRequest(RawClose, RawBadState, peer);
        return PEResult(1);
    }
    // Found by identifier first, as Remove takes an entry to compare with. A failed close takes
    // the entry out just as a finished one does.
    PERawConnEntry* entry = FindEntry(m_rawconntalbe, peer);
    PEListItem* removed = entry ? m_rawconntalbe.Remove(*entry) : nullptr;
    if (!removed) {
        Trace("m_rawconntalbe から削除失敗。");
        PostRawRequest(RawClose, RawNoClient, NoPeer());
        return PEResult(1);
    }
    delete removed;
    PostRawRequest(RawClose, status, peer);
    return PEResult(0);
}

PEResult PERawRep::NotifySend(uint8_t status, const PEID& peer)
{
    if (!ReportStatusOK(status))
        return PEResult(1);
    // Unlike the open and close reports, this one is dropped without a message when the client is
    // not READY.
    if (m_status != READY) {
        Trace("状態が変。無視する。<%s>", StatusName(m_status));
        return PEResult(1);
    }
    PostRawRequest(RawSend, status, peer);
    return PEResult(0);
}

PEResult PERawRep::NotifyCancel(uint8_t status, const PEID& peer)
{
    // Posted under RawSend, so the application hears of an abort as the outcome of its send.
    return NotifySend(status, peer);
}

bool PERawRep::Deliver(const Delivery& delivery)
{
    // An abort has no data and needs no result memory, so it cannot fail here. SENDING is set
    // after the data is in place; the application's recv sets it back.
    if (delivery.status == RawData && WriteResult(delivery.data).Get() != 0) {
        Trace("データを FileMapping にセット出来なかった。");
        return false;
    }
    SetSendStatus(SENDING);
    PostRawRequest(RawRecv, delivery.status, delivery.peer);
    return true;
}

PEResult PERawRep::NotifyReceive(uint8_t status, const PEID& peer, const PEBlob& data)
{
    if (status != RawData && status != RawAborted) {
        Trace("ステータスが変なので、何もしない。<%d>", status);
        return PEResult(1);
    }
    if (m_status != READY) {
        Trace("状態が変。何もしない。<%s>", StatusName(m_status));
        return PEResult(1);
    }
    Delivery delivery{peer, status, status == RawData ? data : PEBlob()};
    if (m_sendStatus == SENDING || !m_deliveries.empty()) {
        // The application has not yet taken what another path delivered: this one waits its
        // turn instead of taking that one's place in the result memory.
        Trace2("アプリが受け取るまで配送を待たせる。");
        // Returning 0 tells the path its block is delivered, so it counts further blocks and waits
        // for recv. A nonempty queue alone is enough to wait, which keeps a new delivery from
        // overtaking older ones.
        m_deliveries.push_back(delivery);
        return PEResult(0);
    }
    return PEResult(Deliver(delivery) ? 0 : 1);
}

PEResult PERawRep::NotifyError(uint8_t code, const PEID& peer)
{
    if (m_status != READY) {
        Trace("状態が変。無視する。<%s>", StatusName(m_status));
        return PEResult(1);
    }
    if (m_sendStatus == SEND_READY) {
        PostRawRequest(RawError, code, peer);
        return PEResult(0);
    }
    Trace("アプリが応答するまでエラー送信を保留する。");
    // One error is held at a time, the latest replacing the one before; the next recv posts it.
    m_pendingError = code;
    m_pendingErrorPeer = peer;
    return PEResult(0);
}

// ---- the handle ----------------------------------------------------------------------------

PERaw PERaw::Create(const PEID& id, int create) { return PERaw(id, create); }

// Each call forwards to the registered client or answers 1 when the handle has none.
PEResult PERaw::Initiate(uint8_t s) { PERawRep* r = Forward("Initiate"); return r ? r->Initiate(s) : PEResult(1); }
PEResult PERaw::Terminate(uint8_t s) { PERawRep* r = Forward("Terminate"); return r ? r->Terminate(s) : PEResult(1); }
PEResult PERaw::Open(uint8_t s) { PERawRep* r = Forward("Open"); return r ? r->Open(s) : PEResult(1); }
PEResult PERaw::Close(uint8_t s, const PEID& p) { PERawRep* r = Forward("Close"); return r ? r->Close(s, p) : PEResult(1); }
PEResult PERaw::Send(uint8_t s, const PEID& p) { PERawRep* r = Forward("Send"); return r ? r->Send(s, p) : PEResult(1); }
PEResult PERaw::Recv(uint8_t s, const PEID& p) { PERawRep* r = Forward("Recv"); return r ? r->Recv(s, p) : PEResult(1); }
PEResult PERaw::Getstat(uint8_t s, const PEID& p) { PERawRep* r = Forward("Getstat"); return r ? r->Getstat(s, p) : PEResult(1); }
PEResult PERaw::Setstat(uint8_t s, const PEID& p) { PERawRep* r = Forward("Setstat"); return r ? r->Setstat(s, p) : PEResult(1); }
PEResult PERaw::Cancel(uint8_t s, const PEID& p) { PERawRep* r = Forward("Cancel"); return r ? r->Cancel(s, p) : PEResult(1); }
PEResult PERaw::NotifyOpen(uint8_t s, const PEID& p) { PERawRep* r = Forward("NotifyOpen"); return r ? r->NotifyOpen(s, p) : PEResult(1); }
PEResult PERaw::NotifyClose(uint8_t s, const PEID& p) { PERawRep* r = Forward("NotifyClose"); return r ? r->NotifyClose(s, p) : PEResult(1); }
PEResult PERaw::NotifySend(uint8_t s, const PEID& p) { PERawRep* r = Forward("NotifySend"); return r ? r->NotifySend(s, p) : PEResult(1); }
PEResult PERaw::NotifyReceive(uint8_t s, const PEID& p, const PEBlob& d)
{
    PERawRep* r = Forward("NotifyReceive");
    return r ? r->NotifyReceive(s, p, d) : PEResult(1);
}
PEResult PERaw::NotifyCancel(uint8_t s, const PEID& p) { PERawRep* r = Forward("NotifyCancel"); return r ? r->NotifyCancel(s, p) : PEResult(1); }
PEResult PERaw::NotifyError(uint8_t c, const PEID& p) { PERawRep* r = Forward("NotifyError"); return r ? r->NotifyError(c, p) : PEResult(1); }
