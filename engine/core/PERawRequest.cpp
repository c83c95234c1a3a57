/*
 * Converts raw-mode requests and results between byte images and values, in both directions. The
 * readers first reset their outputs, then check the size before touching the bytes, so a caller
 * gets empty or zero values when the memory is missing or too short. Length-prefixed data goes
 * through one bounds check, Counted, and is written in one place, WriteResult, which the send and
 * setstat builders reuse. No state is kept between calls.
 */
#include "PERawRequest.h"

#include <cstring>
#include <vector>

#include "PETokenizer.h"

namespace {

uint32_t GetU32(const unsigned char* p)
{
    // Assembling byte by byte keeps the result independent of the host's byte order and of the
    // alignment of p.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void PutU32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// Bytes at offset of the given length, when they lie inside the memory.
PERawRequest::Status Counted(const unsigned char* p, uint32_t size, uint32_t offset, PEBlob& out)
{
    if (size < offset + 4)
        return PERawRequest::Truncated;
    const uint32_t length = GetU32(p + offset);
    // The check above keeps this subtraction from wrapping. With size 10 and offset 4 at most 2
    // bytes can follow, so a length of 3 is Overlong; bytes left over after the data are accepted.
    if (length > size - offset - 4)
        return PERawRequest::Overlong;
    out = PEBlob(p + offset + 4, length);
    return PERawRequest::Ok;
}

}  // namespace

PERawRequest::Status PERawRequest::ReadOpen(const void* data, uint32_t size, PERawOpenFields& out)
{
    out = PERawOpenFields();
    if (!data || size == 0)
        return Missing;
    const char* text = static_cast<const char*>(data);
    // The search is bounded by size because the memory need not contain a zero byte.
    const void* zero = std::memchr(text, 0, size);
    const uint32_t length = zero ? static_cast<uint32_t>(static_cast<const char*>(zero) - text) : size;
    PETokenizer tokens(CString(text, static_cast<int>(length)));
    tokens.AddTerminator('"');
    CString* fields[] = {&out.name, &out.time, &out.medium, &out.device, &out.address, &out.param};
    for (CString* field : fields) {
        // For "a""b" the pieces are empty, a, empty, b, so this discarded call must stay paired
        // with the next one, even between adjacent quotes.
        tokens.NextToken();   // the text before or between the quoted fields
        *field = tokens.NextToken();
    }
    return Ok;
}

PERawRequest::Status PERawRequest::ReadSend(const void* data, uint32_t size, PEBlob& out)
{
    out = PEBlob();
    if (!data || size == 0)
        return Missing;
    return Counted(static_cast<const unsigned char*>(data), size, 0, out);
}

PERawRequest::Status PERawRequest::ReadGetstat(const void* data, uint32_t size, uint32_t& code)
{
    code = 0;
    if (!data || size == 0)
        return Missing;
    if (size < 4)
        return Truncated;
    code = GetU32(static_cast<const unsigned char*>(data));
    return Ok;
}

PERawRequest::Status PERawRequest::ReadSetstat(const void* data, uint32_t size, uint32_t& code, PEBlob& out)
{
    code = 0;
    out = PEBlob();
    if (!data || size == 0)
        return Missing;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    if (size < 8)
        return Truncated;
    code = GetU32(p);
    // The code is already set here, so an Overlong result still returns it, with out empty.
    return Counted(p, size, 4, out);
}

const char* PERawRequest::StatusName(Status status)
{
    switch (status) {
    case Ok: return "OK";
    case Missing: return "MISSING";
    case Truncated: return "TRUNCATED";
    case Overlong: return "OVERLONG";
    }
    return "UNKNOWN";
}

// The memory must hold at least ResultSize(length) bytes; nothing here checks it. With length 0
// only the prefix is written and bytes may be null.
void PERawRequest::WriteResult(void* memory, const void* bytes, uint32_t length)
{
    unsigned char* p = static_cast<unsigned char*>(memory);
    PutU32(p, length);
    if (length)
        std::memcpy(p + 4, bytes, length);
}

bool PERawRequest::ReadResult(const void* data, uint32_t size, PEBlob& out)
{
    out = PEBlob();
    if (!data)
        return false;
    return Counted(static_cast<const unsigned char*>(data), size, 0, out) == Ok;
}

CString PERawRequest::BuildOpen(const PERawOpenFields& f)
{
    // Quotes inside a field are not escaped, so a field must not contain one, or ReadOpen would
    // shift the fields after it.
    CString text;
    const CString* fields[] = {&f.name, &f.time, &f.medium, &f.device, &f.address, &f.param};
    for (const CString* field : fields) {
        text += '"';
        text += *field;
        text += '"';
    }
    return text;
}

PEBlob PERawRequest::BuildSend(const void* bytes, uint32_t length)
{
    std::vector<unsigned char> image(4 + length);
    WriteResult(image.data(), bytes, length);
    return PEBlob(image.data(), static_cast<uint32_t>(image.size()));
}

PEBlob PERawRequest::BuildGetstat(uint32_t code)
{
    unsigned char image[4];
    PutU32(image, code);
    return PEBlob(image, 4);
}

PEBlob PERawRequest::BuildSetstat(uint32_t code, const void* bytes, uint32_t length)
{
    std::vector<unsigned char> image(8 + length);
    PutU32(image.data(), code);
    // The length goes at offset 4, after the code: 2 data bytes give a 10-byte image with the data
    // at offset 8.
    WriteResult(image.data() + 4, bytes, length);
    return PEBlob(image.data(), static_cast<uint32_t>(image.size()));
}
