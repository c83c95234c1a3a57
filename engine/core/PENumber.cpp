/*
 * Arithmetic on unsigned numbers of limited size, held as base-256 digits with the lowest first.
 * The length field doubles as the state: zero or more is a valid number, while special lengths
 * stand for Invalid, Maximum and Minimum. Results too large become Maximum and differences below
 * zero become Minimum, and the operators settle these states before they touch digits. Results are
 * normalised, without zero digits at the top, which division relies on. Copying keeps a special
 * state, but assignment turns each of them into Invalid.
 */
#include "PENumber.h"

#include <cstring>

#include "PETrace.h"

namespace {

// -1, 0 or 1 for two valid numbers, missing digits counting as 0.
int CompareDigits(const PENumber& a, const PENumber& b)
{
    // Walks down from the longer length. For 256 (digits 0, 1) against 255 (digit 255), position 1
    // compares 1 with 0 and decides.
    int top = a.GetLength() > b.GetLength() ? a.GetLength() : b.GetLength();
    for (int i = top - 1; i >= 0; --i) {
        unsigned char da = a.GetDigit(i), db = b.GetDigit(i);
        if (da != db)
            return da < db ? -1 : 1;
    }
    return 0;
}

int DigitValue(char c, int base)
{
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    return v < base ? v : -1;
}

}  // namespace

PENumber::PENumber() : m_digits{}, m_length(LengthInvalid) {}

PENumber::PENumber(uint32_t value) : m_digits{}, m_length(0)
{
    // 300 is 0x12C: the digits become 0x2C, 1, 0, 0 and Normalize cuts the length from 4 to 2.
    for (int i = 0; i < 4; ++i)
        m_digits[i] = static_cast<unsigned char>(value >> (8 * i));
    m_length = 4;
    Normalize();
}

PENumber::PENumber(const CString& text) : PENumber(FromText(text.GetString(), text.GetLength())) {}

// The input has its highest byte first, so it is reversed: the bytes 1, 0x2C give 300. A count of
// 0 gives a valid zero; a count out of range, or null with a positive count, leaves Invalid.
PENumber::PENumber(const unsigned char* bytes, int count) : m_digits{}, m_length(LengthInvalid)
{
    if (count < 0 || count > MaxDigits || (count > 0 && !bytes))
        return;
    for (int i = 0; i < count; ++i)
        m_digits[i] = bytes[count - 1 - i];
    m_length = count;
    Normalize();
}

PENumber::PENumber(const PENumber& other) : m_length(other.m_length)
{
    std::memcpy(m_digits, other.m_digits, sizeof m_digits);
}

PENumber& PENumber::operator=(const PENumber& other)
{
    if (this == &other) {
        // Self-assignment also turns Maximum and Minimum into Invalid, as assignment from another
        // object does.
        if (!IsValid())
            m_length = LengthInvalid;
        return *this;
    }
    // Clearing first leaves no old digits above the new length.
    std::memset(m_digits, 0, sizeof m_digits);
    if (other.IsValid()) {
        std::memcpy(m_digits, other.m_digits, static_cast<size_t>(other.m_length));
        m_length = other.m_length;
    } else {
        m_length = LengthInvalid;
    }
    return *this;
}

PENumber PENumber::Special(int length)
{
    PENumber n;
    n.m_length = length;
    return n;
}

// Reads decimal, or hexadecimal after a lowercase 0x, and stops at the first character that is not
// a digit: 0x1F gives 31, 12a gives 12, and text without a leading digit gives 0.
PENumber PENumber::FromText(const char* text, int length)
{
    PENumber value(0u);
    if (!text || length <= 0)
        return value;
    int pos = 0, base = 10;
    if (length >= 2 && text[0] == '0' && text[1] == 'x') {
        pos = 2;
        base = 16;
    }
    const PENumber radix(static_cast<uint32_t>(base));
    for (; pos < length; ++pos) {
        int d = DigitValue(text[pos], base);
        if (d < 0)
            break;
        // Growing past ten digits gives Maximum, which the assignment turns into Invalid;
        // Invalid stays Invalid from then on.
        value = value * radix + PENumber(static_cast<uint32_t>(d));
    }
    return value;
}

void PENumber::Normalize()
{
    while (m_length > 0 && m_digits[m_length - 1] == 0)
        --m_length;
}

unsigned char PENumber::GetDigit(int index) const
{
    if (!IsValid() || index < 0 || index >= m_length)
        return 0;
    return m_digits[index];
}

