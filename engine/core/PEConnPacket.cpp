/*
 * Converts a connection packet between its fields and its byte image, and the one-byte wire code
 * to and from the engine's packet codes. The image is a letter, the code byte, a 32-bit length
 * that leaves out these first six bytes, two machines, two servers, the command, a record count
 * and the records. Parse also accepts an image that stops after the command, while Serialise
 * always writes the count.
 */
#include "PEConnPacket.h"

#include <cstring>

#include "EngineGlobals.h"
#include "PEWireBytes.h"

namespace {

// Writes a field in its own width: the identifier's bytes when it is of the field's kind,
// else zeros.
void PutField(unsigned char* d, const PEID& id, unsigned char code, uint32_t width)
{
    std::memset(d, 0, width);
    if (id.GetCode() == code && id.GetWidth() == width)
        id.ToBytes(d);
}

}  // namespace

PEConnPacket::PEConnPacket()
    : letter(0), codeByte(0), firstMachine(MakeIDM(MakeInvalidID(), 0)),
      secondMachine(MakeIDM(MakeInvalidID(), 0)), firstServer(MakeIDD(MakeInvalidID(), 0)),
      secondServer(MakeIDD(MakeInvalidID(), 0)), command(MakeIDC(MakeInvalidID(), 0))
{
}

PEConnPacket::PEConnPacket(uint16_t code, const PEID& m1, const PEID& m2, const PEID& d1,
                           const PEID& d2, const PEID& c, uint16_t count,
                           const PEPacketRecord* recs)
    : letter('X'), codeByte(CodeToConnByte(code)), firstMachine(m1), secondMachine(m2), firstServer(d1),
      secondServer(d2), command(c), records(CopyRecords(count, recs))
{
}

bool PEConnPacket::Parse(const void* image, uint32_t size)
{
    *this = PEConnPacket();
    const unsigned char* p = static_cast<const unsigned char*>(image);
    // 28 bytes reach to the end of the command field (26 + 2), so the fixed fields can be read
    // before the length is known.
    if (!p || size < 28 || p[0] != 'X')
        return false;
    const uint32_t length = PEWire::GetU32(p + 2);
    // Compared with size - 6, which cannot wrap here; adding 6 to the length first could, as
    // 0xFFFFFFFE + 6 gives 4. Bytes after the stated end are ignored.
    if (length > size - 6 || length < ShortLength)
        return false;
    const uint32_t end = length + 6;
    // Filled apart from this object, so a failure further down leaves it in its default state.
    PEConnPacket body;
    body.letter = p[0];
    body.codeByte = p[1];
    body.firstMachine = MakeIDMFromBytes(p + 6, 0);
    body.secondMachine = MakeIDMFromBytes(p + 14, 0);
    body.firstServer = MakeIDDFromBytes(p + 22, 0);
    body.secondServer = MakeIDDFromBytes(p + 24, 0);
    body.command = MakeIDCFromBytes(p + 26, 0);
    if (length > ShortLength) {
        // Longer than the short form, so the record count must be wholly inside.
        if (end < HeaderSize)
            return false;
        const uint16_t count = PEWire::GetU16(p + 28);
        if (!ParseRecords(p + HeaderSize, end - HeaderSize, count, body.records))
            return false;
    }
    *this = std::move(body);
    return true;
}

uint32_t PEConnPacket::WireSize() const
{
    return HeaderSize + RecordsWireSize(records);
}

uint32_t PEConnPacket::Serialise(void* destination) const
{
    // The destination must have room for WireSize() bytes.
    unsigned char* d = static_cast<unsigned char*>(destination);
    const uint32_t size = WireSize();
    d[0] = letter;
    d[1] = codeByte;
    PEWire::PutU32(d + 2, size - 6);
    PutField(d + 6, firstMachine, PECodeM, 8);
    PutField(d + 14, secondMachine, PECodeM, 8);
    PutField(d + 22, firstServer, PECodeD, 2);
    PutField(d + 24, secondServer, PECodeD, 2);
    PutField(d + 26, command, PECodeC, 2);
    PEWire::PutU16(d + 28, GetRecordCount());
    SerialiseRecords(records, d + HeaderSize);
    return size;
}

// The top two bits give the class: 0 data, 1 reply, 2 error, 3 cancel. Codes that share a byte
// cannot be told apart afterwards, and 0xFF, for a code without a byte, reads back as 0.
unsigned char CodeToConnByte(uint16_t code)
{
    switch (code) {
    case PE_CODE_SYN: return 0x00;
    case PE_CODE_ASY: return 0x01;
    case PE_CODE_NOR: return 0x02;
    case PE_CODE_ACK: return 0x03;
    case PE_CODE_RPL:
    case PE_CODE_RPL_OPEN: return 0x40;
    case PE_CODE_CANCEL: return 0xC0;
    case PE_CODE_SEND_ERROR:
    case PE_CODE_SEND_ERROR_SN:
    case PE_CODE_CMD_ERROR:
    case PE_CODE_OTHER_ERROR: return 0x80;
    default: return 0xFF;
    }
}

uint16_t ConnByteToCode(const PEConnPacket& body)
{
    if (body.letter != 'X')
        return 0;
    const unsigned cls = body.codeByte >> 6;
    const unsigned low = body.codeByte & 0x03;
    if (cls == 0) {
        static const uint16_t kData[4] = {PE_CODE_SYN, PE_CODE_ASY, PE_CODE_NOR, PE_CODE_ACK};
        return kData[low];
    }
    // Outside the data class, low bits 0 and 1 mean the same: 0x40 and 0x41 are both a reply.
    if (low > 1)
        return 0;
    switch (cls) {
    case 1: return PE_CODE_RPL;
    case 2: return SuperNakMode ? PE_CODE_SEND_ERROR_SN : PE_CODE_SEND_ERROR;
    default: return PE_CODE_CANCEL;
    }
}
