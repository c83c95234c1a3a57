// PEConnPacket: the line form 'X' of a packet (see PEAppPacket.h for the three forms).
#pragma once

#include <cstdint>

#include "PEAppPacket.h"

class PEConnPacket {
public:
    enum { HeaderSize = 30, ShortLength = 22 };

    PEConnPacket();
    // A line body for a packet code (carried as its code byte) with copies of the records.
    PEConnPacket(uint16_t code, const PEID& firstMachine, const PEID& secondMachine,
                 const PEID& firstServer, const PEID& secondServer, const PEID& command,
                 uint16_t count, const PEPacketRecord* records);

    // Reads an 'X' frame of size bytes. Refused (false, body left new and empty) when the
    // first byte is not 'X', the fixed fields do not fit, the length field names more bytes
    // than were received, or a record runs past length + 6. Bytes after length + 6 are
    // ignored. A length of 22 or less means no record count and no records.
    bool Parse(const void* image, uint32_t size);
    uint32_t WireSize() const;
    uint32_t Serialise(void* destination) const;

    uint16_t GetRecordCount() const { return static_cast<uint16_t>(records.size()); }

    uint8_t letter;
    uint8_t codeByte;
    PEID firstMachine;    // kind M
    PEID secondMachine;   // kind M
    PEID firstServer;     // kind D
    PEID secondServer;    // kind D
    PEID command;         // kind C
    PERecordArray records;
};

// The code byte the line carries for a packet code, and the code a received frame's byte
// stands for (0 when the body is not an 'X' body or the byte names no code).
unsigned char CodeToConnByte(uint16_t code);
uint16_t ConnByteToCode(const PEConnPacket& body);
