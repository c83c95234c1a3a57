/*
 * Converts between a ClientPacket and its flat 'A' image: a 44-byte header, then the records
 * packed back to back, with numbers stored high byte first. Encode grows the image record by
 * record and fills in the total size last. Decode walks the same layout and tests each length
 * against the bytes left before it reads them. The remaining functions build requests and turn
 * packets into text for traces and test messages.
 */
#include "ClientPacket.h"

#include <cstdio>

namespace tovclient {

// Encode and Decode both take the width from here, so a number is written to and read from the
// same bytes. A change on one side alone would shift two-byte kinds.
int AddressWidth(uint8_t kind)
{
    switch (kind) {
    case KIND_H: case KIND_P: case KIND_D: case KIND_C: case KIND_E: return 2;
    default: return 8;  // N, M and every other nibble, which reads as N
    }
}

ClientRecord ClientRecord::Text(const std::string& text, const std::string& tag)
{
    ClientRecord r;
    r.tag = tag;
    r.payload = text;
    return r;
}

// The caller must have sized b to hold at + 2 bytes; nothing is appended here.
static void PutU16(std::vector<unsigned char>& b, size_t at, uint16_t v)
{
    b[at] = static_cast<unsigned char>(v >> 8);
    b[at + 1] = static_cast<unsigned char>(v);
}

static void PutU32(std::vector<unsigned char>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

static uint32_t GetU32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The optional strings are written only when their flag bit is set (0x80 for opt1, 0x40 for opt2);
// text in opt1 without its flag stays out of the image.
std::vector<unsigned char> ClientPacket::Encode() const
{
    std::vector<unsigned char> b(HeaderSize, 0);
    b[0] = 'A';
    b[1] = sub;
    PutU16(b, 6, code);
    // Two kinds share a byte, the first in the high nibble: H (2) and D (4) give 0x24, M (1) and
    // an untyped field (15) give 0x1F.
    b[8] = static_cast<unsigned char>((addr[0].kind & 15) << 4 | (addr[1].kind & 15));
    b[9] = static_cast<unsigned char>((addr[2].kind & 15) << 4 | (addr[3].kind & 15));
    for (int i = 0; i < 4; ++i) {
        // The field keeps the zeros the vector was created with.
        if (addr[i].kind == KIND_NONE) continue;
        int w = AddressWidth(addr[i].kind);
        // The number starts at the front of its field, high byte first. For D 0x0102, w is 2 and
        // the shifts are 8 and 0, so the field holds 01 02 and six zeros.
        for (int j = 0; j < w; ++j)
            b[10 + 8 * i + j] = static_cast<unsigned char>(addr[i].value >> (8 * (w - 1 - j)));
    }
    PutU16(b, 42, static_cast<uint16_t>(records.size()));
    for (const ClientRecord& r : records) {
        size_t at = b.size();
        // Ten fixed bytes: four of tag, four of length, then kind and flags. The payload "abc"
        // makes a record of 13 bytes.
        size_t size = 10 + r.payload.size();
        if (r.flags & 0x80) size += 1 + r.opt1.size();
        if (r.flags & 0x40) size += 1 + r.opt2.size();
        b.resize(at + size, 0);
        // A short tag is padded with spaces and a long one cut to four characters.
        for (int i = 0; i < 4; ++i) b[at + i] = i < int(r.tag.size()) ? r.tag[i] : ' ';
        // The stored length counts what follows the length field itself, hence minus 8: a 13-byte
        // record stores 5.
        PutU32(b, at + 4, static_cast<uint32_t>(size - 8));
        b[at + 8] = r.kind;
        b[at + 9] = r.flags;
        size_t q = at + 10;
        if (r.flags & 0x80) {
            b[q++] = static_cast<unsigned char>(r.opt1.size());
            for (char c : r.opt1) b[q++] = static_cast<unsigned char>(c);
        }
        if (r.flags & 0x40) {
            b[q++] = static_cast<unsigned char>(r.opt2.size());
            for (char c : r.opt2) b[q++] = static_cast<unsigned char>(c);
        }
        for (char c : r.payload) b[q++] = static_cast<unsigned char>(c);
    }
    PutU32(b, 2, static_cast<uint32_t>(b.size()));
    return b;
}

// The packet is reset first and filled as reading proceeds, so after false it may hold the header
// and the records before the bad one. Bounds come from size, not from the total stored in the
// image.
bool ClientPacket::Decode(const void* image, size_t size)
{
    const unsigned char* p = static_cast<const unsigned char*>(image);
    *this = ClientPacket();
    if (!p || size < HeaderSize || p[0] != 'A') return false;
    sub = p[1];
    code = static_cast<uint16_t>(p[6] << 8 | p[7]);
    uint8_t nib[4] = {uint8_t(p[8] >> 4), uint8_t(p[8] & 15), uint8_t(p[9] >> 4), uint8_t(p[9] & 15)};
    for (int i = 0; i < 4; ++i) {
        // Nibble 0 and nibbles 7 to 15 become N, so an untyped field (15) comes back as N with the
        // value of its eight zero bytes, 0.
        uint8_t k = nib[i] >= 1 && nib[i] <= 6 ? nib[i] : uint8_t(KIND_N);
        int w = AddressWidth(k);
        uint64_t v = 0;
        for (int j = 0; j < w; ++j) v = v << 8 | p[10 + 8 * i + j];
        addr[i] = ClientAddress(k, v);
    }
    size_t count = size_t(p[42]) << 8 | p[43];
    size_t at = HeaderSize;
    for (size_t n = 0; n < count; ++n) {
        // at starts at 44 and moves only to an end already checked against size, so this unsigned
        // subtraction cannot wrap.
        if (size - at < 10) return false;
        ClientRecord r;
        r.tag.assign(reinterpret_cast<const char*>(p + at), 4);
        uint32_t length = GetU32(p + at + 4);
        // Kind and flags alone take 2 bytes. Subtracting on the right avoids an overflow that
        // adding to a huge length could cause; with 13 bytes left, the largest length accepted is
        // 5.
        if (length < 2 || length > size - at - 8) return false;
        r.kind = p[at + 8];
        r.flags = p[at + 9];
        size_t end = at + 8 + length;
        size_t q = at + 10;
        if (r.flags & 0x80) {
            // The first test must come first, as it guards the read of the length byte p[q]. The
            // second compares that byte with what remains behind it in this record.
            if (q >= end || p[q] > end - q - 1) return false;
            r.opt1.assign(reinterpret_cast<const char*>(p + q + 1), p[q]);
            q += 1 + p[q];
        }
        if (r.flags & 0x40) {
            if (q >= end || p[q] > end - q - 1) return false;
            r.opt2.assign(reinterpret_cast<const char*>(p + q + 1), p[q]);
            q += 1 + p[q];
        }
        // The low two flag bits give the number of bytes, 0 to 3, at the end of the record that
        // are not payload.
        size_t trail = r.flags & 3;
        if (end - q < trail) return false;
        r.payload.assign(reinterpret_cast<const char*>(p + q), end - q - trail);
        records.push_back(r);
        at = end;
    }
    // Bytes after the last counted record are ignored. TovClient::Receive needs this, because it
    // passes the size of a memory region, which is whole pages.
    return true;
}

bool ClientPacket::IsError() const
{
    return code == CODE_SEND_ERROR || code == CODE_SEND_ERROR_SN || code == CODE_CMD_ERROR ||
           code == CODE_OTHER_ERROR;
}

// The number comes from the first address: CODE_OTHER_ERROR with value 6 there gives "OTHER_6".
// Both send codes share one family.
std::string ClientPacket::ErrorName() const
{
    const char* family = nullptr;
    switch (code) {
    case CODE_SEND_ERROR: case CODE_SEND_ERROR_SN: family = "SEND_"; break;
    case CODE_CMD_ERROR: family = "CMD_"; break;
    case CODE_OTHER_ERROR: family = "OTHER_"; break;
    default: return std::string();
    }
    return family + std::to_string(addr[0].value);
}

// Several codes share a name, such as CODE_RPL and CODE_RPL_OPEN, which is why Describe prints the
// hex code beside it.
std::string CodeName(uint16_t code)
{
    static const struct { uint16_t code; const char* name; } names[] = {
        {CODE_NOR, "NOR"}, {CODE_SYN, "SYN"}, {CODE_ASY, "ASY"}, {CODE_ACK, "Ack"},
        {CODE_RPL, "RPL"}, {CODE_RPL_OPEN, "RPL"}, {CODE_CANCEL, "Cancel"},
        {CODE_SEND_ERROR, "NAK(SEND)"}, {CODE_SEND_ERROR_SN, "NAK(SEND)"},
        {CODE_CMD_ERROR, "NAK(CMD)"}, {CODE_OTHER_ERROR, "NAK(OTHER)"},
        {CODE_DCI, "DCI"}, {CODE_DCJ, "DCJ"}, {CODE_DCP, "DCP"}, {CODE_DCR, "DCR"},
        {CODE_DCG, "DCG"}, {CODE_DCO, "DCO"}, {CODE_DCC, "DCC"}, {CODE_LISTEN, "LISTEN"},
        {CODE_UNLISTEN, "UNLISTEN"}, {CODE_SHUTDOWN, "SHUTDOWN"},
    };
    for (const auto& n : names)
        if (n.code == code) return n.name;
    return "?";
}

std::string ClientPacket::Describe() const
{
    // Indexed by kind value, so the order must follow ClientKind from KIND_N to KIND_E. The test
    // for kinds above KIND_E below keeps the index inside the string.
    static const char letters[] = "NMHPDCE";
    char head[64];
    std::snprintf(head, sizeof head, "%s 0x%04X sub=%u", CodeName(code).c_str(), code, sub);
    std::string s = head;
    for (int i = 0; i < 4; ++i) {
        char a[40];
        if (addr[i].kind > KIND_E) {
            s += " [-]";  // untyped, written as zeros
            continue;
        }
        std::snprintf(a, sizeof a, " [%c %llu]", letters[addr[i].kind], static_cast<unsigned long long>(addr[i].value));
        s += a;
    }
    if (IsError()) s += " = " + ErrorName();
    for (const ClientRecord& r : records) {
        s += " " + r.tag + ":";
        if (r.kind == 1) {
            s += "\"" + r.payload + "\"";
        } else {
            // Unsigned, so that a byte such as 0xFF prints as FF and is not sign-extended past the
            // two digits h has room for.
            for (unsigned char c : r.payload) {
                char h[4];
                std::snprintf(h, sizeof h, "%02X", c);
                s += h;
            }
        }
    }
    return s;
}

// The third and fourth address stay untyped, and each text becomes a record with the default tag
// "RPL0".
ClientPacket MakeRequest(uint16_t code, ClientAddress a0, ClientAddress a1,
                         const std::vector<std::string>& texts, uint8_t sub)
{
    ClientPacket p;
    p.code = code;
    p.sub = sub;
    p.addr[0] = a0;
    p.addr[1] = a1;
    for (const std::string& t : texts)
        p.records.push_back(ClientRecord::Text(t));
    return p;
}

}  // namespace tovclient
