/*
 * Holds a packet in one of three forms, app, conn or inter, and turns one into another by way of
 * inter, as there is no direct step between app and conn. Bytes are parsed into the app or conn
 * form and written from those two, while route and owner changes work on the inter form alone. A
 * conversion fills a new body, moves the records across and then frees the old one. The handle
 * methods answer empty or zero values where a form lacks the item asked for. Error packets are
 * built directly in the inter form.
 */
#include "PEPacket.h"

#include <new>

#include "EngineGlobals.h"
#include "PETrace.h"

namespace {

const char kBadState[] = "パケットの状態がおかしい。";
const char kNoMemory[] = "メモリ確保に失敗。";

bool IsReplyCode(uint16_t code)
{
    return code == PE_CODE_RPL || code == PE_CODE_RPL_OPEN;
}

// Both send error codes count, so a packet from MakeSendError is an error whether SuperNakMode is
// on or off.
bool IsErrorCode(uint16_t code)
{
    return code == PE_CODE_SEND_ERROR || code == PE_CODE_SEND_ERROR_SN ||
           code == PE_CODE_CMD_ERROR || code == PE_CODE_OTHER_ERROR;
}

}  // namespace

// ---- PEPacketRep ----------------------------------------------------------------------

PEPacketRep::PEPacketRep(const PEID& id) : PERep(id), m_kind(KindNone) {}

// Each body constructor takes ownership and sets the matching kind; IsValid and the conversions
// rely on the kind naming the one pointer that is filled.
PEPacketRep::PEPacketRep(const PEID& id, std::unique_ptr<PEAppPacket> body)
    : PERep(id), m_app(std::move(body)), m_kind(KindApp)
{
}

PEPacketRep::PEPacketRep(const PEID& id, std::unique_ptr<PEConnPacket> body)
    : PERep(id), m_conn(std::move(body)), m_kind(KindConn)
{
}

PEPacketRep::PEPacketRep(const PEID& id, std::unique_ptr<PEInterPacket> body)
    : PERep(id), m_inter(std::move(body)), m_kind(KindInter)
{
}

PEPacketRep::~PEPacketRep() {}

PEResult PEPacketRep::Destroy()
{
    if (!IsAlive())
        return PEResult(1);
    return PERep::Destroy();
}

// Answers this object or null rather than a bool, and tests only that the body for the current
// kind exists, not what it contains.
PERep* PEPacketRep::IsValid()
{
    switch (m_kind) {
    case KindApp: return m_app ? this : nullptr;
    case KindConn: return m_conn ? this : nullptr;
    case KindInter: return m_inter ? this : nullptr;
    default: return nullptr;
    }
}

// The steps every conversion shares: its name in the trace, the form it starts from, and a
// new body; the old body stays until the new one is filled.
template <class Body>
std::unique_ptr<Body> PEPacketRep::BeginConversion(const char* name, uint32_t from)
{
    Trace("%s:", name);
    // A wrong form and a lack of memory both give null before anything has been moved, so the
    // caller answers 1 and the packet keeps its form.
    if (m_kind != from || !IsValid()) {
        Trace(kBadState);
        return nullptr;
    }
    std::unique_ptr<Body> body(new (std::nothrow) Body());
    if (!body)
        Trace(kNoMemory);
    return body;
}

// Must come last in a conversion: it frees every body but the one just stored, so a reference into
// the old one, such as the local in of InterToConn, is dead afterwards.
PEResult PEPacketRep::EndConversion(const char* name, uint32_t to)
{
    if (to != KindApp)
        m_app.reset();
    if (to != KindConn)
        m_conn.reset();
    if (to != KindInter)
        m_inter.reset();
    m_kind = to;
    Trace("%s: Done.", name);
    return PEResult(0);
}

PEResult PEPacketRep::AppToInter()
{
    std::unique_ptr<PEInterPacket> inter = BeginConversion<PEInterPacket>("AppToInter", KindApp);
    if (!inter)
        return PEResult(1);
    inter->sub = m_app->sub;
    inter->code = m_app->code;
    for (int n = 0; n < 4; ++n)
        inter->slot[n] = m_app->addr[n];
    inter->records = std::move(m_app->records);
    m_inter = std::move(inter);
    return EndConversion("AppToInter", KindInter);
}

