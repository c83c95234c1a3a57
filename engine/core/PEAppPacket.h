// The three bodies a packet holds, one of which is in use at a time:
//   PEAppPacket   'A', the image an application writes into its request mapping and reads
//                 from its delivery mapping (44-byte header);
//   PEConnPacket  'X', the frame handed to and received from a medium driver (30-byte header);
//   PEInterPacket 'I', memory only, with the four route slots that routing works on.
// Readers take a pointer and the number of bytes available and refuse an image whose header,
// length field or records do not fit; nothing is read past the bytes given.
#pragma once

#include <cstdint>
#include <vector>

#include "PEID.h"
#include "PEPacketRecord.h"

typedef std::vector<PEPacketRecord> PERecordArray;

// Packet codes.
enum : uint16_t {
    PE_CODE_NOR = 0x0001,
    PE_CODE_SYN = 0x0101,
    PE_CODE_ASY = 0x0301,
    PE_CODE_ACK = 0x0401,
    PE_CODE_RPL = 0x0801,
    PE_CODE_RPL_OPEN = 0x2801,
    PE_CODE_CANCEL = 0x0C01,
    PE_CODE_SEND_ERROR = 0x1801,
    PE_CODE_SEND_ERROR_SN = 0x1802,
    PE_CODE_CMD_ERROR = 0x3801,
    PE_CODE_OTHER_ERROR = 0x5801,
};

// Copies up to 65535 records, the most a body's u16 count can name.
PERecordArray CopyRecords(uint16_t count, const PEPacketRecord* records);
// Sum of the records' wire sizes.
uint32_t RecordsWireSize(const PERecordArray& records);
// Reads count records back to back from image[0, size); false when one does not fit.
bool ParseRecords(const unsigned char* image, uint32_t size, uint16_t count, PERecordArray& out);
// Writes the records back to back at destination; returns the bytes written.
uint32_t SerialiseRecords(const PERecordArray& records, unsigned char* destination);

class PEAppPacket {
public:
    enum { HeaderSize = 44, AddressFieldSize = 8 };

    PEAppPacket();

    // Reads an 'A' image of size bytes. The total-size field (bytes 2-5) is not read: the
    // bytes given bound the image. Refused (false, body left new and empty) when the first
    // byte is not 'A', the header does not fit, or a record runs past the end.
    bool Parse(const void* image, uint32_t size);
    uint32_t WireSize() const;
    // Writes the image (WireSize bytes); unused bytes of the address fields are zeros.
    uint32_t Serialise(void* destination) const;

    uint8_t GetSub() const { return letter == 'A' ? sub : 0; }
    uint16_t GetCode() const { return letter == 'A' ? code : 0; }
    PEID GetAddr(int n) const;
    uint16_t GetRecordCount() const { return static_cast<uint16_t>(records.size()); }

    uint8_t letter;
    uint8_t sub;
    uint16_t code;
    PEID addr[4];
    PERecordArray records;
};

// The kind nibble an address is written with in an 'A' image, and the identifier of the kind
// a nibble names read from the bytes of an address field.
unsigned char AppKindNibble(const PEID& id);
PEID AppAddressFromBytes(unsigned char nibble, const unsigned char* field);
