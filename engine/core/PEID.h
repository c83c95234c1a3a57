// PEID: the engine's typed identifier and address, a PENumber with one of twelve kinds.
//
// Each kind has a letter, a code and the byte width of its byte form, and a process-wide
// value range. Identifiers are equal when their codes and values are equal (kinds H and r
// share code 2); an identifier with an Invalid value equals nothing.
#pragma once

#include <cstdint>

#include "CString.h"
#include "PEIDRange.h"
#include "PENumber.h"
#include "PEResult.h"

// Index order of the engine's kind tables.
enum PEIDKind {
    PEKindN,
    PEKindM,
    PEKindH,
    PEKindP,
    PEKindD,
    PEKindC,
    PEKindE,
    PEKinda,
    PEKindp,
    PEKindm,
    PEKindr,
    PEKindG,
    PEKindUntyped,
    PEKindCount
};

enum : uint8_t {
    PECodeN = 0,
    PECodeM = 1,
    PECodeH = 2,
    PECodeP = 3,
    PECodeD = 4,
    PECodeC = 5,
    PECodeE = 6,
    PECodeG = 7,
    PECodea = 0x10,
    PECodep = 0x11,
    PECodem = 0x12,
    PECoder = 2,
    PECodeUntyped = 0xFF
};

struct PEIDKindInfo {
    char letter;
    uint8_t code;
    uint32_t width;
};

const PEIDKindInfo& PEKindInfo(PEIDKind kind);
// The process-wide range of a kind, built on first use and never destroyed.
PEIDRange& PEKindRange(PEIDKind kind);

class PEID {
public:
    enum { ValueLow = 1, ValueHigh = 32767 };

    PEID();  // untyped, value Invalid
    // create 1: a valid value is reserved in the range (Invalid when taken), an Invalid
    // value is replaced by a newly allocated one; create 0 keeps the value as passed.
    PEID(const PENumber& value, PEIDRange& range, int create, uint8_t code, char letter, uint32_t width);
    PEID(uint32_t value, PEIDRange& range, int create, uint8_t code, char letter, uint32_t width);
    // Text "L_n" or "Ln" (n decimal, or hexadecimal after "0x"); another letter is Invalid.
    PEID(const CString& text, PEIDRange& range, int create, uint8_t code, char letter, uint32_t width);
    PEID(const PEID& other) = default;
    PEID& operator=(const PEID& other) = default;

    static PEID Make(PEIDKind kind, const PENumber& value, int create);
    static PEID MakeFromText(PEIDKind kind, const CString& text, int create);
    // Reads exactly the kind's width of bytes, most significant first.
    static PEID MakeFromBytes(PEIDKind kind, const unsigned char* bytes, int create);

    // Installed by the object model: tells whether an identifier is held by a registered
    // object, so that allocation skips it once the counter has wrapped.
    typedef bool (*AllocationGuard)(const PEID& candidate);
    static AllocationGuard SetAllocationGuard(AllocationGuard guard);

    const PENumber& GetValue() const { return m_value; }
    uint8_t GetCode() const { return m_code; }
    char GetLetter() const { return m_letter; }
    uint32_t GetWidth() const { return m_width; }
    PEIDRange& GetRange() const { return *m_range; }

    CString ToString() const;
    void ToBytes(unsigned char* out) const;  // GetWidth() bytes
    bool IsValid() const { return m_value.IsValid(); }
    bool operator==(const PEID& other) const { return m_code == other.m_code && m_value == other.m_value; }
    bool operator!=(const PEID& other) const { return !(*this == other); }
    PEResult ResetRange() const { return m_range->ReleaseAll(); }

    // The identifier itself when its code is the kind's code, else an untyped Invalid one.
    // IfKindH and IfKindr pass each other (same code).
    PEID IfKind(uint8_t code) const;
    PEID IfKindN() const { return IfKind(PECodeN); }
    PEID IfKindM() const { return IfKind(PECodeM); }
    PEID IfKindH() const { return IfKind(PECodeH); }
    PEID IfKindP() const { return IfKind(PECodeP); }
    PEID IfKindD() const { return IfKind(PECodeD); }
    PEID IfKindC() const { return IfKind(PECodeC); }
    PEID IfKindE() const { return IfKind(PECodeE); }
    PEID IfKinda() const { return IfKind(PECodea); }
    PEID IfKindp() const { return IfKind(PECodep); }
    PEID IfKindm() const { return IfKind(PECodem); }
    PEID IfKindr() const { return IfKind(PECoder); }
    PEID IfKindG() const { return IfKind(PECodeG); }

private:
    void Settle(int create);
    static bool CandidateInUse(const PENumber& value, void* self);

    PENumber m_value;
    uint8_t m_code;
    char m_letter;
    uint32_t m_width;
    PEIDRange* m_range;
};

PENumber MakeInvalidID();

PEID MakeIDN(const PENumber& value, int create);
PEID MakeIDM(const PENumber& value, int create);
PEID MakeIDH(const PENumber& value, int create);
PEID MakeIDP(const PENumber& value, int create);
PEID MakeIDD(const PENumber& value, int create);
PEID MakeIDC(const PENumber& value, int create);
PEID MakeIDa(const PENumber& value, int create);
PEID MakeIDp(const PENumber& value, int create);
PEID MakeIDm(const PENumber& value, int create);
PEID MakeIDr(const PENumber& value, int create);
// Never reserve or allocate.
PEID MakeIDE(const PENumber& value);
PEID MakeIDG(const PENumber& value);

PEID MakeIDNFromBytes(const unsigned char* bytes, int create);
PEID MakeIDMFromBytes(const unsigned char* bytes, int create);
PEID MakeIDHFromBytes(const unsigned char* bytes, int create);
PEID MakeIDPFromBytes(const unsigned char* bytes, int create);
PEID MakeIDDFromBytes(const unsigned char* bytes, int create);
PEID MakeIDCFromBytes(const unsigned char* bytes, int create);
PEID MakeIDEFromBytes(const unsigned char* bytes, int create);

PEID MakeIDMFromText(const CString& text, int create);
PEID MakeIDPFromText(const CString& text, int create);