CString PENumber::ToString() const
{
    switch (m_length) {
    case LengthInvalid: return CString("Invalid");
    case LengthMaximum: return CString("Maximum");
    case LengthMinimum: return CString("Minimum");
    default: break;
    }
    if (!IsValid())
        return CString("Invalid");
    if (m_length == 0)
        return CString("0");
    unsigned char work[MaxDigits];
    std::memcpy(work, m_digits, static_cast<size_t>(m_length));
    int len = m_length;
    char text[32];  // 256^10 has 25 decimal digits
    int n = 0;
    // Each pass divides the whole number by 10 from the top digit down, and the remainder is the
    // next decimal digit, lowest first. 300 (digits 44, 1) leaves 30 remainder 0, then 3 remainder
    // 0, then 0 remainder 3; the loop at the end reverses the order. As rem is at most 9, cur is
    // at most 2559 and the quotient fits a byte.
    while (len > 0) {
        unsigned rem = 0;
        for (int i = len - 1; i >= 0; --i) {
            unsigned cur = (rem << 8) | work[i];
            work[i] = static_cast<unsigned char>(cur / 10);
            rem = cur % 10;
        }
        text[n++] = static_cast<char>('0' + rem);
        while (len > 0 && work[len - 1] == 0)
            --len;
    }
    CString out;
    for (int i = n - 1; i >= 0; --i)
        out += text[i];
    return out;
}

// Digits above the fourth are dropped, so larger numbers wrap modulo 2^32.
uint32_t PENumber::ToULong() const
{
    if (!IsValid())
        return 0;
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | GetDigit(i);
    return v;
}

void PENumber::ToBytes(unsigned width, unsigned char* out) const
{
    if (!out)
        return;
    // Clearing comes first, so out holds zeros when the number is not valid or does not fit; it is
    // not truncated. 300 at width 4 gives 0, 0, 1, 0x2C.
    std::memset(out, 0, width);
    if (!IsValid() || static_cast<unsigned>(m_length) > width || width > MaxDigits)
        return;
    for (int i = 0; i < m_length; ++i)
        out[width - 1 - static_cast<unsigned>(i)] = m_digits[i];
}

bool PENumber::operator==(const PENumber& b) const
{
    // A special state equals nothing, not even itself.
    if (!IsValid() || !b.IsValid())
        return false;
    // Identifiers are compared all the time (registry and queue lookups): same length is the
    // usual case and needs no digit walk.
    if (m_length == b.m_length)
        return std::memcmp(m_digits, b.m_digits, static_cast<size_t>(m_length)) == 0;
    return CompareDigits(*this, b) == 0;
}

uint32_t PENumber::Hash() const
{
    if (!IsValid())
        return 0;
    // Zero digits at the top are skipped, so numbers that compare equal hash alike whatever their
    // stored length.
    int top = m_length;
    while (top > 0 && m_digits[top - 1] == 0)
        --top;
    uint32_t h = 2166136261u;
    for (int i = 0; i < top; ++i)
        h = (h ^ m_digits[i]) * 16777619u;
    return h;
}

bool PENumber::operator<(const PENumber& b) const
{
    // Maximum sorts above and Minimum below everything else, Invalid included, so these tests must
    // precede the digit comparison.
    if (IsMaximum() != b.IsMaximum())
        return b.IsMaximum();
    if (IsMinimum() != b.IsMinimum())
        return IsMinimum();
    if (IsValid() && b.IsValid())
        return CompareDigits(*this, b) < 0;
    PETraceLine(PETraceChannel1, "%s",
                "エラー：比較演算子の引数に INVALID が使われました。");
    return false;
}

PENumber PENumber::operator+(const PENumber& b) const
{
    if (IsMinimum() && b.IsMinimum())
        return Minimum();
    // Maximum absorbs everything except Minimum; that pair falls through to Invalid.
    if ((IsMaximum() && !b.IsMinimum()) || (b.IsMaximum() && !IsMinimum()))
        return Maximum();
    if (!IsValid() || !b.IsValid())
        return Invalid();
    PENumber r(0u);
    int top = m_length > b.m_length ? m_length : b.m_length;
    unsigned carry = 0;
    for (int i = 0; i < top; ++i) {
        unsigned s = GetDigit(i) + b.GetDigit(i) + carry;
        r.m_digits[i] = static_cast<unsigned char>(s);
        carry = s >> 8;
    }
    // 255 + 1 leaves digit 0 and carry 1, which becomes a second digit. With all digits in use
    // there is no room for it, and the sum is Maximum.
    if (carry) {
        if (top == MaxDigits)
            return Maximum();
        r.m_digits[top++] = static_cast<unsigned char>(carry);
    }
    r.m_length = top;
    r.Normalize();
    return r;
}

