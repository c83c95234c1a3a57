// Digest library vh.dll: the MD5 message digest (RFC 1321) of a text.
//
// Calc gives the digest of the text's bytes (up to its NUL) as 32 lower-case hexadecimal
// digits; an empty CString when the platform's cryptographic service cannot be used. A
// NULL text is the empty text.
//
// Calc is exported by vh.dll. F, G, H and I (the four auxiliary functions of RFC 1321, on
// 32-bit words) and the assignment are inline; the communication start-up library, which
// links this header, also exports them itself (JOBRASK_BUILD), as its hosts expect.
// Member functions use the C++ member calling convention; F, G, H and I are static.
#pragma once

#include "CString.h"

#if defined(VH_BUILD)
#  define VH_API __declspec(dllexport)
#  define VH_INLINE_API
#else
#  define VH_API __declspec(dllimport)
#  if defined(JOBRASK_BUILD)
#    define VH_INLINE_API __declspec(dllexport)
#  else
#    define VH_INLINE_API
#  endif
#endif

class MD5 {
public:
    static VH_API CString Calc(const char* text);

    static VH_INLINE_API unsigned long F(unsigned long x, unsigned long y, unsigned long z)
    {
        return (x & y) | (~x & z);
    }
    static VH_INLINE_API unsigned long G(unsigned long x, unsigned long y, unsigned long z)
    {
        return (x & z) | (y & ~z);
    }
    static VH_INLINE_API unsigned long H(unsigned long x, unsigned long y, unsigned long z)
    {
        return x ^ y ^ z;
    }
    static VH_INLINE_API unsigned long I(unsigned long x, unsigned long y, unsigned long z)
    {
        return y ^ (x | ~z);
    }
    // The digest keeps no state: assigning copies nothing.
    VH_INLINE_API MD5& operator=(const MD5&) { return *this; }
};
