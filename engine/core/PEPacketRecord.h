// PEPacketRecord: the tagged record that ends every packet, in the application, line and
// internal forms alike, with the same byte layout wherever it is written:
//
//   tag[4] | u32 length (bytes after this field) | kind | flags |
//   [len1 opt1] when flags bit 7 | [len2 opt2] when flags bit 6 | payload | trailer
//
// Flags bits 0-1 count trailer bytes after the payload. They are kept as read and written
// back unchanged, and the next record starts after the length field's count of bytes, so a
// record relayed from the device reaches its receiver byte for byte. Records made by the
// engine have flags 0, no optional strings and no trailer.
#pragma once

#include <cstdint>

#include "CString.h"
#include "PEBlob.h"
#include "PEID.h"

class PEPacketRecord {
public:
    enum { HeaderSize = 10, MaxOptLength = 255 };
    enum { KindRaw = 0, KindText = 1 };
    enum { FlagOpt1 = 0x80, FlagOpt2 = 0x40, FlagTrailerMask = 0x03 };

    PEPacketRecord();
    // Text record: kind 1, flags 0, the text's bytes as payload (no terminating zero).
    PEPacketRecord(const CString& text, const char* tag);

    CString GetTag() const { return CString(m_tag, 4).Left(m_tagLength); }
    bool HasTag(const char* tag) const;
    unsigned char GetKind() const { return m_kind; }
    unsigned char GetFlags() const { return m_flags; }
    const CString& GetOpt1() const { return m_opt1; }
    const CString& GetOpt2() const { return m_opt2; }
    const PEBlob& GetPayload() const { return m_payload; }
    const CString& GetTrailer() const { return m_trailer; }
    uint32_t PayloadLength() const { return m_payload.GetLength(); }

    void SetTag(const char* tag);              // up to 4 bytes are kept
    void SetKind(unsigned char kind) { m_kind = kind; }
    void SetPayload(const void* data, uint32_t length);

    // The payload as text when the kind is 1, else the empty text.
    CString GetText() const;

    // Reads the record at image (size bytes available) into this record. Returns the bytes it
    // takes in the image (8 + its length field), or 0 when the bytes do not hold a whole,
    // consistent record; this record is then left as it was.
    uint32_t Parse(const void* image, uint32_t size);
    // Bytes Serialise writes: 10 + optional strings + payload + trailer.
    uint32_t WireSize() const;
    // Writes the record at destination (WireSize bytes) and returns WireSize.
    uint32_t Serialise(void* destination) const;

    // The payload length of the record image at image, from its length field and flags;
    // 0 when the size bytes do not hold a consistent record.
    static uint32_t PayloadLength(const void* image, uint32_t size);

    bool operator==(const PEPacketRecord& other) const;
    bool operator!=(const PEPacketRecord& other) const { return !(*this == other); }

private:
    char m_tag[4];
    int m_tagLength;
    unsigned char m_kind;
    unsigned char m_flags;
    CString m_opt1;
    CString m_opt2;
    PEBlob m_payload;
    CString m_trailer;     // the (flags & 3) bytes after the payload of a record read in
};

// The "ERR0" record of an error identifier: kind 0, payload the low 16 bits of its number,
// big-endian (12 bytes on the wire).
PEPacketRecord MakeErr0Record(const PEID& error);
// The kind-E identifier an "ERR0" record carries; an invalid one when the record is not a
// kind-0 "ERR0" record. Missing payload bytes count as 0.
PEID ParseErr0Record(const PEPacketRecord& record);