PENumber PENumber::operator-(const PENumber& b) const
{
    if (IsMaximum() && b.IsMinimum())
        return Maximum();
    if (IsMinimum() && !b.IsMinimum())
        return Minimum();
    if (!IsValid() || !b.IsValid())
        return Invalid();
    // From here on the result is not negative, so the loop over this number's digits covers all of
    // b and ends without a borrow. For 256 - 1 it yields 255, then 0.
    if (CompareDigits(*this, b) < 0)
        return Minimum();
    PENumber r(0u);
    int borrow = 0;
    for (int i = 0; i < m_length; ++i) {
        int d = GetDigit(i) - b.GetDigit(i) - borrow;
        borrow = d < 0;
        r.m_digits[i] = static_cast<unsigned char>(d + (borrow ? 256 : 0));
    }
    r.m_length = m_length;
    r.Normalize();
    return r;
}

PENumber PENumber::operator*(const PENumber& b) const
{
    if ((IsMaximum() && !b.IsMinimum()) || (b.IsMaximum() && !IsMinimum()))
        return Maximum();
    if (IsMinimum() && b.IsMinimum())
        return Invalid();
    if (IsMinimum() || b.IsMinimum())
        return Minimum();
    // Tested before validity, so zero times Invalid is zero; the remainder operator has to allow
    // for that.
    if (IsZero() || b.IsZero())
        return PENumber(0u);
    if (!IsValid() || !b.IsValid())
        return Invalid();
    // Schoolbook multiplication into double width, so overflow is judged on the full product. For
    // 300 * 200, 44 * 200 = 8800 leaves 96 and carries 34; then 34 + 200 = 234, and the digits 96,
    // 234 make 60000.
    unsigned wide[2 * MaxDigits] = {};
    for (int i = 0; i < m_length; ++i) {
        unsigned carry = 0;
        for (int j = 0; j < b.m_length; ++j) {
            unsigned cur = wide[i + j] + unsigned(m_digits[i]) * b.m_digits[j] + carry;
            wide[i + j] = cur & 0xFF;
            carry = cur >> 8;
        }
        wide[i + b.m_length] += carry;
    }
    int len = m_length + b.m_length;
    while (len > 0 && wide[len - 1] == 0)
        --len;
    if (len > MaxDigits)
        return Maximum();
    PENumber r(0u);
    for (int i = 0; i < len; ++i)
        r.m_digits[i] = static_cast<unsigned char>(wide[i]);
    r.m_length = len;
    return r;
}

PENumber PENumber::operator/(const PENumber& b) const
{
    if (IsMaximum() != b.IsMaximum())
        return Minimum();
    if (!IsValid() || !b.IsValid() || b.IsZero())
        return Invalid();
    if (m_length < b.m_length)
        return PENumber(0u);
    // Long division by bytes: each quotient digit counts the subtractions of the divisor
    // at that byte position (fewer than 256, since the divisor's top digit is nonzero).
    int shift = m_length - b.m_length;
    // Aligned with the top digit of the dividend. For 1000 / 3 the divisor starts at 768 and fits
    // once, leaving 232; at 3 it fits 77 times, so the quotient is 1 * 256 + 77 = 333.
    PENumber divisor = b << shift;
    PENumber remainder = *this;
    PENumber quotient(0u);
    for (int pos = 0; pos <= shift; ++pos) {
        uint32_t count = 0;
        while (CompareDigits(remainder, divisor) >= 0) {
            remainder = remainder - divisor;
            ++count;
        }
        quotient = (quotient << 1) + PENumber(count);
        divisor = divisor >> 1;
    }
    return quotient;
}

PENumber PENumber::operator%(const PENumber& b) const
{
    // Needed because division by zero gives Invalid, Invalid times zero gives zero, and the
    // subtraction would then return the dividend.
    if (IsValid() && b.IsValid() && b.IsZero())
        return Invalid();
    return *this - (*this / b) * b;
}

// Shifts by whole bytes: 1 << 2 is 65536. Zero stays zero for any count that is not negative.
PENumber PENumber::operator<<(int bytes) const
{
    if (bytes < 0)
        return Invalid();
    if (IsMaximum())
        return Maximum();
    if (!IsValid())
        return Invalid();
    if (IsZero() || bytes == 0)
        return *this;
    if (bytes > MaxDigits - m_length)
        return Maximum();
    PENumber r(0u);
    for (int i = 0; i < m_length; ++i)
        r.m_digits[i + bytes] = m_digits[i];
    r.m_length = m_length + bytes;
    return r;
}

// Drops the lowest digits, so 1000 >> 1 is 3. Unlike the left shift, it turns Maximum into
// Invalid.
PENumber PENumber::operator>>(int bytes) const
{
    if (bytes < 0 || !IsValid())
        return Invalid();
    if (bytes == 0)
        return *this;
    if (bytes >= m_length)
        return PENumber(0u);
    PENumber r(0u);
    for (int i = bytes; i < m_length; ++i)
        r.m_digits[i - bytes] = m_digits[i];
    r.m_length = m_length - bytes;
    return r;
}
