/*
 * Holds a byte string as a private heap copy. The assignment and every constructor but the default
 * one fill it through Assign, so pointer and length change together and a null pointer goes with
 * length 0.
 */
#include "PEBlob.h"

#include <cstring>

PEBlob::PEBlob() : m_length(0), m_bytes(nullptr) {}

PEBlob::PEBlob(const char* text) : PEBlob()
{
    if (text)
        Assign(text, static_cast<uint32_t>(std::strlen(text)));
}

PEBlob::PEBlob(const CString& text) : PEBlob()
{
    Assign(text.GetString(), static_cast<uint32_t>(text.GetLength()));
}

PEBlob::PEBlob(const void* data, uint32_t length) : PEBlob() { Assign(data, length); }

PEBlob::PEBlob(const PEBlob& other) : PEBlob() { Assign(other.m_bytes, other.m_length); }

PEBlob& PEBlob::operator=(const PEBlob& other)
{
    if (this != &other)
        Assign(other.m_bytes, other.m_length);
    return *this;
}

PEBlob::~PEBlob() { delete[] m_bytes; }

void PEBlob::Assign(const void* data, uint32_t length)
{
    unsigned char* bytes = nullptr;
    if (data && length > 0) {
        bytes = new unsigned char[length];
        std::memcpy(bytes, data, length);
    } else {
        length = 0;
    }
    // The old bytes go only after the copy is made, so data may point into this blob's own buffer.
    delete[] m_bytes;
    m_bytes = bytes;
    m_length = length;
}

CString PEBlob::ToString() const
{
    if (!m_bytes)
        return CString();
    return CString(reinterpret_cast<const char*>(m_bytes), static_cast<int>(m_length));
}
