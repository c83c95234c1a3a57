/*
 * Measures whole characters before copying bytes, so that a cut falls between characters, and can
 * tell beforehand whether a text fits.
 */
#include "BoundedText.h"

#include "CString.h"

size_t CopyBoundedText(char* dest, size_t maxBytes, const char* text)
{
    if (!dest)
        return 0;
    size_t n = 0;
    if (text) {
        while (text[n] && n < maxBytes) {
            // A lead byte right before the NUL counts as one byte, so the NUL is not stepped over.
            const size_t step = IsSjisLeadByte(static_cast<unsigned char>(text[n])) && text[n + 1] ? 2 : 1;
            if (n + step > maxBytes)
                break;
            n += step;
        }
        for (size_t i = 0; i < n; ++i)
            dest[i] = text[i];
    }
    dest[n] = 0;
    return n;
}

bool FitsBuffer(const char* text, size_t size)
{
    if (!text)
        return size > 0;
    for (size_t n = 0; n < size; ++n) {
        if (!text[n])
            return true;
    }
    return false;
}