PEResult PEPacketRep::InterToApp()
{
    std::unique_ptr<PEAppPacket> app = BeginConversion<PEAppPacket>("InterToApp", KindInter);
    if (!app)
        return PEResult(1);
    app->letter = 'A';
    app->sub = m_inter->sub;
    app->code = m_inter->code;
    for (int n = 0; n < 4; ++n)
        app->addr[n] = m_inter->slot[n];
    app->records = std::move(m_inter->records);
    m_app = std::move(app);
    return EndConversion("InterToApp", KindApp);
}

PEResult PEPacketRep::ConnToInter()
{
    std::unique_ptr<PEInterPacket> inter = BeginConversion<PEInterPacket>("ConnToInter", KindConn);
    if (!inter)
        return PEResult(1);
    inter->sub = 0;
    inter->code = ConnByteToCode(*m_conn);
    // The first server lands in slot 1 and the second in slot 2, while InterToConn reads them from
    // slots 2 and 3, so the two directions are not mirror images. The machine fields are not
    // carried over.
    inter->slot[0] = m_conn->command;
    inter->slot[1] = m_conn->firstServer;
    inter->slot[2] = m_conn->secondServer;
    inter->slot[3] = PEInterPacket::EmptySlot();
    inter->records = std::move(m_conn->records);
    // Outside SuperNak mode the error number travels as a leading "ERR0" record; it goes to
    // slot 1 and the record leaves the list, whatever it was.
    if (inter->code == PE_CODE_SEND_ERROR && !inter->records.empty()) {
        // Read from the new body because the records have already been moved out of m_conn, and
        // parsed before the erase destroys the front record.
        inter->slot[1] = ParseErr0Record(inter->records.front());
        inter->records.erase(inter->records.begin());
    }
    m_inter = std::move(inter);
    return EndConversion("ConnToInter", KindInter);
}

PEResult PEPacketRep::InterToConn()
{
    std::unique_ptr<PEConnPacket> conn = BeginConversion<PEConnPacket>("InterToConn", KindInter);
    if (!conn)
        return PEResult(1);
    const PEInterPacket& in = *m_inter;
    conn->letter = 'X';
    conn->codeByte = CodeToConnByte(in.code);
    conn->firstMachine = in.slot[1].IfKindM();
    conn->secondMachine = MachineID;
    conn->firstServer = in.slot[2].IfKindD();
    conn->secondServer = in.slot[3].IfKindD();
    conn->command = in.slot[0].IfKindC();
    // The mask picks code bytes whose top two bits are 10, that is 0x80 to 0xBF: 0x85 passes, 0xC5
    // does not. Slot 2 must hold a valid identifier of code PECodeE, from which the record is
    // made. The size limit keeps the count within 16 bits after the addition: 65534 records become
    // 65535, while a list already at 65535 goes out without the extra record.
    if (!SuperNakMode && (conn->codeByte & 0xC0) == 0x80 &&
        in.slot[2].GetCode() == PECodeE && in.slot[2].IsValid() &&
        in.records.size() < 0xFFFF) {
        conn->records.reserve(in.records.size() + 1);
        conn->records.push_back(MakeErr0Record(in.slot[2]));
        // Taken through m_inter because in is const, and moving from a const record would only
        // copy it.
        for (PEPacketRecord& r : m_inter->records)
            conn->records.push_back(std::move(r));
    } else {
        conn->records = std::move(m_inter->records);
    }
    m_conn = std::move(conn);
    return EndConversion("InterToConn", KindConn);
}

PEResult PEPacketRep::SetOwner(const PEID& id)
{
    if (m_kind != KindInter || !m_inter)
        return PEResult(1);
    m_inter->SetOwner(id);
    return PEResult(0);
}

// ---- PEPacket ---------------------------------------------------------------------------

PEPacketRep* PEPacket::GetPacketRep() const
{
    return dynamic_cast<PEPacketRep*>(GetBody());
}

PEPacket& PEPacket::CreateInter(const PEID& id, int create, uint16_t code, const PEID& slot0,
                                const PEID& slot1, const PEID& slot2, const PEID& slot3,
                                uint16_t count, const PEPacketRecord* records)
{
    if (!create) {
        *this = PEPacket(id, 0);
        return *this;
    }
    // Cleared first, so that a failure further down leaves the handle empty rather than on its
    // former packet.
    Clear();
    std::unique_ptr<PEInterPacket> body(
        new (std::nothrow) PEInterPacket(code, slot0, slot1, slot2, slot3, count, records));
    if (!body)
        return *this;
    PEPacketRep* rep = new (std::nothrow) PEPacketRep(id, std::move(body));
    if (rep)
        BindNew(id, rep);   // an object that cannot be registered is let go
    return *this;
}

