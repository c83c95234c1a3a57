/*
 * Converts packets to their byte image and back. Encode starts from a zeroed header, appends one
 * record per text and fills in the total length at the end; Decode reads the same offsets and
 * checks each record against the bytes left before taking its text. Both go through Width, so a
 * number is read from the bytes it was written to.
 */
#include "MarquetPacket.h"

namespace marquet {

namespace {

const size_t kHeader = 44;
const size_t kRecordHead = 10;   // tag, length, kind, flags

// Bytes of the address field that hold the number: two for the short kinds, eight else.
int Width(uint8_t kind)
{
    // Relies on the enum's order: KIND_H to KIND_E are the consecutive values 2 to 6.
    return kind >= KIND_H && kind <= KIND_E ? 2 : 8;
}

void Put(std::vector<unsigned char>& b, size_t at, uint64_t v, int bytes)
{
    // Highest byte first: 0x1234 in two bytes gives 0x12 (shift 8), then 0x34 (shift 0).
    for (int i = 0; i < bytes; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (8 * (bytes - 1 - i)));
}

uint64_t Get(const unsigned char* p, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | p[i];
    return v;
}

}  // namespace

std::vector<unsigned char> Packet::Encode() const
{
    std::vector<unsigned char> b(kHeader, 0);
    b[0] = 'A';
    Put(b, 6, code, 2);
    // Two kinds share a byte, the even index in the high half: KIND_P beside KIND_NONE gives 0x3F.
    b[8] = static_cast<unsigned char>((addr[0].kind & 15) << 4 | (addr[1].kind & 15));
    b[9] = static_cast<unsigned char>((addr[2].kind & 15) << 4 | (addr[3].kind & 15));
    for (int i = 0; i < 4; ++i) {
        if (addr[i].kind != KIND_NONE)
            Put(b, 10 + 8 * i, addr[i].value, Width(addr[i].kind));
    }
    Put(b, 42, texts.size(), 2);
    for (const std::string& t : texts) {
        size_t at = b.size();
        b.resize(at + kRecordHead + t.size(), 0);
        b[at] = 'R';
        b[at + 1] = 'P';
        b[at + 2] = 'L';
        b[at + 3] = '0';
        // The length counts from the kind byte on, so "ab" gives 4; tag and length field are left
        // out.
        Put(b, at + 4, 2 + t.size(), 4);
        b[at + 8] = 1;   // a text record
        for (size_t i = 0; i < t.size(); ++i)
            b[at + kRecordHead + i] = static_cast<unsigned char>(t[i]);
    }
    Put(b, 2, b.size(), 4);
    return b;
}

bool Packet::Decode(const void* image, size_t size)
{
    const unsigned char* p = static_cast<const unsigned char*>(image);
    *this = Packet();
    // A refusal here leaves a default packet; a later one keeps what was read so far.
    if (!p || size < kHeader || p[0] != 'A')
        return false;
    code = static_cast<uint16_t>(Get(p + 6, 2));
    const uint8_t nib[4] = {uint8_t(p[8] >> 4), uint8_t(p[8] & 15), uint8_t(p[9] >> 4), uint8_t(p[9] & 15)};
    for (int i = 0; i < 4; ++i) {
        addr[i].kind = nib[i] <= KIND_E ? nib[i] : uint8_t(KIND_N);
        addr[i].value = Get(p + 10 + 8 * i, Width(addr[i].kind));
    }
    size_t count = static_cast<size_t>(Get(p + 42, 2));
    size_t at = kHeader;
    for (size_t n = 0; n < count; ++n) {
        if (size - at < kRecordHead)
            return false;
        uint64_t length = Get(p + at + 4, 4);
        // The head check above keeps size - at - 8 from wrapping below zero.
        if (length < 2 || length > size - at - 8)
            return false;
        size_t end = at + 8 + static_cast<size_t>(length);
        size_t q = at + kRecordHead;
        const uint8_t flags = p[at + 9];
        // Optional parts before the payload: one length byte and that many bytes each.
        for (uint8_t bit : {uint8_t(0x80), uint8_t(0x40)}) {
            if (!(flags & bit))
                continue;
            if (q >= end || p[q] > end - q - 1)
                return false;
            q += 1 + p[q];
        }
        size_t trail = flags & 3;
        // The low two flag bits give 0 to 3 closing bytes, which are cut from the text.
        if (end - q < trail)
            return false;
        texts.emplace_back(reinterpret_cast<const char*>(p + q), end - q - trail);
        at = end;
    }
    return true;
}

bool Packet::IsError() const
{
    return code == 0x1801 || code == 0x1802 || code == 0x3801 || code == 0x5801;
}

Packet Request(uint16_t code, Address a0, const std::vector<std::string>& texts)
{
    Packet p;
    p.code = code;
    p.addr[0] = a0;
    p.texts = texts;
    return p;
}

}  // namespace marquet
