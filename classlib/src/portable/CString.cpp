/*
 * A growable byte string that respects the two-byte characters of Shift-JIS. The text ends in a
 * zero byte, but m_length decides how long it is. A capacity of zero means m_data points at one
 * shared static empty text, which must be neither written nor freed; any other capacity means an
 * owned malloc block of capacity plus one bytes. Edits work in place, go through Assign, Append
 * and Reserve, or build a second string and move it in. Searches step from the front by whole
 * characters, so that a trail byte is not mistaken for a character of its own.
 */
#include "CString.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Shared by strings that own no block, so making an empty one allocates nothing and m_data is
// still a valid C string.
char g_emptyText[1] = {0};

bool IsAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Length of the character starting at p within [p, end): 2 for a complete double-byte one.
int CharLength(const char* p, const char* end)
{
    // A lead byte that is the last byte of the text counts as one, so a walk cannot step past end.
    return (IsSjisLeadByte(static_cast<unsigned char>(*p)) && p + 1 < end) ? 2 : 1;
}

// Orders by unsigned byte value, so bytes from 0x80 up sort after ASCII. The lengths are explicit,
// so zero bytes inside the text are compared like any others.
int CompareBytes(const char* a, int la, const char* b, int lb, bool noCase)
{
    int n = la < lb ? la : lb;
    for (int i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        // Without this step the trail byte would be folded as if it were a letter: 0x83 0x41 and
        // 0x83 0x61 are different characters and must not compare equal.
        if (noCase && ca == cb && IsSjisLeadByte(ca) && i + 1 < n) {
            // Identical lead bytes: the trail bytes must then match exactly.
            ++i;
            if (a[i] != b[i])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
            continue;
        }
        // Folding to lower case also decides the order against the signs between the two
        // alphabets: "Z" (0x5A) sorts before "_" (0x5F) with case, but after it without, as 0x7A.
        if (noCase && !IsSjisLeadByte(ca) && !IsSjisLeadByte(cb)) {
            ca = static_cast<unsigned char>(AsciiLower(char(ca)));
            cb = static_cast<unsigned char>(AsciiLower(char(cb)));
        }
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (IsSjisLeadByte(ca) && i + 1 < n) {
            ++i;
            if (a[i] != b[i])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
        }
    }
    // One text is a prefix of the other here, and the shorter sorts first.
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

}  // namespace

bool IsSjisLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

CString::CString() : m_data(g_emptyText), m_length(0), m_capacity(0) {}

// Delegating to the default constructor sets the members first, because Assign reads the current
// pointer, length and capacity.
CString::CString(const CString& other) : CString() { Assign(other.m_data, other.m_length); }

CString::CString(CString&& other) noexcept
    : m_data(other.m_data), m_length(other.m_length), m_capacity(other.m_capacity)
{
    // The source goes back to the shared empty text; otherwise both destructors would free the
    // same block.
    other.m_data = g_emptyText;
    other.m_length = 0;
    other.m_capacity = 0;
}

CString::CString(const char* text) : CString()
{
    if (text)
        Assign(text, static_cast<int>(std::strlen(text)));
}

CString::CString(const char* data, int length) : CString()
{
    if (data && length > 0)
        Assign(data, length);
}

CString::CString(char ch, int repeat) : CString()
{
    if (repeat > 0) {
        Reserve(repeat);
        std::memset(m_data, ch, static_cast<size_t>(repeat));
        m_length = repeat;
        m_data[m_length] = 0;
    }
}

CString::~CString()
{
    if (m_capacity)
        std::free(m_data);
}

CString& CString::operator=(const CString& other)
{
    if (this != &other)
        Assign(other.m_data, other.m_length);
    return *this;
}

CString& CString::operator=(CString&& other) noexcept
{
    if (this != &other) {
        if (m_capacity)
            std::free(m_data);
        m_data = other.m_data;
        m_length = other.m_length;
        m_capacity = other.m_capacity;
        other.m_data = g_emptyText;
        other.m_length = 0;
        other.m_capacity = 0;
    }
    return *this;
}

CString& CString::operator=(const char* text)
{
    Assign(text, text ? static_cast<int>(std::strlen(text)) : 0);
    return *this;
}

CString& CString::operator=(char ch)
{
    Assign(&ch, 1);
    return *this;
}