PEPacket& PEPacket::CreateFromWire(const PEID& id, const void* image, uint32_t size)
{
    Clear();
    const unsigned char* p = static_cast<const unsigned char*>(image);
    if (!p || size == 0)
        return *this;
    PEPacketRep* rep = nullptr;
    // The first byte selects the form. With any other letter rep stays null, and after a failed
    // Parse the body is freed on return; either way the handle ends up empty.
    if (p[0] == 'A') {
        std::unique_ptr<PEAppPacket> body(new (std::nothrow) PEAppPacket());
        if (!body || !body->Parse(p, size))
            return *this;
        rep = new (std::nothrow) PEPacketRep(id, std::move(body));
    } else if (p[0] == 'X') {
        std::unique_ptr<PEConnPacket> body(new (std::nothrow) PEConnPacket());
        if (!body || !body->Parse(p, size))
            return *this;
        rep = new (std::nothrow) PEPacketRep(id, std::move(body));
    }
    if (rep)
        BindNew(id, rep);
    return *this;
}

uint8_t PEPacket::GetSub() const
{
    PEPacketRep* rep = GetPacketRep();
    if (!rep)
        return 0;
    if (PEAppPacket* a = rep->GetAppBody())
        return a->GetSub();
    if (PEInterPacket* i = rep->GetInterBody())
        return i->GetSub();
    return 0;
}

// A conn body stores a single code byte, translated here so that callers compare the same 16-bit
// codes for all three forms. No body gives 0.
uint16_t PEPacket::GetCode() const
{
    PEPacketRep* rep = GetPacketRep();
    if (!rep)
        return 0;
    if (PEAppPacket* a = rep->GetAppBody())
        return a->GetCode();
    if (PEConnPacket* x = rep->GetConnBody())
        return ConnByteToCode(*x);
    if (PEInterPacket* i = rep->GetInterBody())
        return i->GetCode();
    return 0;
}

// Indexes run from 0 to 3. The conn form has no numbered addresses and answers an empty
// identifier, as does an inter body whose letter is not 'I'.
PEID PEPacket::GetAddr(int n) const
{
    PEPacketRep* rep = GetPacketRep();
    if (!rep || n < 0 || n > 3)
        return PEID();
    if (PEAppPacket* a = rep->GetAppBody())
        return a->GetAddr(n);
    if (PEInterPacket* i = rep->GetInterBody())
        return i->letter == 'I' ? i->slot[n] : PEID();
    return PEID();
}

// Counts for the inter form alone; the app and conn forms answer 0 here although GetRecords serves
// them.
uint16_t PEPacket::GetRecordCount() const
{
    PEPacketRep* rep = GetPacketRep();
    PEInterPacket* i = rep ? rep->GetInterBody() : nullptr;
    return i ? i->GetRecordCount() : 0;
}

// The pointer leads into the packet's own list, so it must not be used after a conversion or once
// the packet is gone. An empty list gives null.
const PEPacketRecord* PEPacket::GetRecords() const
{
    PEPacketRep* rep = GetPacketRep();
    if (!rep)
        return nullptr;
    const PERecordArray* records = nullptr;
    if (PEAppPacket* a = rep->GetAppBody())
        records = &a->records;
    else if (PEConnPacket* x = rep->GetConnBody())
        records = &x->records;
    else if (PEInterPacket* i = rep->GetInterBody())
        records = &i->records;
    return records && !records->empty() ? records->data() : nullptr;
}

uint32_t PEPacket::WireSize() const
{
    PEPacketRep* rep = GetPacketRep();
    if (!rep)
        return 0;
    if (PEAppPacket* a = rep->GetAppBody())
        return a->WireSize();
    if (PEConnPacket* x = rep->GetConnBody())
        return x->WireSize();
    return 0;
}

// No length is passed, so the buffer must have room for the whole image. The inter form writes
// nothing, in step with WireSize answering 0 for it.
uint32_t PEPacket::Serialise(void* destination) const
{
    PEPacketRep* rep = GetPacketRep();
    if (!rep || !destination)
        return 0;
    if (PEAppPacket* a = rep->GetAppBody())
        return a->Serialise(destination);
    if (PEConnPacket* x = rep->GetConnBody())
        return x->Serialise(destination);
    return 0;
}

