/*
 * Runs one raw byte path as a state machine driven from two sides: requests of the application and
 * events of the driver. A request checks the status, finds the medium by name, hands the work to
 * the driver and moves to a waiting status; the matching Notify method later checks that status,
 * moves on and reports to the raw client. Each direction has its own flag beside the path status,
 * so a send and a delivered block can be under way together. The handle class at the end forwards
 * to the registered path and answers failure when there is none.
 */
#include "PERawConnRep.h"

#include <cstring>
#include <new>
#include <vector>

#include "PEMedium.h"
#include "PERawRep.h"
#include "PETrace.h"

namespace {

PEID NoPeer() { return MakeIDP(MakeInvalidID(), 0); }

// Sizes of the driver values a raw application may read; 0 for a code that is refused.
uint32_t GetStatSize(uint32_t code)
{
    // GetStat copies the value out of an 8-byte buffer, so a size added here must not exceed 8
    // unless that buffer grows.
    switch (code) {
    case 0x02: return 8;
    case 0x0C: case 0x16: case 0x1F: case 0x20: case 0x65: case 0x66: return 4;
    default: return 0;
    }
}

bool SetStatAccepted(uint32_t code)
{
    switch (code) {
    case 0x01: case 0x0D: case 0x10: case 0x17: case 0x19: case 0x21: case 0x67: return true;
    default: return false;
    }
}

// The driver reads as many bytes as its code's value has, whatever the application sent: the
// copy it gets is never shorter than the largest value.
const uint32_t kSetStatFloor = 8;

}  // namespace

PERawConnRep::PERawConnRep(const PEID& id, const CString& medium)
    : PEConnRep(id, medium, NoPeer()), m_status(INITIAL), m_app2cma(WAIT_RECV), m_cma2app(WAIT_RECV),
      m_moreData(0), m_rawMedium(medium)
{
}

PERawConnRep::~PERawConnRep()
{
    if (m_status != DELETED)
        SetRawStatus(DELETED);
}

const char* PERawConnRep::StatusName(uint32_t status)
{
    // Indexed by RawStatus, so the order must follow the enum; 7 and above give UNKNOWN.
    static const char* const names[] = {"INVALID", "INITIAL", "WAIT_OPEN", "READY",
                                        "WAIT_CLOSE", "WAIT_ERRCLOSE", "DELETED"};
    return status < 7 ? names[status] : "UNKNOWN";
}

const char* PERawConnRep::DirectionName(uint32_t direction)
{
    return direction == WAIT_RECV ? "WAIT_RECV" : direction == SENDING ? "SENDING" : "UNKNOWN";
}

uint8_t PERawConnRep::ErrorCodeOfBits(uint32_t bits)
{
    static const struct { uint32_t bit; uint8_t code; } table[] = {
        {0x0001, 2}, {0x0002, 3}, {0x0004, 4}, {0x0008, 5}, {0x0010, 6}, {0x0020, 7},
        {0x0040, 8}, {0x0100, 9}, {0x0200, 10}, {0x0400, 11}, {0x0800, 12}, {0x8000, 13}};
    // The table runs from the lowest bit up and the first match wins: 0x0140 holds 0x0040 and
    // 0x0100 and gives 8. Bits without an entry are passed over, so 0x0080 alone, like 0, gives 1.
    for (const auto& entry : table)
        if (bits & entry.bit)
            return entry.code;
    return 1;
}

void PERawConnRep::SetRawStatus(uint32_t status)
{
    Trace2("PERawConnRep::SetStatus (%s -> %s)", StatusName(m_status), StatusName(status));
    m_status = status;
}

void PERawConnRep::SetApp2CmaStatus(uint32_t status)
{
    Trace2("PERawConnRep::SetApp2CmaStatus (%s -> %s)", DirectionName(m_app2cma), DirectionName(status));
    m_app2cma = status;
}

void PERawConnRep::SetCma2AppStatus(uint32_t status)
{
    Trace2("PERawConnRep::SetCma2AppStatus (%s -> %s)", DirectionName(m_cma2app), DirectionName(status));
    m_cma2app = status;
}

bool PERawConnRep::RequireStatus(uint32_t wanted)
{
    if (m_status != wanted) {
        Trace("状態が変。<%s>", StatusName(m_status));
        return false;
    }
    return true;
}

namespace {

// The medium of a raw path, with the line written when it is not there.
PEMedium MediumOf(PERawConnRep& path, const CString& name)
{
    PEMedium medium = FindMedium(name);
    if (!medium.IsValid())
        path.Trace("CMA <%s> が見つからない。", name.GetString());
    return medium;
}

}  // namespace