// Makes room for capacity bytes plus the terminator and keeps the text; it never shrinks. Growth
// is by half, with a floor of 15, so repeated appends do not reallocate each time: asking for 16
// with a capacity of 15 gives 15 + 7 = 22.
void CString::Reserve(int capacity)
{
    if (capacity <= m_capacity)
        return;
    int grown = m_capacity + m_capacity / 2;
    if (grown < capacity)
        grown = capacity;
    if (grown < 15)
        grown = 15;
    char* fresh = static_cast<char*>(std::malloc(static_cast<size_t>(grown) + 1));
    // Nothing has been changed yet, so the string keeps its old text when the allocation fails.
    if (!fresh)
        throw std::bad_alloc();
    // The extra byte carries the terminator along, also when the source is the shared empty text.
    std::memcpy(fresh, m_data, static_cast<size_t>(m_length) + 1);
    if (m_capacity)
        std::free(m_data);
    m_data = fresh;
    m_capacity = grown;
}

void CString::Assign(const char* data, int length)
{
    if (length <= 0 || !data) {
        Empty();
        return;
    }
    // Emptying or reallocating below could destroy the source before it is read, and memcpy must
    // not be given overlapping ranges. The copy has its own block, so this branch is not entered
    // again.
    if (data >= m_data && data < m_data + m_length + 1) {
        // Assigning a part of ourselves: go through a copy.
        CString copy(data, length);
        *this = static_cast<CString&&>(copy);
        return;
    }
    if (length > m_capacity) {
        // Dropping the old text first means that Reserve copies just the terminator instead of
        // bytes about to be overwritten.
        Empty();
        Reserve(length);
    }
    std::memcpy(m_data, data, static_cast<size_t>(length));
    m_length = length;
    m_data[m_length] = 0;
}

// Keeps the block for reuse. The capacity test keeps the shared empty text from being written.
void CString::Empty()
{
    m_length = 0;
    if (m_capacity)
        m_data[0] = 0;
}

char CString::GetAt(int index) const
{
    return (index >= 0 && index < m_length) ? m_data[index] : 0;
}

void CString::SetAt(int index, char ch)
{
    if (index >= 0 && index < m_length)
        m_data[index] = ch;
}

void CString::Append(const char* data, int length)
{
    if (!data || length <= 0)
        return;
    // Covers s += s: Reserve may free the block that data points into, so the piece is copied out
    // first.
    if (data >= m_data && data < m_data + m_length + 1) {
        CString copy(data, length);
        Append(copy.m_data, copy.m_length);
        return;
    }
    Reserve(m_length + length);
    std::memcpy(m_data + m_length, data, static_cast<size_t>(length));
    m_length += length;
    m_data[m_length] = 0;
}

CString& CString::operator+=(const CString& other)
{
    Append(other.m_data, other.m_length);
    return *this;
}

CString& CString::operator+=(const char* text)
{
    if (text)
        Append(text, static_cast<int>(std::strlen(text)));
    return *this;
}

CString& CString::operator+=(char ch)
{
    Append(&ch, 1);
    return *this;
}

CString operator+(const CString& a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, const char* b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const char* a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, char b)
{
    CString r(a);
    r += b;
    return r;
}

int CString::Compare(const char* text) const
{
    const char* t = text ? text : "";
    return CompareBytes(m_data, m_length, t, static_cast<int>(std::strlen(t)), false);
}

int CString::Compare(const CString& other) const
{
    return CompareBytes(m_data, m_length, other.m_data, other.m_length, false);
}

int CString::CompareNoCase(const char* text) const
{
    const char* t = text ? text : "";
    return CompareBytes(m_data, m_length, t, static_cast<int>(std::strlen(t)), true);
}

int CString::CompareNoCase(const CString& other) const
{
    return CompareBytes(m_data, m_length, other.m_data, other.m_length, true);
}

// A negative first makes the count too large here, but the other overload clamps both: Mid(-2) on
// 5 bytes asks for 7 from 0 and gets all 5.
CString CString::Mid(int first) const { return Mid(first, m_length - first); }

