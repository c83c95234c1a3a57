/*
 * Reads, builds, compares and writes the tagged records that packets carry. Image bytes first pass
 * CheckImage, which walks a RecordLayout over them and settles the sizes; Parse and PayloadLength
 * take nothing from an image it refuses. Serialise writes the same layout back and takes its
 * length field and its result from WireSize, so the two must cut the optional strings alike. The
 * ERR0 functions at the end use such a record to carry a 16-bit error number.
 */
#include "PEPacketRecord.h"

#include <cstring>

#include "PEWireBytes.h"

namespace {

const char kErr0Tag[] = "ERR0";

// One accessor per field of a record image, in layout order: each field starts where the
// previous one ends. Sizes of the optional fields follow the flags byte.
struct RecordLayout {
    // Start of the record image. The methods that read through it check no bounds, so the caller
    // first makes sure that the bytes exist.
    const unsigned char* base;

    static uint32_t TagSize() { return 4; }
    static uint32_t LengthSize() { return 4; }
    static uint32_t KindSize() { return 1; }
    static uint32_t FlagsSize() { return 1; }

    // The fixed sizes put the tag at 0, the length at 4, the kind at 8 and the flags at 9, so the
    // variable part begins at 10, which is HeaderSize.
    uint32_t TagOffset() const { return 0; }
    uint32_t LengthOffset() const { return TagOffset() + TagSize(); }
    uint32_t KindOffset() const { return LengthOffset() + LengthSize(); }
    uint32_t FlagsOffset() const { return KindOffset() + KindSize(); }
    unsigned char Flags() const { return base[FlagsOffset()]; }
    uint32_t Len1Offset() const { return FlagsOffset() + FlagsSize(); }
    uint32_t Len1Size() const { return (Flags() & PEPacketRecord::FlagOpt1) ? 1 : 0; }
    uint32_t Opt1Offset() const { return Len1Offset() + Len1Size(); }
    // Reads the length byte, so Len1Offset must already be known to lie inside the record. Without
    // the flag both sizes are 0 and the next field moves up.
    uint32_t Opt1Size() const { return Len1Size() ? base[Len1Offset()] : 0; }
    uint32_t Len2Offset() const { return Opt1Offset() + Opt1Size(); }
    uint32_t Len2Size() const { return (Flags() & PEPacketRecord::FlagOpt2) ? 1 : 0; }
    uint32_t Opt2Offset() const { return Len2Offset() + Len2Size(); }
    uint32_t Opt2Size() const { return Len2Size() ? base[Len2Offset()] : 0; }
    uint32_t PayloadOffset() const { return Opt2Offset() + Opt2Size(); }
};

// Checks the record image at p (size bytes) field by field, never reading past size.
// On success gives the layout, the length field and the payload length.
bool CheckImage(const unsigned char* p, uint32_t size, uint32_t& length, uint32_t& payload)
{
    // Ten bytes must exist before the length and flags are read; this also keeps size - 8 below
    // from wrapping round.
    if (!p || size < PEPacketRecord::HeaderSize)
        return false;
    RecordLayout at{p};
    length = PEWire::GetU32(p + at.LengthOffset());
    // The length counts the kind and flags bytes, hence at least 2. Comparing it with size - 8,
    // not adding 8 to it, avoids overflow on a huge length field.
    if (length > size - 8 || length < 2)
        return false;
    const uint32_t end = 8 + length;   // the record's bytes are [0, end)
    if (at.Len1Size()) {
        // The left test must run first: Opt1Size may read the length byte only when that byte is
        // inside the record.
        if (at.Len1Offset() >= end || at.Opt1Offset() + at.Opt1Size() > end)
            return false;
    }
    if (at.Len2Size()) {
        if (at.Len2Offset() >= end || at.Opt2Offset() + at.Opt2Size() > end)
            return false;
    }
    const uint32_t trailer = at.Flags() & PEPacketRecord::FlagTrailerMask;
    if (at.PayloadOffset() + trailer > end)
        return false;
    // With length 8, flags 0x81 and len1 3, end is 16, the payload starts at 14 and the trailer
    // takes 1, which leaves 1 payload byte. The result may be 0.
    payload = end - at.PayloadOffset() - trailer;
    return true;
}

}  // namespace

PEPacketRecord::PEPacketRecord() : m_tag{0, 0, 0, 0}, m_tagLength(0), m_kind(0), m_flags(0) {}

PEPacketRecord::PEPacketRecord(const CString& text, const char* tag)
    : m_tag{0, 0, 0, 0}, m_tagLength(0), m_kind(KindText), m_flags(0)
{
    SetTag(tag);
    SetPayload(text.GetString(), static_cast<uint32_t>(text.GetLength()));
}

void PEPacketRecord::SetTag(const char* tag)
{
    // Clearing all four bytes lets operator== compare the whole array and gives a short tag zero
    // padding on the wire.
    std::memset(m_tag, 0, sizeof m_tag);
    m_tagLength = 0;
    if (!tag)
        return;
    while (m_tagLength < 4 && tag[m_tagLength]) {
        m_tag[m_tagLength] = tag[m_tagLength];
        ++m_tagLength;
    }
}

bool PEPacketRecord::HasTag(const char* tag) const
{
    // Equal length is required first, so a mere prefix does not match and memcmp stays within both
    // tags.
    return tag && std::strlen(tag) == static_cast<size_t>(m_tagLength) &&
           std::memcmp(m_tag, tag, m_tagLength) == 0;
}

void PEPacketRecord::SetPayload(const void* data, uint32_t length)
{
    m_payload = PEBlob(data, length);
}

