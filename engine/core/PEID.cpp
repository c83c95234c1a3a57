/*
 * Builds typed identifiers from numbers, text or bytes. The Make functions look up a kind's
 * letter, code, width and shared range; the constructors store them with the value and finish in
 * Settle, which with create 1 reserves or allocates from that range. Allocation calls back through
 * CandidateInUse to the installed guard, so values it reports as held are passed over. Ranges are
 * shared by the whole process, while identifiers are plain copies: destroying one does not release
 * its value.
 */
#include "PEID.h"

namespace {

// Indexed by PEIDKind, so the rows must stay in the order of that enum. H and r share a code but
// differ in width, 2 bytes against 4, and in range.
const PEIDKindInfo g_kinds[PEKindCount] = {
    {'N', PECodeN, 8}, {'M', PECodeM, 8}, {'H', PECodeH, 2}, {'P', PECodeP, 2},
    {'D', PECodeD, 2}, {'C', PECodeC, 2}, {'E', PECodeE, 2}, {'a', PECodea, 4},
    {'p', PECodep, 4}, {'m', PECodem, 4}, {'r', PECoder, 4}, {'G', PECodeG, 8},
    {'?', PECodeUntyped, 8},
};

// Constant-initialised, so it may be set from any static constructor.
PEID::AllocationGuard g_guard = nullptr;

}  // namespace

const PEIDKindInfo& PEKindInfo(PEIDKind kind)
{
    if (kind < 0 || kind >= PEKindCount)
        kind = PEKindUntyped;
    return g_kinds[kind];
}

PEIDRange& PEKindRange(PEIDKind kind)
{
    // Built on first use and never destroyed: identifiers in static objects may refer to
    // the ranges from their constructors and destructors.
    static PEIDRange* const ranges[PEKindCount] = {
#define PE_RANGE new PEIDRange(PENumber(uint32_t(PEID::ValueLow)), PENumber(uint32_t(PEID::ValueHigh)))
        PE_RANGE, PE_RANGE, PE_RANGE, PE_RANGE, PE_RANGE, PE_RANGE, PE_RANGE,
        PE_RANGE, PE_RANGE, PE_RANGE, PE_RANGE, PE_RANGE, PE_RANGE,
#undef PE_RANGE
    };
    // An unknown kind falls back to untyped here just as in PEKindInfo, so Make cannot pair one
    // kind's letter with another's range.
    if (kind < 0 || kind >= PEKindCount)
        kind = PEKindUntyped;
    return *ranges[kind];
}

PEID::PEID()
    : m_value(), m_code(PECodeUntyped), m_letter('?'), m_width(8), m_range(&PEKindRange(PEKindUntyped))
{
}

PEID::PEID(const PENumber& value, PEIDRange& range, int create, uint8_t code, char letter, uint32_t width)
    : m_value(), m_code(code), m_letter(letter), m_width(width), m_range(&range)
{
    m_value = value;
    Settle(create);
}

PEID::PEID(uint32_t value, PEIDRange& range, int create, uint8_t code, char letter, uint32_t width)
    : PEID(PENumber(value), range, create, code, letter, width)
{
}

PEID::PEID(const CString& text, PEIDRange& range, int create, uint8_t code, char letter, uint32_t width)
    : m_value(), m_code(code), m_letter(letter), m_width(width), m_range(&range)
{
    if (text.GetLength() >= 1 && text[0] == letter) {
        // Skips the letter and an optional underscore: "M_12" is read from index 2 and "M12" from
        // index 1, both giving 12. Another letter leaves the value Invalid, and with create 1
        // Settle then allocates a new one.
        int start = (text.GetLength() >= 2 && text[1] == '_') ? 2 : 1;
        m_value = PENumber::FromText(text.GetString() + start, text.GetLength() - start);
    }
    Settle(create);
}

void PEID::Settle(int create)
{
    if (!create)
        return;
    // Reserve returns Invalid for a value already taken, and Allocate does when it finds none
    // free, so an identifier made with create 1 must still be checked with IsValid.
    if (m_value.IsValid())
        m_value = m_range->Reserve(m_value);
    else
        m_value = m_range->Allocate(&PEID::CandidateInUse, this);
}

