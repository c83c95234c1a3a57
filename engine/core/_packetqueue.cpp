/*
 * Sends packets one at a time to an application window or a medium's connection and holds the rest
 * back until the destination has answered. NotifyConnect makes a queue READY. SendThroughQueue
 * wraps a packet in an entry, which Enqueue stores or sends at once through SendTop and the
 * subclass's Deliver. NotifyAck and NotifyResponse finish the delivery in flight and let Drain
 * send the next entry. The list is sent from its back, so ordinary entries join at the front.
 */
#include "_packetqueue.h"

#include <cstdarg>
#include <cstdio>
#include <new>
#include <vector>

#include "EngineGlobals.h"
#include "PEAppEntry.h"
#include "PEMedium.h"
#include "PETrace.h"

namespace {

bool EngineMediumExists(const CString& name)
{
    return FindMedium(name).GetRep() != nullptr;
}

int EngineMediumSend(const CString& name, const PEID& connection, const void* data, int length)
{
    return FindMedium(name).Send(connection, data, length);
}

int EngineMediumCtrl(const CString& name, const PEID& connection, int code, void* area)
{
    return FindMedium(name).Ctrl(connection, code, area);
}

const PEQueueMediumCalls kEngineMedium = {EngineMediumExists, EngineMediumSend, EngineMediumCtrl};
const PEQueueMediumCalls* g_medium = &kEngineMedium;

// Past this test g_medium is not null, which SendPacket and StopSending rely on. The send and ctrl
// pointers may still be null and are tested where they are used.
bool MediumExists(const CString& name)
{
    return g_medium && g_medium->exists && g_medium->exists(name);
}

// The message is formatted first and then passed as an argument, so a percent sign in it is not
// interpreted a second time.
void EntryTrace(const char* format, ...) PE_PRINTF(1, 2);
void EntryTrace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = PEFormatMessage(format, args);
    va_end(args);
    PETraceLine(PETraceChannel1, "[_packetentry]%s", text.c_str());
}

// Entries hold an identifier, not the packet, so each use looks the packet up again and must allow
// for its being gone.
PEPacket FindPacket(const PEID& id)
{
    if (!id.IsValid())
        return PEPacket();
    return PEPacket(PEHandle::Resolve(id, 0));
}

const char* CommandKind(uint16_t code)
{
    switch (code) {
    case 0x0001: return "Nor コマンド";
    case 0x0101: return "Syn コマンド";
    case 0x0301: return "Asy コマンド";
    case 0x0401: return "Ack コマンド";
    case 0x0801: case 0x2801: return "Rpl コマンド";
    case 0x0C01: return "Cancel コマンド";
    case 0x1801: case 0x1802: case 0x3801: case 0x5801: return "Nak コマンド";
    default: return "変なコマンド";
    }
}

// A packet without an internal body yields a default PEID, which the comparisons here treat as
// equal to nothing.
PEID OwnerOf(const PEPacket& packet)
{
    PEPacketRep* rep = packet.GetPacketRep();
    PEInterPacket* inter = rep ? rep->GetInterBody() : nullptr;
    return inter ? inter->owner : PEID();
}

}  // namespace

// Null brings back the engine's own table. The table is not copied, so it must outlive its use;
// passing the returned pointer back restores the previous one.
const PEQueueMediumCalls* SetQueueMediumCalls(const PEQueueMediumCalls* calls)
{
    const PEQueueMediumCalls* old = g_medium;
    g_medium = calls ? calls : &kEngineMedium;
    return old;
}

// ---- _packetentry --------------------------------------------------------------------------

_packetentry::_packetentry(const PEPacket& packet, const PEObj& client)
    : m_mapping(0), m_packetID(packet.GetTargetID().IfKindp()), m_clientID(client.GetTargetID())
{
}

// Gives up neither packet nor mapping: whoever deletes an entry calls DestroyPacket or Complete
// first where these are still held.
_packetentry::~_packetentry() {}