// ---- requests ------------------------------------------------------------------------------

PEResult PERawConnRep::Open(const CString& name, const CString& time, const CString& device,
                            const CString& address, const CString& param)
{
    // Kept for the raw client, which reads them back through the getters when the open is reported
    // done.
    m_name = name;
    m_time = time;
    m_device = device;
    m_address = address;
    m_param = param;
    if (!RequireStatus(INITIAL))
        return PEResult(1);
    PEMedium medium = MediumOf(*this, m_rawMedium);
    if (!medium.IsValid())
        return PEResult(1);
    // Zero from the driver means the open has started, not that it is finished: NotifyOpen or
    // NotifyError brings the outcome. On failure the status stays INITIAL.
    if (medium.OpenLow(GetID(), device, address, param) != 0) {
        Trace("open 失敗。");
        return PEResult(1);
    }
    Trace("NotifyOpen 待ち");
    SetRawStatus(WAIT_OPEN);
    return PEResult(0);
}

PEResult PERawConnRep::Close()
{
    if (!RequireStatus(READY))
        return PEResult(1);
    PEMedium medium = MediumOf(*this, m_rawMedium);
    if (!medium.IsValid())
        return PEResult(1);
    // The path stays READY unless the driver accepts the close; from WAIT_CLOSE on, sends and
    // receives are refused and NotifyClose ends the path.
    if (medium.Close(GetID()) != 0) {
        Trace("close 失敗。");
        return PEResult(1);
    }
    Trace("NotifyClose 待ち");
    SetRawStatus(WAIT_CLOSE);
    return PEResult(0);
}

PEResult PERawConnRep::Send(const PEBlob& data)
{
    if (!RequireStatus(READY))
        return PEResult(1);
    // One send at a time: the flag falls back to WAIT_RECV through NotifyTransmit,
    // NotifySendabort, NotifyError or Cancel.
    if (m_app2cma != WAIT_RECV) {
        Trace("送信中です。<%s>", DirectionName(m_app2cma));
        return PEResult(SendBusy);
    }
    Trace("データを通信路へ送信します。");
    PEMedium medium = MediumOf(*this, m_rawMedium);
    if (!medium.IsValid())
        return PEResult(1);
    const int32_t length = static_cast<int32_t>(data.GetLength());
    // The driver must take the whole block. A shorter count is a failure and leaves the direction
    // at WAIT_RECV, so another send may be tried.
    if (medium.Send(GetID(), data.GetData(), length) != length) {
        Trace("send 失敗。");
        return PEResult(1);
    }
    Trace("NotifyTransmit 待ち");
    SetApp2CmaStatus(SENDING);
    return PEResult(0);
}

PEResult PERawConnRep::Recv()
{
    if (!RequireStatus(READY))
        return PEResult(1);
    // Despite the name this is the application's acknowledgement of a delivered block; without a
    // delivery outstanding there is nothing to acknowledge.
    if (m_cma2app != SENDING) {
        Trace("送信中でないのに Ack が来た。<%s>", DirectionName(m_cma2app));
        return PEResult(1);
    }
    Trace("アプリへのデータ送信完了。");
    // Freed before the next block is fetched, because a delivery in TakeFromDriver sets the flag
    // to SENDING again; the other order would wipe that out.
    SetCma2AppStatus(WAIT_RECV);
    if (m_moreData) {
        Trace2("すでにデータが届いている。");
        // The result is not passed on: the acknowledgement itself has succeeded even when the next
        // block cannot be fetched.
        TakeFromDriver(true);
    }
    return PEResult(0);
}

PEResult PERawConnRep::GetStat(uint32_t code, PEBlob& out)
{
    // Emptied first, so a failed call leaves no earlier value in out.
    out = PEBlob();
    if (!RequireStatus(READY))
        return PEResult(1);
    PEMedium medium = MediumOf(*this, m_rawMedium);
    if (!medium.IsValid())
        return PEResult(1);
    const uint32_t size = GetStatSize(code);
    if (size == 0) {
        Trace("このリクエストは受け付けない。<%d>", static_cast<int>(code));
        return PEResult(CodeRefused);
    }
    // Holds the largest value GetStatSize knows, 8 bytes for 0x02; for the 4-byte codes just the
    // first half is handed back.
    unsigned char buffer[8] = {0};
    if (medium.Ctrl(GetID(), static_cast<int32_t>(code), buffer) != 0) {
        Trace("ctrl 失敗。");
        return PEResult(1);
    }
    out = PEBlob(buffer, size);
    return PEResult(0);
}