bool PEID::CandidateInUse(const PENumber& value, void* self)
{
    if (!g_guard)
        return false;
    // The copy keeps the code of the identifier being built, so the guard can compare kind and
    // value together. Settle runs after all members are set, which makes this copy possible in the
    // middle of construction.
    PEID candidate(*static_cast<const PEID*>(self));
    candidate.m_value = value;
    return g_guard(candidate);
}

PEID::AllocationGuard PEID::SetAllocationGuard(AllocationGuard guard)
{
    // The caller gets the old guard back and can reinstall it later.
    AllocationGuard previous = g_guard;
    g_guard = guard;
    return previous;
}

PEID PEID::Make(PEIDKind kind, const PENumber& value, int create)
{
    const PEIDKindInfo& k = PEKindInfo(kind);
    return PEID(value, PEKindRange(kind), create, k.code, k.letter, k.width);
}

PEID PEID::MakeFromText(PEIDKind kind, const CString& text, int create)
{
    const PEIDKindInfo& k = PEKindInfo(kind);
    return PEID(text, PEKindRange(kind), create, k.code, k.letter, k.width);
}

PEID PEID::MakeFromBytes(PEIDKind kind, const unsigned char* bytes, int create)
{
    // No length is passed, so bytes must hold the kind's full width, such as 8 for N and M or 2
    // for H.
    const PEIDKindInfo& k = PEKindInfo(kind);
    return Make(kind, PENumber(bytes, static_cast<int>(k.width)), create);
}

CString PEID::ToString() const
{
    CString text(m_letter);
    text += '_';
    text += m_value.ToString();
    return text;
}

void PEID::ToBytes(unsigned char* out) const
{
    m_value.ToBytes(m_width, out);
}

PEID PEID::IfKind(uint8_t code) const
{
    return m_code == code ? *this : PEID();
}

PENumber MakeInvalidID() { return PENumber::Invalid(); }

PEID MakeIDN(const PENumber& value, int create) { return PEID::Make(PEKindN, value, create); }
PEID MakeIDM(const PENumber& value, int create) { return PEID::Make(PEKindM, value, create); }
PEID MakeIDH(const PENumber& value, int create) { return PEID::Make(PEKindH, value, create); }
PEID MakeIDP(const PENumber& value, int create) { return PEID::Make(PEKindP, value, create); }
PEID MakeIDD(const PENumber& value, int create) { return PEID::Make(PEKindD, value, create); }
PEID MakeIDC(const PENumber& value, int create) { return PEID::Make(PEKindC, value, create); }
PEID MakeIDa(const PENumber& value, int create) { return PEID::Make(PEKinda, value, create); }
PEID MakeIDp(const PENumber& value, int create) { return PEID::Make(PEKindp, value, create); }
PEID MakeIDm(const PENumber& value, int create) { return PEID::Make(PEKindm, value, create); }
PEID MakeIDr(const PENumber& value, int create) { return PEID::Make(PEKindr, value, create); }
PEID MakeIDE(const PENumber& value) { return PEID::Make(PEKindE, value, 0); }
PEID MakeIDG(const PENumber& value) { return PEID::Make(PEKindG, value, 0); }

PEID MakeIDNFromBytes(const unsigned char* bytes, int create) { return PEID::MakeFromBytes(PEKindN, bytes, create); }
PEID MakeIDMFromBytes(const unsigned char* bytes, int create) { return PEID::MakeFromBytes(PEKindM, bytes, create); }
PEID MakeIDHFromBytes(const unsigned char* bytes, int create) { return PEID::MakeFromBytes(PEKindH, bytes, create); }
PEID MakeIDPFromBytes(const unsigned char* bytes, int create) { return PEID::MakeFromBytes(PEKindP, bytes, create); }
PEID MakeIDDFromBytes(const unsigned char* bytes, int create) { return PEID::MakeFromBytes(PEKindD, bytes, create); }
PEID MakeIDCFromBytes(const unsigned char* bytes, int create) { return PEID::MakeFromBytes(PEKindC, bytes, create); }
PEID MakeIDEFromBytes(const unsigned char* bytes, int create) { return PEID::MakeFromBytes(PEKindE, bytes, create); }

PEID MakeIDMFromText(const CString& text, int create) { return PEID::MakeFromText(PEKindM, text, create); }
PEID MakeIDPFromText(const CString& text, int create) { return PEID::MakeFromText(PEKindP, text, create); }
