// The raw mode's two memories: what a raw application writes into "TOV_RAW_F_%08X" for a
// request, and what the engine writes into "TOV_RAW_B_%08X" as a result. Every number is
// big-endian. Readers take the mapped bytes and their size and never read past them.
#pragma once

#include <cstdint>

#include "CString.h"
#include "PEBlob.h"

// The six quoted fields of an open request, in order.
struct PERawOpenFields {
    CString name, time, medium, device, address, param;
};

class PERawRequest {
public:
    enum Status {
        Ok = 0,
        Missing,     // no request memory, or an empty one
        Truncated,   // shorter than its fixed fields
        Overlong     // a length field reaches past the end of the memory
    };

    // Open: a text ending at its first zero byte (or at the end of the memory), split at
    // every double quote; the 2nd, 4th .. 12th pieces are the fields, the text before,
    // between and after them is ignored. Fields that are not there are empty.
    static Status ReadOpen(const void* data, uint32_t size, PERawOpenFields& out);
    // Send: u32 length, then that many bytes.
    static Status ReadSend(const void* data, uint32_t size, PEBlob& out);
    // Getstat: u32 driver value code.
    static Status ReadGetstat(const void* data, uint32_t size, uint32_t& code);
    // Setstat: u32 code, u32 length, then that many bytes.
    static Status ReadSetstat(const void* data, uint32_t size, uint32_t& code, PEBlob& out);

    static const char* StatusName(Status status);

    // Result memory: the size to create, and the image written into it (u32 length, bytes).
    static uint32_t ResultSize(uint32_t length) { return 4 + length; }
    static void WriteResult(void* memory, const void* bytes, uint32_t length);
    // Reading a result back (the application side): false when the memory is shorter than
    // its length field says.
    static bool ReadResult(const void* data, uint32_t size, PEBlob& out);

    // The application side: the request images themselves.
    static CString BuildOpen(const PERawOpenFields& fields);
    static PEBlob BuildSend(const void* bytes, uint32_t length);
    static PEBlob BuildGetstat(uint32_t code);
    static PEBlob BuildSetstat(uint32_t code, const void* bytes, uint32_t length);
};