// Equality means the same valid owner, not the same packet. An entry with no valid owner does not
// even equal itself.
uint32_t _packetentry::IsEqual(const PEListItem& other) const
{
    const _packetentry* e = dynamic_cast<const _packetentry*>(&other);
    if (!e)
        return 0;
    const PEID a = GetOwner(), b = e->GetOwner();
    return a.IsValid() && b.IsValid() && a == b ? 1 : 0;
}

// From here the entry is responsible for the mapping, until Complete closes it.
void _packetentry::SetMapping(const PEMappingView& view)
{
    m_view = view;
    m_mapping = static_cast<uint32_t>(view.mapping);
}

PEObj _packetentry::GetClient() const
{
    if (!m_clientID.IsValid())
        return PEObj();
    return PEObj::Create(m_clientID, 0, 0);
}

PEPacket _packetentry::GetPacket() const
{
    return FindPacket(m_packetID);
}

PEID _packetentry::GetOwner() const
{
    return OwnerOf(GetPacket());
}

uint16_t _packetentry::GetCode() const
{
    return GetPacket().GetCode();
}

void _packetentry::DestroyPacket()
{
    PEPacket packet = GetPacket();
    packet.Destroy();
}

// Ends a delivery. The mapping is closed whatever the result; then 0 finishes silently, 0x201 (a
// send stopped by a Cancel) sends the client send error 31, and any other value send error 30. The
// return value is 0 in each case.
PEResult _packetentry::Complete(uint32_t result)
{
    if (m_mapping != 0 || m_view.mapping != 0) {
        EntryTrace("共有メモリの破棄を行う。");
        ThePlatform().CloseMapping(m_view);
        m_mapping = 0;
    }
    if (result == 0)
        return PEResult(0);
    EntryTrace("送信失敗。");
    PEPacket error;
    if (result == 0x201) {
        EntryTrace("ユーザーによって送信を中断された。");
        error = MakeSendError(31);
    } else {
        EntryTrace("原因不明の通信エラー");
        error = MakeSendError(30);
    }
    EntryTrace("NAK コマンドをクライアントに返す。");
    PEPacket answer = GetClient().Reply(error, PEObj());
    // An error answer means the packet was not taken over, so it is destroyed here; otherwise it
    // must be left alone.
    if (answer.IsError()) {
        EntryTrace("パケットを送り損ねたのでこちらでパケットを破棄する。");
        error.Destroy();
    }
    answer.Destroy();
    return PEResult(0);
}

// The base class's Deliver ends here, so a queue that does not override Deliver fails every send.
PEResult _packetentry::SendPacket()
{
    EntryTrace("SendPacket () が呼ばれた。パケットを投げる先がない。");
    return PEResult(1);
}

// Converts the packet, writes its image into shared memory and posts the mapping handle to the
// window. Once the packet is known to be alive, every exit has destroyed it, and every failure
// after the mapping was made closes the mapping.
PEResult _packetentry::SendPacket(const PEID& window)
{
    EntryTrace("SendPacket:パケットをアプリに送る。");
    PEPacket packet = GetPacket();
    if (!packet.GetBody() || !packet.GetBody()->IsAlive()) {
        EntryTrace("パケットが見つからない。");
        return PEResult(1);
    }
    EntryTrace("%s", CommandKind(packet.GetCode()));
    EntryTrace("cmdID:%s", OwnerOf(packet).ToString().GetString());
    if (packet.InterToApp().Get() != 0) {
        EntryTrace("内部パケットを外部パケットに変換できない。");
        packet.Destroy();
        return PEResult(1);
    }
    const uint32_t hwnd = static_cast<uint32_t>(window.GetValue().ToULong());
    char name[16];
    // Window 0x1A2B gives "B_00001A2B": ten characters and the terminator, within the 16
    // available.
    std::snprintf(name, sizeof name, "B_%08X", hwnd);
    EntryTrace("Keyword:%s", name);
    // Measured after the conversion, because the converted form is what gets serialised.
    const uint32_t size = packet.WireSize();
    PEMappingView view;
    // The platform makes the mapping (a second time when the name was in use) and refuses
    // one left over from before that is smaller than the image.
    if (!ThePlatform().CreateMapping(name, size, view)) {
        EntryTrace("共有メモリを確保できませんでした");
        packet.Destroy();
        return PEResult(1);
    }
    // Serialise is given no length limit, so this test is what keeps it from writing beyond the
    // mapping.
    if (!view.data || view.size < size) {
        EntryTrace("共有メモリへのポインタを取得出来ませんでした");
        packet.Destroy();
        ThePlatform().CloseMapping(view);
        return PEResult(1);
    }
    if (packet.Serialise(view.data) == 0) {
        EntryTrace("グローバルヒープにデータを積み込めなかった。");
        packet.Destroy();
        ThePlatform().CloseMapping(view);
        return PEResult(1);
    }
    packet.Destroy();
    EntryTrace("PostMessage: do PostMessage to %ld", static_cast<long>(hwnd));
    if (!PostToApplication(hwnd, ThePlatform().Messages().request, static_cast<int32_t>(view.mapping))) {
        EntryTrace("実行結果を返すアプリがありません hWnd = <%ld>", static_cast<long>(hwnd));
        ThePlatform().CloseMapping(view);
        return PEResult(1);
    }
    // Kept only after a successful post: the application still has to read the memory, so it stays
    // open until Complete.
    SetMapping(view);
    return PEResult(0);
}

