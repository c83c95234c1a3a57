/*
 * Checks the packet code from both sides: Encode against bytes written out by hand, Decode against
 * hand-made and deliberately damaged images, and the two against each other. The literal bytes
 * matter, since a round trip alone would still pass if both directions shared the same mistake.
 * Most image tests start from the packet Syn builds; the last test covers the naming of error
 * packets.
 */
#include "ClientPacket.h"

#include <gtest/gtest.h>

using namespace tovclient;

namespace {

// Takes ints so that a list can mix characters and numbers without casts; each is narrowed to a
// byte.
std::vector<unsigned char> Bytes(std::initializer_list<int> v)
{
    return std::vector<unsigned char>(v.begin(), v.end());
}

// Covers both field widths and leaves the fourth address untyped, so one packet exercises each way
// an address is written.
ClientPacket Syn()
{
    ClientPacket p;
    p.sub = 3;
    p.code = CODE_SYN;
    p.addr[0] = ClientAddress(KIND_H, 0);
    p.addr[1] = ClientAddress(KIND_D, 0x0102);
    p.addr[2] = ClientAddress(KIND_M, 0x1122334455667788ULL);
    p.records.push_back(ClientRecord::Text("abc"));
    return p;
}

}  // namespace

TEST(ClientPacket, EncodesTheHeaderAndATextRecordByteForByte)
{
    std::vector<unsigned char> b = Syn().Encode();
    ASSERT_EQ(b.size(), 44u + 13u);
    // 57 is the total size, 44 of header and 13 of record. 0x24 holds the kinds H and D, 0x1F
    // holds M and the untyped field.
    EXPECT_EQ(std::vector<unsigned char>(b.begin(), b.begin() + 10),
              Bytes({'A', 3, 0, 0, 0, 57, 0x01, 0x01, 0x24, 0x1F}));
    EXPECT_EQ(b[18], 0x01);  // D in the first two bytes of its field
    EXPECT_EQ(b[19], 0x02);
    EXPECT_EQ(b[20], 0x00);
    EXPECT_EQ(b[26], 0x11);  // M in all eight
    EXPECT_EQ(b[33], 0x88);
    EXPECT_EQ(b[42], 0);
    EXPECT_EQ(b[43], 1);
    // The first four bytes spell "RPL0". The length 5 counts kind, flags and the three characters.
    EXPECT_EQ(std::vector<unsigned char>(b.begin() + 44, b.end()),
              Bytes({0x52, 0x50, 0x4C, 0x30, 0, 0, 0, 5, 1, 0, 'a', 'b', 'c'}));
}

TEST(ClientPacket, DecodesWhatItEncodes)
{
    ClientPacket p = Syn();
    ClientRecord r;
    r.tag = "XTRA";
    r.kind = 7;
    // Sets both optional string bits, so opt1 and opt2 are written and must be read in that order.
    r.flags = 0xC0;
    r.opt1 = "o1";
    r.opt2 = "two";
    r.payload = "wxyz";
    p.records.push_back(r);
    std::vector<unsigned char> b = p.Encode();
    // The second record takes 10 fixed bytes, 1 + 2 for "o1", 1 + 3 for "two" and 4 of payload:
    // 21.
    EXPECT_EQ(b.size(), 44u + 13u + 21u);
    ClientPacket q;
    ASSERT_TRUE(q.Decode(b.data(), b.size()));
    EXPECT_EQ(q.code, CODE_SYN);
    EXPECT_EQ(q.sub, 3);
    EXPECT_EQ(q.addr[1], ClientAddress(KIND_D, 0x0102));
    EXPECT_EQ(q.addr[2], ClientAddress(KIND_M, 0x1122334455667788ULL));
    EXPECT_EQ(q.addr[3], ClientAddress(KIND_N, 0));  // untyped reads back as N 0
    ASSERT_EQ(q.records.size(), 2u);
    EXPECT_EQ(q.records[1].opt1, "o1");
    EXPECT_EQ(q.records[1].opt2, "two");
    EXPECT_EQ(q.records[1].payload, "wxyz");
}

TEST(ClientPacket, ReadsUnknownKindNibblesAsEightByteN)
{
    std::vector<unsigned char> b(44, 0);
    b[0] = 'A';
    b[8] = 0x70;  // G, and a: both read as N
    // Eight different bytes show that the full field is read; a two-byte reading would give
    // 0x0102.
    for (int i = 0; i < 8; ++i) b[10 + i] = static_cast<unsigned char>(i + 1);
    ClientPacket p;
    ASSERT_TRUE(p.Decode(b.data(), b.size()));
    EXPECT_EQ(p.addr[0], ClientAddress(KIND_N, 0x0102030405060708ULL));
}

// Each case breaks one thing, so a failure points at one check in Decode, and what names it in the
// output.
TEST(ClientPacket, RefusesImagesThatRunPastTheirSize)
{
    std::vector<unsigned char> good = Syn().Encode();
    struct Case { const char* what; std::vector<unsigned char> image; size_t size; };
    std::vector<unsigned char> wrongLetter = good;
    wrongLetter[0] = 'X';
    std::vector<unsigned char> longRecord = good;
    // Offset 7 is the low byte of the record's length. Only 13 - 8 = 5 bytes follow the length
    // field, so 200 is refused.
    longRecord[44 + 7] = 200;  // the record claims more than follows
    std::vector<unsigned char> manyRecords = good;
    // After the first record no bytes are left, fewer than the 10 a record needs.
    manyRecords[43] = 2;  // a second record that is not there
    std::vector<unsigned char> longOpt = good;
    // Setting the flag turns the first payload byte into a length, with only two bytes behind it.
    longOpt[44 + 9] = 0x80;  // opt1 length byte 'a' = 97 runs past the record
    const Case cases[] = {
        {"header cut", good, 43},
        {"record cut", good, good.size() - 1},
        {"not an A image", wrongLetter, wrongLetter.size()},
        {"record length", longRecord, longRecord.size()},
        {"record count", manyRecords, manyRecords.size()},
        {"optional string", longOpt, longOpt.size()},
    };
    for (const Case& c : cases) {
        ClientPacket p;
        EXPECT_FALSE(p.Decode(c.image.data(), c.size)) << c.what;
    }
}

TEST(ClientPacket, NamesErrorPackets)
{
    struct Case { uint16_t code; uint64_t number; const char* name; };
    const Case cases[] = {
        {CODE_SEND_ERROR, 3, "SEND_3"}, {CODE_SEND_ERROR_SN, 31, "SEND_31"},
        {CODE_CMD_ERROR, 24, "CMD_24"}, {CODE_OTHER_ERROR, 6, "OTHER_6"}, {CODE_RPL, 0, ""},
    };
    // ErrorName looks at code and the first address only, so no image is needed. CODE_RPL stands
    // for the codes that are no error and must give an empty name.
    for (const Case& c : cases) {
        ClientPacket p;
        p.code = c.code;
        p.addr[0] = ClientAddress(KIND_E, c.number);
        EXPECT_EQ(p.ErrorName(), c.name);
    }
    ClientPacket e;
    e.code = CODE_OTHER_ERROR;
    e.addr[0] = ClientAddress(KIND_E, 6);
    EXPECT_NE(e.Describe().find("OTHER_6"), std::string::npos);
}