// Needs a body that fits the kind, so an empty handle is neither a reply nor an error; the After
// steps of PEObjRep rely on that to recognise an outcome still to come.
bool PEPacket::IsReply() const
{
    PEPacketRep* rep = GetPacketRep();
    return rep && rep->IsValid() && IsReplyCode(GetCode());
}

bool PEPacket::IsError() const
{
    PEPacketRep* rep = GetPacketRep();
    return rep && rep->IsValid() && IsErrorCode(GetCode());
}

uint32_t PEPacket::GetKind() const
{
    PEPacketRep* rep = GetPacketRep();
    return rep ? rep->GetKind() : 0;
}

// Changes the packet in place and returns a handle to it. An empty result means refusal: no
// packet, an invalid value, a form other than inter, or a push that failed.
PEPacket PEPacket::PushRoute(int n, const PEID& value)
{
    PEPacketRep* rep = GetPacketRep();
    if (!rep || !value.IsValid())
        return PEPacket();
    PEInterPacket* i = rep->GetInterBody();
    if (!i || i->Push(n, value).Get() != 0)
        return PEPacket();
    return *this;
}

PEPacket PEPacket::PopRoute(int n)
{
    PEPacketRep* rep = GetPacketRep();
    PEInterPacket* i = rep ? rep->GetInterBody() : nullptr;
    if (!i)
        return PEPacket();
    i->Pop(n);
    return *this;
}

PEResult PEPacket::SetOwner(const PEID& id)
{
    PEPacketRep* rep = GetPacketRep();
    return rep ? rep->SetOwner(id) : PEResult(1);
}

PEResult PEPacket::AppToInter()
{
    PEPacketRep* rep = GetPacketRep();
    return rep ? rep->AppToInter() : PEResult(1);
}

PEResult PEPacket::InterToApp()
{
    PEPacketRep* rep = GetPacketRep();
    return rep ? rep->InterToApp() : PEResult(1);
}

PEResult PEPacket::ConnToInter()
{
    PEPacketRep* rep = GetPacketRep();
    return rep ? rep->ConnToInter() : PEResult(1);
}

PEResult PEPacket::InterToConn()
{
    PEPacketRep* rep = GetPacketRep();
    return rep ? rep->InterToConn() : PEResult(1);
}

// ---- error packets ----------------------------------------------------------------------

namespace {

PEPacket MakeError(const char* line, uint16_t code, uint32_t n)
{
    // Only 16 bits are kept, in the trace as well as in slot 0: 0x10012 becomes 0x0012, which is
    // 18.
    n &= 0xFFFF;
    TraceGlobal2(line, static_cast<unsigned long>(n));
    const PEID id = MakeIDp(MakeInvalidID(), 1);
    const PEID zero = MakeIDN(PENumber(0), 0);
    PEPacket packet;
    packet.CreateInter(id, 1, code, MakeIDE(PENumber(n)), zero, zero, zero, 0, nullptr);
    return packet;
}

}  // namespace

PEPacket MakeCmdError(uint32_t n)
{
    return MakeError("エラーパケット CMD_<%lu> 生成", PE_CODE_CMD_ERROR, n);
}

PEPacket MakeSendError(uint32_t n)
{
    if (!SuperNakMode)
        return MakeError("エラーパケット SEND_<%lu> 生成", PE_CODE_SEND_ERROR, n);
    // In SuperNakMode the number travels in one ERR0 record, with all four slots empty and a
    // separate code. MakeError is bypassed, so its cut to 16 bits is repeated here.
    n &= 0xFFFF;
    TraceGlobal2("エラーパケット SEND_<%lu> 生成", static_cast<unsigned long>(n));
    const PEPacketRecord err0 = MakeErr0Record(MakeIDE(PENumber(n)));
    const PEID id = MakeIDp(MakeInvalidID(), 1);
    PEPacket packet;
    packet.CreateInter(id, 1, PE_CODE_SEND_ERROR_SN, PEID(), PEID(), PEID(), PEID(), 1, &err0);
    return packet;
}

PEPacket MakeOtherError(uint32_t n)
{
    return MakeError("エラーパケット OTHER_<%lu> 生成", PE_CODE_OTHER_ERROR, n);
}