// Unlike the window overload this leaves no mapping behind: the image lives in a local buffer that
// is gone on return, so Complete has nothing to close for such an entry.
PEResult _packetentry::SendPacket(const PEID& connection, const CString& medium)
{
    EntryTrace("SendPacket:パケットを通信路に送る。");
    if (!MediumExists(medium)) {
        EntryTrace("CMA <%s> が見つからない。", medium.GetString());
        return PEResult(1);
    }
    PEPacket packet = GetPacket();
    if (!packet.GetBody() || !packet.GetBody()->IsAlive()) {
        EntryTrace("パケットが見つからない。");
        return PEResult(1);
    }
    if (packet.InterToConn().Get() != 0) {
        EntryTrace("内部パケットを外部パケットに変換できない。");
        packet.Destroy();
        return PEResult(1);
    }
    std::vector<unsigned char> buffer;
    try {
        buffer.resize(packet.WireSize());
    } catch (const std::bad_alloc&) {
        EntryTrace("バッファが取れない。");
        packet.Destroy();
        return PEResult(1);
    }
    // An empty buffer is not handed to Serialise; it ends in the same failure as an image that
    // could not be written.
    const uint32_t length = buffer.empty() ? 0 : packet.Serialise(buffer.data());
    if (length == 0) {
        EntryTrace("バッファにデータを積み込めなかった。");
        packet.Destroy();
        return PEResult(1);
    }
    packet.Destroy();
    // A missing send function gives -1, which fails the comparison below. A partial send is a
    // failure too, and the remainder is not sent.
    const int sent = g_medium->send ? g_medium->send(medium, connection, buffer.data(), static_cast<int>(length)) : -1;
    if (sent != static_cast<int>(length)) {
        EntryTrace("データ送信エラー。packetsize = <%ld> sended = <%ld>", static_cast<long>(length),
                   static_cast<long>(sent));
        return PEResult(1);
    }
    return PEResult(0);
}

// ---- _packetqueue --------------------------------------------------------------------------

_packetqueue::_packetqueue(const PEID& destination, uint32_t waitAck, uint32_t waitResponse,
                           uint32_t cancelStops)
    : m_status(INITIAL), m_waitAck(waitAck), m_waitResponse(waitResponse),
      m_cancelStops(cancelStops), m_sentCode(0), m_key(InvalidKey()), m_inFlight(nullptr),
      m_destID(destination), m_callerEntry(nullptr)
{
}