// Positions and counts are bytes, so a cut can split a two-byte character. first is clamped before
// count because the limit for count depends on it: on 5 bytes, Mid(3, 10) gives 2 bytes and Mid(9,
// 1) gives none.
CString CString::Mid(int first, int count) const
{
    if (first < 0)
        first = 0;
    if (first > m_length)
        first = m_length;
    if (count < 0)
        count = 0;
    if (count > m_length - first)
        count = m_length - first;
    return CString(m_data + first, count);
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const
{
    if (count < 0)
        count = 0;
    if (count > m_length)
        count = m_length;
    return CString(m_data + m_length - count, count);
}

int CString::Find(char ch, int start) const
{
    if (start < 0)
        start = 0;
    const char* end = m_data + m_length;
    // The walk begins at the front even when start is larger, because character boundaries are
    // known only from there. For the bytes 0x83 0x5C, a search for a backslash (0x5C) finds
    // nothing.
    for (const char* p = m_data; p < end; p += CharLength(p, end)) {
        if (p - m_data >= start && *p == ch)
            return static_cast<int>(p - m_data);
    }
    return -1;
}

int CString::Find(const char* sub, int start) const
{
    if (!sub)
        return -1;
    int n = static_cast<int>(std::strlen(sub));
    if (start < 0)
        start = 0;
    if (start > m_length)
        return -1;
    // An empty search text is found at start itself, up to and including the end of the string.
    if (n == 0)
        return start;
    const char* end = m_data + m_length;
    for (const char* p = m_data; p + n <= end; p += CharLength(p, end)) {
        if (p - m_data >= start && std::memcmp(p, sub, static_cast<size_t>(n)) == 0)
            return static_cast<int>(p - m_data);
    }
    return -1;
}

// Scans forward and remembers the last hit, since going backwards could not tell a trail byte from
// a single-byte character.
int CString::ReverseFind(char ch) const
{
    int found = -1;
    const char* end = m_data + m_length;
    for (const char* p = m_data; p < end; p += CharLength(p, end)) {
        if (*p == ch)
            found = static_cast<int>(p - m_data);
    }
    return found;
}

int CString::FindOneOf(const char* set) const
{
    if (!set)
        return -1;
    const char* end = m_data + m_length;
    for (const char* p = m_data; p < end; p += CharLength(p, end)) {
        // strchr also matches the terminator of set, so a zero byte inside the text has to be
        // ruled out first.
        if (*p && std::strchr(set, *p))
            return static_cast<int>(p - m_data);
    }
    return -1;
}

void CString::MakeUpper()
{
    char* end = m_data + m_length;
    // For a two-byte character p stands on the lead byte, which is outside the ASCII letters and
    // stays as it is; the trail byte is skipped.
    for (char* p = m_data; p < end; p += CharLength(p, end))
        *p = AsciiUpper(*p);
}

void CString::MakeLower()
{
    char* end = m_data + m_length;
    for (char* p = m_data; p < end; p += CharLength(p, end))
        *p = AsciiLower(*p);
}

void CString::MakeReverse()
{
    // Reverse by characters, keeping each double-byte pair in order.
    CString r;
    r.Reserve(m_length);
    const char* end = m_data + m_length;
    const char* p = m_data;
    r.m_length = m_length;
    // Fills the result from its end. For A, 0x83 0x5C, B the write offset goes from 4 to 3, 1 and
    // 0, which gives B, 0x83 0x5C, A.
    int out = m_length;
    for (; p < end;) {
        int n = CharLength(p, end);
        out -= n;
        std::memcpy(r.m_data + out, p, static_cast<size_t>(n));
        p += n;
    }
    // With an empty text Reserve allocated nothing, and r still points at the shared empty text.
    if (m_length)
        r.m_data[m_length] = 0;
    *this = static_cast<CString&&>(r);
}

// Replaces from left to right without overlaps and returns the number of hits; a null to deletes
// them. The result is built apart, so from and to may point into this string.
int CString::Replace(const char* from, const char* to)
{
    if (!from || !*from)
        return 0;
    int nf = static_cast<int>(std::strlen(from));
    int nt = to ? static_cast<int>(std::strlen(to)) : 0;
    CString out;
    int count = 0;
    int pos = 0;
    for (;;) {
        int hit = Find(from, pos);
        if (hit < 0)
            break;
        out.Append(m_data + pos, hit - pos);
        out.Append(to, nt);
        // Continuing behind the hit keeps inserted text from being searched again: "a" to "aa" on
        // "aaa" ends after 3 hits with 6 letters.
        pos = hit + nf;
        ++count;
    }
    if (count) {
        out.Append(m_data + pos, m_length - pos);
        *this = static_cast<CString&&>(out);
    }
    return count;
}

int CString::Replace(char from, char to)
{
    int count = 0;
    char* end = m_data + m_length;
    for (char* p = m_data; p < end; p += CharLength(p, end)) {
        if (*p == from) {
            *p = to;
            ++count;
        }
    }
    return count;
}

int CString::Remove(char ch)
{
    CString out;
    out.Reserve(m_length);
    int removed = 0;
    const char* end = m_data + m_length;
    for (const char* p = m_data; p < end;) {
        int n = CharLength(p, end);
        if (n == 1 && *p == ch)
            ++removed;
        else
            out.Append(p, n);
        p += n;
    }
    if (removed)
        *this = static_cast<CString&&>(out);
    return removed;
}

int CString::Insert(int index, const char* text)
{
    if (index < 0)
        index = 0;
    if (index > m_length)
        index = m_length;
    // The text is read before the old block is given up, so it may point into this string. A null
    // text inserts nothing.
    CString out(m_data, index);
    out += text;
    out.Append(m_data + index, m_length - index);
    *this = static_cast<CString&&>(out);
    return m_length;
}

int CString::Delete(int index, int count)
{
    if (index < 0)
        index = 0;
    if (count > 0 && index < m_length) {
        if (count > m_length - index)
            count = m_length - index;
        // The extra byte moves the terminator too. An empty string does not get here, so the
        // shared text is not written.
        std::memmove(m_data + index, m_data + index + count,
                     static_cast<size_t>(m_length - index - count) + 1);
        m_length -= count;
    }
    return m_length;
}

void CString::TrimLeft()
{
    int i = 0;
    while (i < m_length && IsAsciiSpace(m_data[i]))
        ++i;
    Delete(0, i);
}

void CString::TrimRight()
{
    // Only trailing single-byte blanks go; a trail byte never counts as a blank here
    // because blanks are below 0x40 and trail bytes start at 0x40.
    int n = m_length;
    while (n > 0 && IsAsciiSpace(m_data[n - 1]))
        --n;
    Delete(n, m_length - n);
}

void CString::TrimLeft(char ch)
{
    int i = 0;
    while (i < m_length && m_data[i] == ch)
        ++i;
    Delete(0, i);
}

// Scans from the front because ch may equal a trail byte: trimming backslashes (0x5C) must leave a
// final 0x83 0x5C whole.
void CString::TrimRight(char ch)
{
    const char* end = m_data + m_length;
    int keep = 0;  // length up to the last character that is not ch
    for (const char* p = m_data; p < end;) {
        int n = CharLength(p, end);
        if (!(n == 1 && *p == ch))
            keep = static_cast<int>(p - m_data) + n;
        p += n;
    }
    Delete(keep, m_length - keep);
}

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::FormatV(const char* format, va_list args)
{
    if (!format) {
        Empty();
        return;
    }
    char small[256];
    va_list copy;
    // vsnprintf uses up the list it is given, so each of the two passes works on its own copy of
    // args.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) {
        Empty();
        return;
    }
    // n excludes the terminator: 255 bytes still fit the stack buffer, while 256 need the second
    // pass. Either way the output is complete before the old text is replaced, so an argument may
    // point into this string.
    if (n < static_cast<int>(sizeof small)) {
        Assign(small, n);
        return;
    }
    CString out;
    out.Reserve(n);
    va_copy(copy, args);
    std::vsnprintf(out.m_data, static_cast<size_t>(n) + 1, format, copy);
    va_end(copy);
    out.m_length = n;
    *this = static_cast<CString&&>(out);
}

