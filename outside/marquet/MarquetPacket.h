// The engine's application packet ('A' image) as this library writes and reads it: a
// 44-byte header (big-endian numbers, four 8-byte address fields with kind nibbles) and
// text records. No windows.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace marquet {

enum : uint8_t { KIND_N = 0, KIND_M = 1, KIND_H = 2, KIND_P = 3, KIND_D = 4, KIND_C = 5, KIND_E = 6, KIND_NONE = 15 };

enum : uint16_t {
    CODE_ACK = 0x0401, CODE_REPLY = 0x2801, CODE_DCP = 0x2104, CODE_DCR = 0x2105, CODE_DCO = 0x210D,
    CODE_DCC = 0x210E, CODE_SHUTDOWN = 0x2111, CODE_REGISTER_PWD = 0x2112, CODE_MODIFY_PWD = 0x2113,
    CODE_REGISTER_REMOTEPWD = 0x2118, CODE_MODIFY_REMOTEPWD = 0x2119,
};

struct Address {
    uint8_t kind = KIND_NONE;
    uint64_t value = 0;
};

struct Packet {
    uint16_t code = 0;
    Address addr[4];
    std::vector<std::string> texts;   // "RPL0" text records

    std::vector<unsigned char> Encode() const;
    // False when the image is not an 'A' image or a field or record runs past size.
    bool Decode(const void* image, size_t size);
    // An engine error answer (send, command or other family): its number is in address 0.
    bool IsError() const;
};

Packet Request(uint16_t code, Address a0 = Address(), const std::vector<std::string>& texts = {});

}  // namespace marquet
