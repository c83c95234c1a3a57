// Test bytes written as hexadecimal text; spaces and other separators are skipped.
#pragma once

#include <vector>

inline std::vector<unsigned char> HexBytes(const char* hex)
{
    std::vector<unsigned char> out;
    int nibble = -1;
    for (const char* p = hex; *p; ++p) {
        int v;
        if (*p >= '0' && *p <= '9') v = *p - '0';
        else if (*p >= 'A' && *p <= 'F') v = *p - 'A' + 10;
        else if (*p >= 'a' && *p <= 'f') v = *p - 'a' + 10;
        else continue;
        if (nibble < 0) {
            nibble = v;
        } else {
            out.push_back(static_cast<unsigned char>(nibble * 16 + v));
            nibble = -1;
        }
    }
    return out;
}