// Returns a writable buffer for at least minLength bytes plus a terminator. The minimum of 1
// forces an owned block, so callers are not handed the shared empty text. After writing,
// ReleaseBuffer brings m_length back in step.
char* CString::GetBuffer(int minLength)
{
    if (minLength < m_length)
        minLength = m_length;
    if (minLength < 1)
        minLength = 1;
    Reserve(minLength);
    return m_data;
}

char* CString::GetBufferSetLength(int length)
{
    if (length < 0)
        length = 0;
    // Bytes beyond the old length are not initialised; the caller has to fill them.
    GetBuffer(length);
    m_length = length;
    m_data[m_length] = 0;
    return m_data;
}

void CString::ReleaseBuffer(int newLength)
{
    if (!m_capacity) {
        m_length = 0;
        return;
    }
    // A negative length means measuring up to the first zero byte. The search stops at the
    // capacity, so 15 bytes filled without a zero give length 15, and the terminator goes into the
    // spare byte.
    if (newLength < 0)
        newLength = static_cast<int>(strnlen(m_data, static_cast<size_t>(m_capacity)));
    if (newLength > m_capacity)
        newLength = m_capacity;
    m_length = newLength;
    m_data[m_length] = 0;
}

// These operators compare bytes with case. A null char pointer counts as the empty text, so it
// equals an empty string.
bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
bool operator!=(const CString& a, const CString& b) { return a.Compare(b) != 0; }
bool operator!=(const CString& a, const char* b) { return a.Compare(b) != 0; }
bool operator!=(const char* a, const CString& b) { return b.Compare(a) != 0; }
bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
