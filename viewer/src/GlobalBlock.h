// A movable global block holding a copy of some bytes (NULL when it cannot be had): what the
// clipboard and drags are handed.
#pragma once

#include <windows.h>

#include <cstring>
#include <vector>

inline HGLOBAL GlobalCopyOf(const std::vector<unsigned char>& bytes)
{
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size() ? bytes.size() : 1);
    void* p = h ? ::GlobalLock(h) : nullptr;
    if (!p) {
        if (h)
            ::GlobalFree(h);
        return nullptr;
    }
    if (!bytes.empty())
        std::memcpy(p, bytes.data(), bytes.size());
    ::GlobalUnlock(h);
    return h;
}
