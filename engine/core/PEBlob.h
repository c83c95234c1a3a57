// PEBlob: an owned copy of a byte string (no bytes at all when the length is 0).
#pragma once

#include <cstdint>

#include "CString.h"

class PEBlob {
public:
    PEBlob();
    explicit PEBlob(const char* text);               // the text's bytes, no terminator
    explicit PEBlob(const CString& text);            // all its counted bytes
    PEBlob(const void* data, uint32_t length);       // null data gives the empty blob
    PEBlob(const PEBlob& other);
    PEBlob& operator=(const PEBlob& other);
    ~PEBlob();

    uint32_t GetLength() const { return m_length; }
    const unsigned char* GetData() const { return m_bytes; }   // null when empty
    CString ToString() const;                                  // exactly GetLength() bytes

private:
    void Assign(const void* data, uint32_t length);

    uint32_t m_length;
    unsigned char* m_bytes;
};