_packetqueue::~_packetqueue()
{
    // Packets that never went out go with the queue; so does the mapping of the delivery in
    // flight.
    for (_packetentry* e : m_list) {
        e->DestroyPacket();
        delete e;
    }
    m_list.clear();
    if (m_inFlight) {
        // Result 0 only closes the mapping. Clients of the delivery in flight or of waiting
        // packets are told nothing.
        m_inFlight->Complete(0);
        delete m_inFlight;
        m_inFlight = nullptr;
    }
}

PEID _packetqueue::InvalidKey()
{
    return MakeIDC(MakeInvalidID(), 0);
}

const char* _packetqueue::StatusName(uint32_t status)
{
    switch (status) {
    case INVALID: return "INVALID";
    case INITIAL: return "INITIAL";
    case READY: return "READY";
    case WAIT_ACK: return "WAIT_ACK";
    case WAIT_RESPONSE: return "WAIT_RESPONSE";
    case DELETED: return "DELETED";
    default: return "UNKNOWN";
    }
}

void _packetqueue::Trace(const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    std::string text = PEFormatMessage(format, args);
    va_end(args);
    PETraceLine(PETraceChannel1, "[_packetqueue]%s", text.c_str());
}

void _packetqueue::SetStatus(uint32_t status)
{
    Trace("_packetqueue::SetStatus (%s -> %s)", StatusName(m_status), StatusName(status));
    m_status = status;
}

uint32_t _packetqueue::GetWaitingCount() const
{
    return static_cast<uint32_t>(m_list.size());
}

// An empty or dead client is ignored, and the one recorded earlier stays until ClearClient.
void _packetqueue::SetClient(const PEHandle& client)
{
    if (!client.GetBody() || !client.GetBody()->IsAlive())
        return;
    m_clientID = client.GetTargetID();
    Trace("SetClient : クライアント情報の登録[%s]", m_clientID.ToString().GetString());
}

void _packetqueue::ClearClient()
{
    if (!m_clientID.IsValid())
        return;
    Trace("ClearClient : クライアント情報の抹消[%s]", m_clientID.ToString().GetString());
    m_clientID = PEID();
}

PEObj _packetqueue::GetClient() const
{
    if (!m_clientID.IsValid())
        return PEObj();
    return PEObj::Create(m_clientID, 0, 0);
}

// Until this has been called, Enqueue refuses every packet, because INITIAL is not among the
// states it accepts.
PEResult _packetqueue::NotifyConnect()
{
    Trace("NotifyConnect");
    if (m_status != INITIAL) {
        Trace("状態が変。Status = %s", StatusName(m_status));
        return PEResult(1);
    }
    Trace("初期化成功。");
    SetStatus(READY);
    return PEResult(0);
}

PEResult _packetqueue::StopSending()
{
    return PEResult(1);
}

PEResult _packetqueue::Deliver(_packetentry& entry)
{
    return entry.SendPacket();
}

void _packetqueue::DeliveryFailed(_packetentry&) {}

// Takes the next entry off the list before delivering it, so a failed one is not tried again. The
// status is left to the caller, which sets WAIT_ACK on success.
PEResult _packetqueue::SendTop()
{
    if (m_list.empty()) {
        Trace("%s", EmptyLine());
        return PEResult(1);
    }
    _packetentry* entry = m_list.back();
    m_list.pop_back();
    const PEPacket packet = entry->GetPacket();
    // The code and the owner are read before Deliver, since SendPacket destroys the packet.
    m_sentCode = packet.GetCode();
    if (RecordsKey())
        m_key = (m_sentCode & 0x0C00) ? InvalidKey() : OwnerOf(packet).IfKindC();
    SetClient(entry->GetClient());
    const PEResult result = Deliver(*entry);
    if (result.Get() != 0) {
        // A failed entry is never kept: the Put or PutTail caller frees its own entry, and
        // any other one goes here.
        m_sentCode = 0;
        if (entry != m_callerEntry) {
            // Comes before the delete because it reads the client from the entry.
            DeliveryFailed(*entry);
            delete entry;
        }
        return result;
    }
    // The entry must outlive the send here, because Complete needs its mapping and its client when
    // the Ack arrives.
    if (m_waitAck) {
        m_inFlight = entry;
    } else {
        delete entry;
        m_inFlight = nullptr;
    }
    return result;
}

