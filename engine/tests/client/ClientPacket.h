// The application side of the engine's packet image ('A' format), written from its byte
// layout alone so that a test client checks the engine against the layout and not against
// the engine's own reader. No windows.h: built and tested natively as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tovclient {

// Kind nibbles of the address fields, as an application writes and reads them.
enum ClientKind : uint8_t {
    KIND_N = 0, KIND_M = 1, KIND_H = 2, KIND_P = 3, KIND_D = 4, KIND_C = 5, KIND_E = 6,
    KIND_NONE = 15,  // untyped: written as zeros, read back by the engine as N
};

// Bytes of the 8-byte address field that carry the number, by kind nibble as read.
int AddressWidth(uint8_t kind);

struct ClientAddress {
    uint8_t kind = KIND_NONE;
    uint64_t value = 0;
    ClientAddress() = default;
    ClientAddress(uint8_t k, uint64_t v) : kind(k), value(v) {}
    bool operator==(const ClientAddress& o) const { return kind == o.kind && value == o.value; }
};

struct ClientRecord {
    std::string tag = "RPL0";
    uint8_t kind = 1;
    uint8_t flags = 0;
    std::string opt1, opt2;
    std::string payload;
    static ClientRecord Text(const std::string& text, const std::string& tag = "RPL0");
};

// Packet codes an application meets.
enum : uint16_t {
    CODE_NOR = 0x0001, CODE_SYN = 0x0101, CODE_ASY = 0x0301, CODE_ACK = 0x0401,
    CODE_RPL = 0x0801, CODE_RPL_OPEN = 0x2801, CODE_CANCEL = 0x0C01,
    CODE_SEND_ERROR = 0x1801, CODE_SEND_ERROR_SN = 0x1802, CODE_CMD_ERROR = 0x3801,
    CODE_OTHER_ERROR = 0x5801,
    CODE_DCI = 0x2101, CODE_DCJ = 0x2102, CODE_DCP = 0x2104, CODE_DCR = 0x2105,
    CODE_DCG = 0x2106, CODE_DCO = 0x210D, CODE_DCC = 0x210E, CODE_LISTEN = 0x210F,
    CODE_UNLISTEN = 0x2110, CODE_SHUTDOWN = 0x2111,
};

struct ClientPacket {
    enum { HeaderSize = 44 };
    uint8_t sub = 0;
    uint16_t code = 0;
    ClientAddress addr[4];
    std::vector<ClientRecord> records;

    // The image as an application writes it (total size filled in).
    std::vector<unsigned char> Encode() const;
    // Reads an image of size bytes; false when it is not an 'A' image or a field or record
    // runs past size. Nothing is read beyond size.
    bool Decode(const void* image, size_t size);

    bool IsError() const;
    // Family and number of an error packet: "SEND_3", "OTHER_6", "CMD_24"; empty otherwise.
    std::string ErrorName() const;
    // One line: code name, sub, addresses, records.
    std::string Describe() const;
};

std::string CodeName(uint16_t code);

// A request as an application writes it: code, the first two addresses, text records, sub.
ClientPacket MakeRequest(uint16_t code, ClientAddress a0 = ClientAddress(),
                         ClientAddress a1 = ClientAddress(),
                         const std::vector<std::string>& texts = {}, uint8_t sub = 0);

}  // namespace tovclient
