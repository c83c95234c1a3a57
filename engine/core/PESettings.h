// The engine's settings: string values read from the current user's registry, key path
// "Software\Tolva\Tov3\" + section, value name = the key. The engine never writes them; a
// value is read anew at every call and any problem yields the caller's default.
#pragma once

#include <cstdint>

#include "CString.h"
#include "PEID.h"

class PESettings {
public:
    enum { RegistryMode = 1 };
    // Longest key name and longest value, in bytes, without the terminating NUL. A value of
    // 255 bytes or more does not fit and yields the default.
    enum { MaxKeyLength = 255, MaxValueLength = 254 };

    PESettings(uint32_t mode, const char* base);

    // The value of key in section, or defaultValue when the key path or the value is
    // missing, unreadable or too long. The value's registry type is not examined; the text
    // ends at its first NUL.
    CString GetString(const char* section, const char* key, const char* defaultValue) const;

    uint32_t GetMode() const { return m_mode; }
    const CString& GetBase() const { return m_base; }

private:
    uint32_t m_mode;
    CString m_base;
};

// The engine's one settings reader: registry mode, base "Software\Tolva\Tov3\".
extern const PESettings EngineSettings;

// Peer lines (section "Peer", keys Peer1 to Peer30): a peer identifier "P_<decimal>", an
// optional machine identifier "M_<decimal>", then "(" and six double-quoted fields
// separated by commas: name, time, medium, device, address, parameters.
// Field k (1 to 6) lies between quote 2k-1 and quote 2k after the first "("; empty when the
// line has no "(" or ends before quote 2k. A field cannot hold a double quote.
CString GetQuotedField(const CString& peerLine, int k);
CString GetQuotedField1(const CString& peerLine);
CString GetQuotedField2(const CString& peerLine);
CString GetQuotedField3(const CString& peerLine);
CString GetQuotedField4(const CString& peerLine);
CString GetQuotedField5(const CString& peerLine);
CString GetQuotedField6(const CString& peerLine);

// The text of the identifier with the given letter ('P' or 'M'): from the letter to the end
// of the decimal digits after its underscore. Empty when the end of the line, "(" or a
// double quote comes before the letter, or when no underscore follows it.
CString FindIdentifierText(const CString& peerLine, char letter);

// The peer identifier (kind P) and the machine identifier (kind M, decimal) of a peer line,
// built without reservation; invalid when the line has none.
PEID ParsePeerID(const CString& peerLine);
PEID ParseMachineIDText(const CString& peerLine);

// The machine identifier of a "MyMachineID" value: the value read as hexadecimal digits up
// to the first other character (none: 0), as a kind-M identifier built without reservation.
PEID MachineIDFromSetting(const CString& value);

// A listen flag (Peer<n>Listen) is on when its value, upper-cased, is exactly "TRUE".
bool IsListenFlagOn(const CString& value);