// On 0 the queue has taken the entry, which may already be freed; on 1 it still belongs to the
// caller. A failed send leaves the status unchanged.
PEResult _packetqueue::Enqueue(_packetentry* entry, bool atFront)
{
    if (m_status != READY && m_status != WAIT_ACK && m_status != WAIT_RESPONSE) {
        Trace("状態が変。Status = <%s>", StatusName(m_status));
        return PEResult(1);
    }
    if (!entry || HasEqual(*entry)) {
        Trace("パケットをキューに登録できない。");
        return PEResult(1);
    }
    // Putting A and then B gives the list B, A, and A goes out first. A PutTail of C makes it B,
    // A, C, and C goes out next.
    if (atFront)
        m_list.push_back(entry);
    else
        m_list.push_front(entry);
    // A Cancel (0x0C01) placed in front need not wait for a response. During WAIT_ACK it stays
    // queued, and NotifyAck picks it up.
    const bool send = m_status == READY ||
                      (atFront && m_status == WAIT_RESPONSE && entry->GetCode() == 0x0C01);
    if (!send)
        return PEResult(0);
    if (m_status == READY)
        Trace("通信路が送信可能状態なので、とっとと送信する。");
    // Marks the entry as the caller's for the length of this send; without it SendTop would delete
    // a failed entry that SendThroughQueue deletes again.
    m_callerEntry = entry;
    const PEResult sent = SendTop();
    m_callerEntry = nullptr;
    if (sent.Get() != 0) {
        Trace("送信に失敗。");
        return PEResult(1);
    }
    SetStatus(WAIT_ACK);
    return PEResult(0);
}

bool _packetqueue::HasEqual(const _packetentry& entry) const
{
    // Entry equality is owner equality: the new entry's owner is looked up once, and an
    // entry with no valid owner equals nothing, so the queue need not be walked for it.
    const PEID owner = entry.GetOwner();
    if (!owner.IsValid())
        return false;
    // The delivery in flight has left the list, so it does not count as a duplicate.
    for (const _packetentry* e : m_list)
        if (e->GetOwner() == owner)
            return true;
    return false;
}

PEResult _packetqueue::Put(_packetentry* entry)
{
    Trace("Put:パケットをキューに登録する。");
    return Enqueue(entry, false);
}

PEResult _packetqueue::PutTail(_packetentry* entry)
{
    Trace("PutTail:パケットをキューの先頭に登録する。");
    return Enqueue(entry, true);
}

// Stops at the first delivery that succeeds and returns true; false means the list is empty. Each
// pass removes one entry, even a failed one, so the loop ends.
bool _packetqueue::Drain(const char* sentLine)
{
    Trace("キューにパケットがあるか見てみます。");
    while (!m_list.empty()) {
        Trace("キューにパケットが残っているので送信します。");
        if (SendTop().Get() == 0) {
            Trace("%s", sentLine);
            return true;
        }
        Trace("送信失敗。無視します。");
    }
    Trace("キューが空になった。");
    return false;
}

// Accepted only in WAIT_ACK. The result goes to Complete, which decides whether the client gets an
// error packet.
PEResult _packetqueue::NotifyAck(uint32_t result)
{
    Trace("NotifyAck");
    if (m_status != WAIT_ACK) {
        Trace("状態が変。Status = %s", StatusName(m_status));
        return PEResult(1);
    }
    if (m_inFlight) {
        Trace("送信完了待ちエントリに Ack が来たことを知らせる。");
        _packetentry* done = m_inFlight;
        // Cleared before Complete, whose reply to the client must not find an entry that is about
        // to be deleted.
        m_inFlight = nullptr;
        done->Complete(result);
        delete done;
    }
    m_key = InvalidKey();
    // Bit 0x0100 marks codes that expect a response: 0x0101 and 0x0301 have it, 0x0801 does not.
    // The connection queue is built with waitResponse 0 and so goes straight on to Drain.
    if (m_waitResponse && (m_sentCode & 0x0100)) {
        _packetentry* front = m_list.empty() ? nullptr : m_list.back();
        if (front && front->GetCode() == 0x0C01) {
            Trace("キャンセルパケットが溜まっていたので送信する。");
            if (SendTop().Get() == 0) {
                Trace("送信成功。ACK 待ち。");
                SetStatus(WAIT_ACK);
                return PEResult(0);
            }
            Trace("送信失敗。無視します。");
        }
        Trace("送信先が次のコマンドを受けられる状態になるまで待つ。");
        SetStatus(WAIT_RESPONSE);
        return PEResult(0);
    }
    SetStatus(Drain("送信成功。ACK 待ちに入る。") ? WAIT_ACK : READY);
    return PEResult(0);
}