PEResult PERawConnRep::SetStat(uint32_t code, const PEBlob& data)
{
    if (!RequireStatus(READY))
        return PEResult(1);
    PEMedium medium = MediumOf(*this, m_rawMedium);
    if (!medium.IsValid())
        return PEResult(1);
    if (!SetStatAccepted(code)) {
        Trace("このリクエストは受け付けない。<%d>", static_cast<int>(code));
        return PEResult(CodeRefused);
    }
    std::vector<unsigned char> copy;
    if (data.GetLength() > 0) {
        // Zero-filled and at least 8 bytes long: 2 bytes of data become a copy of 8 with six zeros
        // behind, 12 bytes stay 12.
        copy.assign(data.GetLength() < kSetStatFloor ? kSetStatFloor : data.GetLength(), 0);
        std::memcpy(copy.data(), data.GetData(), data.GetLength());
    }
    if (medium.Ctrl(GetID(), static_cast<int32_t>(code), copy.empty() ? nullptr : copy.data()) != 0) {
        Trace("ctrl 失敗。");
        return PEResult(1);
    }
    return PEResult(0);
}

PEResult PERawConnRep::Cancel()
{
    if (!RequireStatus(READY))
        return PEResult(1);
    if (m_app2cma != SENDING) {
        Trace("送信中でないのに Cancel が来た。<%s>", DirectionName(m_app2cma));
        return PEResult(1);
    }
    PEMedium medium = MediumOf(*this, m_rawMedium);
    if (!medium.IsValid())
        return PEResult(1);
    uint32_t area = 0;
    // The flag goes back after the driver has agreed; if it refuses, the send still counts as
    // under way and NotifyTransmit can complete it.
    if (medium.Ctrl(GetID(), 0x17, &area) != 0) {
        Trace("cancel 失敗。");
        return PEResult(1);
    }
    SetApp2CmaStatus(WAIT_RECV);
    return PEResult(0);
}

// ---- the driver's events -------------------------------------------------------------------

namespace {

const char kNoApp[] = "メッセージを投げるアプリが見当たらない。";

}  // namespace

// The raw client an event is reported to; with none left the path is of no more use.
PERaw PERawConnRep::RawClientOrInvalid()
{
    PERaw raw = ConnectedRawClient();
    if (!raw.IsValid()) {
        Trace("%s", kNoApp);
        // INVALID fails the status check of later requests, so nothing more is sent on a path that
        // nobody listens to.
        SetRawStatus(INVALID);
    }
    return raw;
}

PEResult PERawConnRep::NotifyOpen()
{
    if (!RequireStatus(WAIT_OPEN))
        return PEResult(1);
    // Not RawClientOrInvalid: without a client the path is open at the driver and must first be
    // closed there, while INVALID would make NotifyClose refuse the event.
    PERaw raw = ConnectedRawClient();
    if (raw.IsValid()) {
        SetRawStatus(READY);
        raw.NotifyOpen(RawDone, GetID());
        return PEResult(0);
    }
    Trace("%s通信路をクローズします。", kNoApp);
    PEMedium medium = MediumOf(*this, m_rawMedium);
    if (!medium.IsValid()) {
        SetRawStatus(INVALID);
    } else if (medium.Close(GetID()) == 0) {
        Trace("NotifyClose 待ち");
        // WAIT_ERRCLOSE marks a close that the application did not ask for; NotifyClose then
        // reports a failed open instead of a finished close.
        SetRawStatus(WAIT_ERRCLOSE);
    } else {
        Trace("close 失敗。");
        SetRawStatus(INVALID);
    }
    return PEResult(1);
}

PEResult PERawConnRep::NotifyClose()
{
    if (m_status != WAIT_CLOSE && m_status != WAIT_ERRCLOSE) {
        Trace("状態が変。<%s>", StatusName(m_status));
        return PEResult(1);
    }
    PERaw raw = RawClientOrInvalid();
    if (!raw.IsValid())
        return PEResult(1);
    if (m_status == WAIT_ERRCLOSE) {
        Trace("エラークローズ成功。");
        raw.NotifyOpen(RawFailed, GetID());
        return PEResult(0);
    }
    Trace("クローズ成功。");
    SetRawStatus(DELETED);
    Destroy();
    // The client needs just the identifier for this report: it removes its table entry by it and
    // does not look the path up again.
    raw.NotifyClose(RawDone, GetID());
    return PEResult(0);
}

