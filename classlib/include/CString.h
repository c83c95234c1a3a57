// CString: counted multibyte text in code page 932 (Shift-JIS).
//
// The text may hold NUL bytes: its length is kept, and the buffer always has one more NUL
// after the last byte so that it can be handed to C functions. Upper- and lower-casing and
// the case-insensitive comparison touch single-byte ASCII letters only and step over the
// two bytes of a double-byte character, so a trail byte such as 0x61 is never changed.
// Free of windows.h: the engine's portable core uses it natively as well.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "ClassLibApi.h"

// True when b starts a two-byte character in code page 932.
CLASSLIB_API bool IsSjisLeadByte(unsigned char b);

#if defined(_WIN32)
struct HINSTANCE__;   // the platform's module handle type (HINSTANCE)
#endif

class CLASSLIB_API CString {
public:
    CString();
    CString(const CString& other);
    CString(CString&& other) noexcept;
    CString(const char* text);                 // NULL makes an empty text
    CString(const char* data, int length);     // exactly length bytes, NULs included
    CString(char ch, int repeat = 1);
    ~CString();

    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;
    CString& operator=(const char* text);
    CString& operator=(char ch);

    int GetLength() const { return m_length; }
    bool IsEmpty() const { return m_length == 0; }
    void Empty();

    operator const char*() const { return m_data; }
    const char* GetString() const { return m_data; }
    char GetAt(int index) const;               // 0 outside the text
    char operator[](int index) const { return GetAt(index); }
    void SetAt(int index, char ch);            // ignored outside the text

    CString& operator+=(const CString& other);
    CString& operator+=(const char* text);
    CString& operator+=(char ch);
    void Append(const char* data, int length);

    friend CLASSLIB_API CString operator+(const CString& a, const CString& b);
    friend CLASSLIB_API CString operator+(const CString& a, const char* b);
    friend CLASSLIB_API CString operator+(const char* a, const CString& b);
    friend CLASSLIB_API CString operator+(const CString& a, char b);

    // Byte-wise comparisons over the whole counted text: <0, 0 or >0.
    int Compare(const char* text) const;
    int Compare(const CString& other) const;
    // ASCII letters compared without case; double-byte characters compared as they stand.
    int CompareNoCase(const char* text) const;
    int CompareNoCase(const CString& other) const;

    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;

    // Index of the first match at or after start, or -1. A single-byte search never
    // matches the trail byte of a double-byte character.
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* set) const;

    void MakeUpper();
    void MakeLower();
    void MakeReverse();
    int Replace(const char* from, const char* to);   // number of replacements
    int Replace(char from, char to);
    int Remove(char ch);
    int Insert(int index, const char* text);
    int Delete(int index, int count = 1);

    void TrimLeft();
    void TrimRight();
    void TrimLeft(char ch);
    void TrimRight(char ch);
    void Trim() { TrimRight(); TrimLeft(); }

    // printf-style formatting with the C library's rules.
    void Format(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    void FormatV(const char* format, va_list args);

    // Direct access: GetBuffer(n) gives room for at least n bytes plus a NUL;
    // ReleaseBuffer(-1) takes the length up to the first NUL, otherwise the given length.
    char* GetBuffer(int minLength);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

#if defined(_WIN32)
    // A string-table text found through the resource chain; FALSE (and empty) when missing.
    // The platform's headers may rename LoadString to LoadStringA: the member exists under
    // that name in every case.
#  ifdef LoadString
    BOOL LoadString(UINT nID);
#  else
    BOOL LoadStringA(UINT nID);
    BOOL LoadString(UINT nID) { return LoadStringA(nID); }
#  endif
    // The text of one given module only, whatever the resource chain holds: what a worker
    // thread uses, since it must not switch the resource handle it shares with its starter.
#  ifdef LoadString
    BOOL LoadString(HINSTANCE__* hInstance, UINT nID);
#  else
    BOOL LoadStringA(HINSTANCE__* hInstance, UINT nID);
    BOOL LoadString(HINSTANCE__* hInstance, UINT nID) { return LoadStringA(hInstance, nID); }
#  endif
#endif

private:
    void Reserve(int capacity);
    void Assign(const char* data, int length);

    char* m_data;
    int m_length;
    int m_capacity;
};

CLASSLIB_API bool operator==(const CString& a, const CString& b);
CLASSLIB_API bool operator==(const CString& a, const char* b);
CLASSLIB_API bool operator==(const char* a, const CString& b);
CLASSLIB_API bool operator!=(const CString& a, const CString& b);
CLASSLIB_API bool operator!=(const CString& a, const char* b);
CLASSLIB_API bool operator!=(const char* a, const CString& b);
CLASSLIB_API bool operator<(const CString& a, const CString& b);
CLASSLIB_API bool operator>(const CString& a, const CString& b);
CLASSLIB_API bool operator<=(const CString& a, const CString& b);
CLASSLIB_API bool operator>=(const CString& a, const CString& b);