// Returns the client recorded for the answered command, or an empty PEObj when no response was
// being awaited.
PEObj _packetqueue::NotifyResponse()
{
    Trace("NotifyResponse");
    if (m_status != WAIT_RESPONSE) {
        Trace("状態が変。Status = %s", StatusName(m_status));
        return PEObj();
    }
    if (m_inFlight) {
        Trace("送信完了待ちエントリに Ack が来たことを知らせる。");
        _packetentry* done = m_inFlight;
        m_inFlight = nullptr;
        done->Complete(0);
        delete done;
    }
    m_key = InvalidKey();
    // Fetched and cleared before Drain, because SendTop records the next entry's client in the
    // same field.
    PEObj client = GetClient();
    ClearClient();
    if (Drain("送信成功。")) {
        Trace("ACK 待ちに入る。");
        SetStatus(WAIT_ACK);
    } else {
        SetStatus(READY);
    }
    return client;
}

// Tries in turn to stop the matching send in flight, to drop a waiting answer when the packet is
// empty, to withdraw the waiting entry of the same owner, and finally to send the Cancel ahead of
// the others.
PEResult _packetqueue::NotifyCancel(PEPacket packet)
{
    Trace("NotifyCancel");
    const PEID owner = OwnerOf(packet);
    if (m_status == WAIT_ACK && m_cancelStops && m_key.IsValid() && owner.IsValid() && m_key == owner) {
        if (StopSending().Get() != 0)
            return PEResult(1);
        packet.Destroy();  // the send it withdraws has been stopped; nothing to send
        // Ends the stopped send as if acknowledged: Complete reports send error 31 to its client,
        // and the queue moves on to the next entry.
        return NotifyAck(0x201);
    }
    if (!packet.GetBody())
        return FindForCancel();
    // The application queue (waitAck 1, waitResponse 1) accepts this in WAIT_ACK and
    // WAIT_RESPONSE; the connection queue (1, 0) in WAIT_ACK and READY.
    const bool accepted = (m_status == WAIT_ACK && m_waitAck) ||
                          (m_status == WAIT_RESPONSE && m_waitResponse) ||
                          (m_status == READY && !m_waitResponse);
    if (!accepted) {
        Trace("状態が変。status: <%s>", StatusName(m_status));
        return PEResult(1);
    }
    // Needed at first only for comparing owners. It is deleted on each path below except a
    // successful PutTail, which hands it to the queue.
    _packetentry* entry = new (std::nothrow) _packetentry(packet, PEObj());
    if (!entry) {
        Trace("パケットエントリを作れなかった。");
        return PEResult(1);
    }
    if (HasEqual(*entry)) {
        Trace("キューからエントリを消します。");
        _packetentry* waiting = nullptr;
        for (auto it = m_list.begin(); it != m_list.end(); ++it) {
            if ((*it)->IsEqual(*entry)) {
                waiting = *it;
                m_list.erase(it);
                break;
            }
        }
        if (!waiting) {
            delete entry;
            Trace("エントリがない。");
            return PEResult(1);
        }
        waiting->DestroyPacket();
        delete waiting;
        delete entry;
        packet.Destroy();  // the cancelled packet never went out: the Cancel is not sent
        Trace("キャンセル成功。");
        return PEResult(0);
    }
    Trace("外部にキャンセルコマンドを投げる。");
    if (PutTail(entry).Get() != 0) {
        Trace("キューに登録できない。");
        delete entry;
        return PEResult(1);
    }
    return PEResult(0);
}