PEResult PERawConnRep::NotifyCalled(const CString&)
{
    Trace("Talvek 互換モードでは、このメッセージは来ないはず。無視する。");
    return PEResult(1);
}

PEResult PERawConnRep::NotifyGetheader()
{
    Trace("不必要な情報なので無視する。");
    return PEResult(1);
}

PEResult PERawConnRep::NotifyError()
{
    PEMedium medium = MediumOf(*this, m_rawMedium);
    if (!medium.IsValid())
        return PEResult(1);
    uint32_t bits = 0;
    // Both control calls must succeed before anything is reported; the bits of the first are used
    // in the last case below.
    int result = medium.Ctrl(GetID(), 0x20, &bits);
    if (result == 0) {
        uint32_t area = 0;
        result = medium.Ctrl(GetID(), 0x21, &area);
    }
    if (result != 0) {
        Trace("CMA のエラー。ecode:<%d>", result);
        return PEResult(1);
    }
    PERaw raw = RawClientOrInvalid();
    if (!raw.IsValid())
        return PEResult(1);
    // What was under way decides the report: a pending open or close fails as such, then a pending
    // send, and with none of these the bits become an error code, for example 0x0008 becomes 5.
    if (m_status == WAIT_OPEN || m_status == WAIT_ERRCLOSE) {
        raw.NotifyOpen(RawFailed, GetID());
    } else if (m_status == WAIT_CLOSE) {
        raw.NotifyClose(RawFailed, GetID());
    } else if (m_app2cma == SENDING) {
        Trace("送信エラー発生。通信路の状態を戻し、アプリに通知する。");
        SetApp2CmaStatus(WAIT_RECV);
        raw.NotifySend(RawFailed, GetID());
    } else {
        raw.NotifyError(ErrorCodeOfBits(bits), GetID());
    }
    return PEResult(0);
}

PEResult PERawConnRep::NotifyReceive()
{
    if (!RequireStatus(READY))
        return PEResult(1);
    // While a delivered block is unacknowledged, two more events make the count 2; the next Recv
    // fetches one and leaves 1, the one after leaves 0.
    if (m_cma2app == SENDING) {
        Trace("受信中です。<%s>", DirectionName(m_cma2app));
        Trace2("追加データが来たので覚えておく。");
        // Counted, not only flagged: each waiting block has its one event, and every block
        // that came meanwhile is fetched in turn by the application's next recvs.
        ++m_moreData;
        return PEResult(0);
    }
    return TakeFromDriver(false);
}

// One block from the driver to the raw client; waiting: one of the blocks that came while
// the application still had the previous one (its event is used up whatever happens here).
PEResult PERawConnRep::TakeFromDriver(bool waiting)
{
    if (waiting && m_moreData > 0)
        --m_moreData;
    PEMedium medium = MediumOf(*this, m_rawMedium);
    if (!medium.IsValid())
        return PEResult(1);
    uint32_t length = 0;
    const int result = medium.Ctrl(GetID(), 0x0E, &length);
    if (result != 0) {
        Trace("CMA のエラー。ecode:<%d>", result);
        return PEResult(1);
    }
    // The length is the driver's word: a block larger than any line carries is not taken,
    // and it is let go at the driver, or it would answer every later receive in its place.
    unsigned char scratch[1];
    if (length > MaxReceive) {
        Trace("受信データが大きすぎる。<%u>", static_cast<unsigned>(length));
        medium.Recv(GetID(), scratch, 0);
        return PEResult(1);
    }
    std::vector<unsigned char> buffer;
    try {
        // An empty block still needs a buffer address, hence one byte for length 0; Recv is then
        // asked for 0 bytes and an empty blob is delivered.
        buffer.resize(length ? length : 1);
    } catch (const std::bad_alloc&) {
        Trace("受信バッファを確保できなかった。<%u>", static_cast<unsigned>(length));
        medium.Recv(GetID(), scratch, 0);
        return PEResult(1);
    }
    const int got = medium.Recv(GetID(), buffer.data(), static_cast<int32_t>(length));
    if (got != static_cast<int32_t>(length)) {
        Trace("パケットを受け損ねた。getlen = <%d>", got);
        return PEResult(1);
    }
    PERaw raw = RawClientOrInvalid();
    if (!raw.IsValid())
        return PEResult(1);
    const PEResult reported = raw.NotifyReceive(RawData, GetID(), PEBlob(buffer.data(), length));
    // 0 also covers a delivery that the client has queued behind another path's, so the path holds
    // further blocks back until its own Recv. After a refusal the flag stays at WAIT_RECV and the
    // next event is fetched at once.
    if (reported.Get() == 0)
        SetCma2AppStatus(SENDING);
    return reported;
}

