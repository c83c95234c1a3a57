/*
 * Converts an application's 'A' image to a PEAppPacket and back. The header holds the letter at 0,
 * the sub at 1, the total size at 2, the code at 6, four kind nibbles at 8, four 8-byte address
 * fields from 10 and the record count at 42; the records follow from 44. Parse works on
 * temporaries and takes them over only when everything has been read. Serialise expects room for
 * WireSize bytes at the destination.
 */
#include "PEAppPacket.h"

#include <cstring>

#include "PEWireBytes.h"

PERecordArray CopyRecords(uint16_t count, const PEPacketRecord* records)
{
    PERecordArray out;
    // A null pointer gives an empty array whatever the count says.
    if (records && count)
        out.assign(records, records + count);
    return out;
}

uint32_t RecordsWireSize(const PERecordArray& records)
{
    uint32_t size = 0;
    for (const PEPacketRecord& r : records)
        size += r.WireSize();
    return size;
}

bool ParseRecords(const unsigned char* image, uint32_t size, uint16_t count, PERecordArray& out)
{
    PERecordArray records;
    // Each record takes at least 10 bytes: a count that cannot fit is refused before any
    // memory is set aside for it.
    if (count > size / PEPacketRecord::HeaderSize)
        return false;
    records.resize(count);
    uint32_t at = 0;
    for (uint16_t i = 0; i < count; ++i) {
        const uint32_t used = records[i].Parse(image + at, size - at);
        // A record's Parse returns the bytes it used, and 0 means that it was refused; otherwise
        // the count moves the start of the next record.
        if (!used)
            return false;
        at += used;
    }
    // The caller's array changes only here, so a refused image leaves it as it was.
    out.swap(records);
    return true;
}

uint32_t SerialiseRecords(const PERecordArray& records, unsigned char* destination)
{
    uint32_t at = 0;
    for (const PEPacketRecord& r : records)
        at += r.Serialise(destination + at);
    return at;
}

unsigned char AppKindNibble(const PEID& id)
{
    return static_cast<unsigned char>(id.GetCode() & 0x0F);
}

PEID AppAddressFromBytes(unsigned char nibble, const unsigned char* field)
{
    switch (nibble) {
    case 1: return MakeIDMFromBytes(field, 0);
    case 2: return MakeIDHFromBytes(field, 0);
    case 3: return MakeIDPFromBytes(field, 0);
    case 4: return MakeIDDFromBytes(field, 0);
    case 5: return MakeIDCFromBytes(field, 0);
    case 6: return MakeIDEFromBytes(field, 0);
    // Nibble 0 and the values 7 to 15 are all read as kind N, so an unknown nibble does not make
    // Parse fail.
    default: return MakeIDNFromBytes(field, 0);
    }
}

PEAppPacket::PEAppPacket() : letter(0), sub(0), code(0) {}

PEID PEAppPacket::GetAddr(int n) const
{
    if (letter != 'A' || n < 0 || n > 3)
        return PEID();
    return addr[n];
}

bool PEAppPacket::Parse(const void* image, uint32_t size)
{
    *this = PEAppPacket();
    const unsigned char* p = static_cast<const unsigned char*>(image);
    if (!p || size < HeaderSize || p[0] != 'A')
        return false;
    PEAppPacket body;
    body.letter = p[0];
    body.sub = p[1];
    body.code = PEWire::GetU16(p + 6);
    // The high nibble comes first: bytes 0x12 0x30 give 1, 2, 3, 0, so the four addresses are read
    // as kinds M, H, P and N.
    const unsigned char nibbles[4] = {static_cast<unsigned char>(p[8] >> 4),
                                      static_cast<unsigned char>(p[8] & 0x0F),
                                      static_cast<unsigned char>(p[9] >> 4),
                                      static_cast<unsigned char>(p[9] & 0x0F)};
    for (int n = 0; n < 4; ++n)
        body.addr[n] = AppAddressFromBytes(nibbles[n], p + 10 + AddressFieldSize * n);
    const uint16_t count = PEWire::GetU16(p + 42);
    if (!ParseRecords(p + HeaderSize, size - HeaderSize, count, body.records))
        return false;
    *this = std::move(body);
    return true;
}

uint32_t PEAppPacket::WireSize() const
{
    return HeaderSize + RecordsWireSize(records);
}

uint32_t PEAppPacket::Serialise(void* destination) const
{
    unsigned char* d = static_cast<unsigned char*>(destination);
    const uint32_t size = WireSize();
    // Only the header is cleared, since the records overwrite the rest. The address fields depend
    // on it, because ToBytes may fill less than 8 bytes.
    std::memset(d, 0, HeaderSize);
    d[0] = letter;
    d[1] = sub;
    PEWire::PutU32(d + 2, size);
    PEWire::PutU16(d + 6, code);
    d[8] = static_cast<unsigned char>((AppKindNibble(addr[0]) << 4) | AppKindNibble(addr[1]));
    d[9] = static_cast<unsigned char>((AppKindNibble(addr[2]) << 4) | AppKindNibble(addr[3]));
    for (int n = 0; n < 4; ++n)
        addr[n].ToBytes(d + 10 + AddressFieldSize * n);   // the first w bytes; the rest stay 0
    PEWire::PutU16(d + 42, GetRecordCount());
    SerialiseRecords(records, d + HeaderSize);
    return size;
}