PEResult _packetqueue::FindForCancel()
{
    // Newest first; exactly the entry found is unlinked and freed, with its packet.
    for (auto it = m_list.begin(); it != m_list.end(); ++it) {
        _packetentry* e = *it;
        const uint16_t code = e->GetCode();
        // Only answers qualify: Ack, Rpl and two of the Nak codes. A waiting command such as
        // 0x0101 is passed over.
        if (code == 0x0801 || code == 0x1801 || code == 0x1802 || code == 0x0401) {
            m_list.erase(it);
            e->DestroyPacket();
            delete e;
            return PEResult(0);
        }
    }
    return PEResult(1);
}

// Names the packet that would be sent next, not the one in flight; with nothing waiting the
// identifier is an invalid one.
PEID _packetqueue::GetFrontKey() const
{
    const _packetentry* front = m_list.empty() ? nullptr : m_list.back();
    return front ? front->GetPacketID() : MakeIDp(MakeInvalidID(), 0);
}

// ---- the two queues ------------------------------------------------------------------------

_tov2appqueue::_tov2appqueue(const PEID& window) : _packetqueue(window, 1, 1, 0) {}

PEResult _tov2appqueue::Deliver(_packetentry& entry)
{
    return entry.SendPacket(GetDestination());
}

// Reached for entries sent later, from Drain or NotifyAck. When the entry being put fails, its
// caller gets result 1 instead.
void _tov2appqueue::DeliveryFailed(_packetentry& entry)
{
    const PEObj client = entry.GetClient();
    if (!client.GetBody())
        return;
    Trace("送信できなかったので、送り手に送信エラーを返す。");
    PEPacket error = MakeSendError(4);
    PEPacket answer = client.Reply(error, PEObj());
    if (answer.IsError()) {
        Trace("パケットを送り損ねたのでこちらでパケットを破棄する。");
        error.Destroy();
    }
    answer.Destroy();
}

_tov2connqueue::_tov2connqueue(const PEID& connection, const CString& medium)
    : _packetqueue(connection, 1, 0, 1), m_medium(medium)
{
}

PEResult _tov2connqueue::Deliver(_packetentry& entry)
{
    return entry.SendPacket(GetDestination(), m_medium);
}

// Returns 0 only if the medium's ctrl call does; on 1 NotifyCancel gives up and leaves the queue
// as it was.
PEResult _tov2connqueue::StopSending()
{
    Trace("StopSending:パケット送信の中断");
    if (!MediumExists(m_medium)) {
        Trace("CMA <%s> が見つからない。", m_medium.GetString());
        return PEResult(1);
    }
    unsigned char area[4] = {0, 0, 0, 0};
    if (!g_medium->ctrl || g_medium->ctrl(m_medium, GetDestination(), 0x17, area) != 0) {
        Trace("cancel 失敗。");
        return PEResult(1);
    }
    Trace("cancel 成功。");
    return PEResult(0);
}

// A result of 0 means queued or sent, not yet acknowledged. A Cancel takes its own path, and the
// client passed with it is not used.
PEResult SendThroughQueue(PERep& rep, _packetqueue& queue, PEPacket packet, PEObj client)
{
    rep.Trace("Sendpacket:");
    if (packet.GetCode() == 0x0C01)
        return queue.NotifyCancel(packet);
    _packetentry* entry = new (std::nothrow) _packetentry(packet, client);
    if (!entry) {
        rep.Trace("パケットエントリを作れなかった。");
        return PEResult(1);
    }
    if (queue.Put(entry).Get() != 0) {
        rep.Trace("パケットをキューに登録できなかった。");
        // Put leaves a refused entry to its caller, so this is its only delete.
        delete entry;
        return PEResult(1);
    }
    return PEResult(0);
}
