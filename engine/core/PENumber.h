// PENumber: an unsigned number of up to ten base-256 digits, with three special states.
//
// Invalid is "no number"; Maximum and Minimum come only out of arithmetic (a result above
// the ten-digit range, or below zero). Assigning a special state makes the target Invalid;
// copy construction keeps it, so `PENumber d = a - b;` may hold Minimum while `d = a - b;`
// leaves d Invalid.
#pragma once

#include <cstdint>

#include "CString.h"

class PENumber {
public:
    enum {
        MaxDigits = 10,
        LengthInvalid = -1,
        LengthMaximum = -2,
        LengthMinimum = -3,
    };

    PENumber();                                      // Invalid
    PENumber(uint32_t value);
    explicit PENumber(const CString& text);          // decimal, or hexadecimal after "0x"
    PENumber(const unsigned char* bytes, int count); // big-endian, 0 to 10 bytes
    PENumber(const PENumber& other);
    PENumber& operator=(const PENumber& other);

    static PENumber FromText(const char* text, int length);
    static PENumber Invalid() { return PENumber(); }
    static PENumber Maximum() { return Special(LengthMaximum); }
    static PENumber Minimum() { return Special(LengthMinimum); }

    bool IsValid() const { return m_length >= 0 && m_length <= MaxDigits; }
    bool IsMaximum() const { return m_length == LengthMaximum; }
    bool IsMinimum() const { return m_length == LengthMinimum; }
    bool IsZero() const { return m_length == 0; }
    int GetLength() const { return m_length; }
    unsigned char GetDigit(int index) const;         // 0 beyond the counted digits

    CString ToString() const;
    uint32_t ToULong() const;
    // width bytes, most significant first; all zero when the number does not fit.
    void ToBytes(unsigned width, unsigned char* out) const;

    bool operator==(const PENumber& b) const;
    // Equal numbers hash alike (leading zero digits play no part); for keyed lookups.
    uint32_t Hash() const;
    bool operator!=(const PENumber& b) const { return !(*this == b); }
    bool operator<(const PENumber& b) const;
    bool operator>(const PENumber& b) const { return !(*this < b) && *this != b; }
    bool operator>=(const PENumber& b) const { return !(*this < b); }

    PENumber operator+(const PENumber& b) const;
    PENumber operator-(const PENumber& b) const;
    PENumber operator*(const PENumber& b) const;
    PENumber operator/(const PENumber& b) const;
    PENumber operator%(const PENumber& b) const;
    PENumber operator<<(int bytes) const;
    PENumber operator>>(int bytes) const;

    PENumber& operator+=(const PENumber& b) { return *this = *this + b; }
    PENumber& operator-=(const PENumber& b) { return *this = *this - b; }
    PENumber& operator/=(const PENumber& b) { return *this = *this / b; }
    PENumber& operator<<=(int bytes) { return *this = *this << bytes; }
    PENumber& operator>>=(int bytes) { return *this = *this >> bytes; }
    PENumber& operator++() { return *this = *this + PENumber(1u); }
    PENumber operator++(int)
    {
        PENumber old(*this);
        ++*this;
        return old;
    }

private:
    static PENumber Special(int length);
    void Normalize();   // drops leading zero digits of a valid number

    unsigned char m_digits[MaxDigits + 1];  // least significant first
    int m_length;
};
