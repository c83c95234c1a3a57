/*
 * Defines the engine's settings reader and takes apart peer lines and other setting values.
 * Identifiers are searched for before the first bracket or quote, and quoted fields after the
 * first bracket, so neither search mistakes the other's text for its own. Missing parts give an
 * empty text or an invalid identifier instead of an error.
 */
#include "PESettings.h"

const PESettings EngineSettings(PESettings::RegistryMode, "Software\\Tolva\\Tov3\\");

PESettings::PESettings(uint32_t mode, const char* base)
    : m_mode(mode), m_base(base)
{
}

CString GetQuotedField(const CString& peerLine, int k)
{
    if (k < 1 || k > 6)
        return CString();
    const int length = peerLine.GetLength();
    const char* text = peerLine.GetString();
    int i = 0;
    while (i < length && text[i] != '(')
        ++i;
    if (i == length)
        return CString();
    // Neither '(' nor '"' is ever the second byte of a double-byte character.
    int quotes = 0;
    int start = -1;
    for (++i; i < length; ++i) {
        if (text[i] != '"')
            continue;
        ++quotes;
        // For k = 2 the field opens after quote 3 and closes at quote 4, so ("a","b") gives b. The
        // text between fields is not checked, and start is set before it is used because the odd
        // quote comes first.
        if (quotes == 2 * k - 1)
            start = i + 1;
        else if (quotes == 2 * k)
            return CString(text + start, i - start);
    }
    return CString();
}

CString GetQuotedField1(const CString& peerLine) { return GetQuotedField(peerLine, 1); }
CString GetQuotedField2(const CString& peerLine) { return GetQuotedField(peerLine, 2); }
CString GetQuotedField3(const CString& peerLine) { return GetQuotedField(peerLine, 3); }
CString GetQuotedField4(const CString& peerLine) { return GetQuotedField(peerLine, 4); }
CString GetQuotedField5(const CString& peerLine) { return GetQuotedField(peerLine, 5); }
CString GetQuotedField6(const CString& peerLine) { return GetQuotedField(peerLine, 6); }

CString FindIdentifierText(const CString& peerLine, char letter)
{
    const int length = peerLine.GetLength();
    const char* text = peerLine.GetString();
    int i = 0;
    while (i < length) {
        const char c = text[i];
        if (c == '(' || c == '"')
            return CString();
        if (c == letter)
            break;
        // A double-byte character is stepped over whole: its second byte may look like a
        // letter.
        i += (IsSjisLeadByte(static_cast<unsigned char>(c)) && i + 1 < length) ? 2 : 1;
    }
    // The first occurrence of the letter decides: the search does not go on when no underscore
    // follows it.
    if (i >= length || i + 1 >= length || text[i + 1] != '_')
        return CString();
    // In P_12 M_7( the letter M gives M_7. Without digits the result is the letter and underscore
    // alone.
    int end = i + 2;
    while (end < length && text[end] >= '0' && text[end] <= '9')
        ++end;
    return CString(text + i, end - i);
}

bool IsListenFlagOn(const CString& value)
{
    CString upper(value);
    upper.MakeUpper();
    return upper == "TRUE";
}

PEID ParsePeerID(const CString& peerLine)
{
    const CString text = FindIdentifierText(peerLine, 'P');
    return text.IsEmpty() ? MakeIDP(MakeInvalidID(), 0) : MakeIDPFromText(text, 0);
}

PEID ParseMachineIDText(const CString& peerLine)
{
    const CString text = FindIdentifierText(peerLine, 'M');
    return text.IsEmpty() ? MakeIDM(MakeInvalidID(), 0) : MakeIDMFromText(text, 0);
}

PEID MachineIDFromSetting(const CString& value)
{
    // The prefix makes the digits hexadecimal: a setting of 10 means sixteen, whereas M_10 in a
    // peer line means ten.
    return MakeIDM(PENumber(CString("0x") + value), 0);
}