CString PEPacketRecord::GetText() const
{
    if (m_kind != KindText)
        return CString();
    return m_payload.ToString();
}

uint32_t PEPacketRecord::Parse(const void* image, uint32_t size)
{
    const unsigned char* p = static_cast<const unsigned char*>(image);
    uint32_t length = 0, payload = 0;
    // Nothing is assigned before this check, which is what leaves the record unchanged on a
    // refusal.
    if (!CheckImage(p, size, length, payload))
        return 0;
    RecordLayout at{p};
    std::memcpy(m_tag, p + at.TagOffset(), 4);
    // A tag read in counts as four bytes even if some are zero, so HasTag matches it only with a
    // four-character tag.
    m_tagLength = 4;
    m_kind = p[at.KindOffset()];
    m_flags = at.Flags();
    m_opt1 = at.Len1Size() ? CString(reinterpret_cast<const char*>(p + at.Opt1Offset()),
                                      static_cast<int>(at.Opt1Size()))
                           : CString();
    m_opt2 = at.Len2Size() ? CString(reinterpret_cast<const char*>(p + at.Opt2Offset()),
                                      static_cast<int>(at.Opt2Size()))
                           : CString();
    m_payload = PEBlob(p + at.PayloadOffset(), payload);
    m_trailer = CString(reinterpret_cast<const char*>(p + at.PayloadOffset() + payload),
                        static_cast<int>(m_flags & FlagTrailerMask));
    return 8 + length;
}

uint32_t PEPacketRecord::WireSize() const
{
    uint32_t size = HeaderSize + m_payload.GetLength() + (m_flags & FlagTrailerMask);
    // The string's length must fit one byte, so at most 255 bytes count. A set flag costs that
    // length byte even when the string is empty.
    if (m_flags & FlagOpt1)
        size += 1 + static_cast<uint32_t>(m_opt1.GetLength() > MaxOptLength ? MaxOptLength
                                                                             : m_opt1.GetLength());
    if (m_flags & FlagOpt2)
        size += 1 + static_cast<uint32_t>(m_opt2.GetLength() > MaxOptLength ? MaxOptLength
                                                                             : m_opt2.GetLength());
    return size;
}

uint32_t PEPacketRecord::Serialise(void* destination) const
{
    unsigned char* d = static_cast<unsigned char*>(destination);
    const uint32_t size = WireSize();
    std::memcpy(d, m_tag, 4);
    // The field leaves out the tag and itself: 2 payload bytes with flags 0 make a size of 12 and
    // a stored length of 4.
    PEWire::PutU32(d + 4, size - 8);
    d[8] = m_kind;
    d[9] = m_flags;
    unsigned char* q = d + HeaderSize;
    // Holds q by reference so that each call moves the write position on. The cut must equal the
    // one in WireSize, or the writes would run past size.
    auto putOpt = [&q](const CString& opt) {
        const int n = opt.GetLength() > MaxOptLength ? MaxOptLength : opt.GetLength();
        *q++ = static_cast<unsigned char>(n);
        std::memcpy(q, opt.GetString(), n);
        q += n;
    };
    if (m_flags & FlagOpt1)
        putOpt(m_opt1);
    if (m_flags & FlagOpt2)
        putOpt(m_opt2);
    if (m_payload.GetLength()) {
        std::memcpy(q, m_payload.GetData(), m_payload.GetLength());
        q += m_payload.GetLength();
    }
    // A trailer shorter than its flag bits (never so for a record read in) is padded.
    const int trailer = m_flags & FlagTrailerMask;
    for (int i = 0; i < trailer; ++i)
        *q++ = i < m_trailer.GetLength() ? static_cast<unsigned char>(m_trailer[i]) : 0;
    return size;
}

uint32_t PEPacketRecord::PayloadLength(const void* image, uint32_t size)
{
    uint32_t length = 0, payload = 0;
    if (!CheckImage(static_cast<const unsigned char*>(image), size, length, payload))
        return 0;
    return payload;
}

bool PEPacketRecord::operator==(const PEPacketRecord& other) const
{
    return m_tagLength == other.m_tagLength && std::memcmp(m_tag, other.m_tag, 4) == 0 &&
           m_kind == other.m_kind && m_flags == other.m_flags && m_opt1 == other.m_opt1 &&
           m_opt2 == other.m_opt2 && m_payload.ToString() == other.m_payload.ToString() &&
           m_trailer == other.m_trailer;
}

PEPacketRecord MakeErr0Record(const PEID& error)
{
    const uint32_t n = error.GetValue().ToULong() & 0xFFFF;
    // High byte first: error number 18 gives the bytes 00 12 in hex.
    const unsigned char payload[2] = {static_cast<unsigned char>(n >> 8),
                                      static_cast<unsigned char>(n & 0xFF)};
    PEPacketRecord record;
    record.SetTag(kErr0Tag);
    record.SetKind(PEPacketRecord::KindRaw);
    record.SetPayload(payload, 2);
    return record;
}

PEID ParseErr0Record(const PEPacketRecord& record)
{
    if (!record.HasTag(kErr0Tag) || record.GetKind() != PEPacketRecord::KindRaw)
        return MakeIDE(MakeInvalidID());
    const PEBlob& payload = record.GetPayload();
    const unsigned char* b = static_cast<const unsigned char*>(payload.GetData());
    // Each byte is read only if the payload reaches it. A single byte counts as the high one, so
    // 01 alone gives 256.
    const uint32_t b0 = payload.GetLength() > 0 ? b[0] : 0;
    const uint32_t b1 = payload.GetLength() > 1 ? b[1] : 0;
    return MakeIDE(PENumber(b0 * 256 + b1));
}