PEResult PERawConnRep::NotifyTransmit()
{
    if (!RequireStatus(READY))
        return PEResult(1);
    if (m_app2cma != SENDING) {
        Trace("送信中でないのに NotifyTransmit が来た。<%s>", DirectionName(m_app2cma));
        return PEResult(1);
    }
    PERaw raw = RawClientOrInvalid();
    if (!raw.IsValid())
        return PEResult(1);
    // Cleared before the client hears of it, so the next send is not answered with SendBusy.
    SetApp2CmaStatus(WAIT_RECV);
    return raw.NotifySend(RawDone, GetID());
}

PEResult PERawConnRep::NotifyRecvabort()
{
    if (!RequireStatus(READY))
        return PEResult(1);
    if (m_cma2app != WAIT_RECV) {
        Trace("受信可能状態ではないのに NotifyRecvabort が来た。<%s>", DirectionName(m_cma2app));
        return PEResult(1);
    }
    PERaw raw = RawClientOrInvalid();
    if (!raw.IsValid())
        return PEResult(1);
    // An abort travels as a delivery without data and, once accepted, must be acknowledged with
    // Recv like a block.
    const PEResult reported = raw.NotifyReceive(RawAborted, GetID(), PEBlob());
    if (reported.Get() == 0)
        SetCma2AppStatus(SENDING);
    return reported;
}

PEResult PERawConnRep::NotifySendabort()
{
    if (!RequireStatus(READY))
        return PEResult(1);
    PERaw raw = RawClientOrInvalid();
    if (!raw.IsValid())
        return PEResult(1);
    SetApp2CmaStatus(WAIT_RECV);
    return raw.NotifyCancel(RawAborted, GetID());
}

// ---- the handle ----------------------------------------------------------------------------

PERawConn::PERawConn(const PEID& id, const CString& medium, int create)
{
    // The medium matters for a new path; resolving goes by the identifier alone, which is why
    // callers pass an empty name with create 0.
    if (create)
        BindNew(id, new PERawConnRep(id, medium));
    else
        ResolveAs<PERawConnRep>(id);
}

PEResult PERawConn::Open(const CString& name, const CString& time, const CString& device,
                         const CString& address, const CString& param)
{
    Trace2("Open:[dev:%s][addr:%s][params:%s]", device.GetString(), address.GetString(), param.GetString());
    PERawConnRep* rep = GetRep();
    if (!rep) {
        Trace("%s", PENoBodyText);
        return PEResult(1);
    }
    return rep->Open(name, time, device, address, param);
}

// Forward gives null when the handle has no path behind it; requests then answer 1 and the getters
// an empty string.
PEResult PERawConn::Close() { PERawConnRep* r = Forward("Close"); return r ? r->Close() : PEResult(1); }
PEResult PERawConn::Send(const PEBlob& d) { PERawConnRep* r = Forward("Send"); return r ? r->Send(d) : PEResult(1); }
PEResult PERawConn::Recv() { PERawConnRep* r = Forward("Recv"); return r ? r->Recv() : PEResult(1); }
PEResult PERawConn::GetStat(uint32_t c, PEBlob& o)
{
    PERawConnRep* r = Forward("GetStat");
    return r ? r->GetStat(c, o) : PEResult(1);
}
PEResult PERawConn::SetStat(uint32_t c, const PEBlob& d)
{
    PERawConnRep* r = Forward("SetStat");
    return r ? r->SetStat(c, d) : PEResult(1);
}
PEResult PERawConn::Cancel() { PERawConnRep* r = Forward("Cancel"); return r ? r->Cancel() : PEResult(1); }
CString PERawConn::GetName() { PERawConnRep* r = Forward("GetName"); return r ? r->GetName() : CString(); }
CString PERawConn::GetTime() { PERawConnRep* r = Forward("GetTime"); return r ? r->GetTime() : CString(); }
CString PERawConn::GetMedium() { PERawConnRep* r = Forward("GetMedium"); return r ? r->GetMedium() : CString(); }
CString PERawConn::GetDevice() { PERawConnRep* r = Forward("GetDevice"); return r ? r->GetDevice() : CString(); }
CString PERawConn::GetAddress() { PERawConnRep* r = Forward("GetAddress"); return r ? r->GetAddress() : CString(); }
CString PERawConn::GetParam() { PERawConnRep* r = Forward("GetParam"); return r ? r->GetParam() : CString(); }
