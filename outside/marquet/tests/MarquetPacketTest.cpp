#include <gtest/gtest.h>

#include "MarquetPacket.h"

using namespace marquet;

namespace {

TEST(MarquetPacket, RequestImageByteForByte)
{
    Packet p = Request(CODE_DCO, Address{KIND_P, 0x1234}, {"ab"});
    const std::vector<unsigned char> b = p.Encode();
    ASSERT_EQ(44u + 10 + 2, b.size());
    EXPECT_EQ('A', b[0]);
    EXPECT_EQ((std::vector<unsigned char>{0, 0, 0, 56}), std::vector<unsigned char>(b.begin() + 2, b.begin() + 6));
    EXPECT_EQ(0x21, b[6]);
    EXPECT_EQ(0x0D, b[7]);
    EXPECT_EQ(0x3F, b[8]);   // P, then untyped
    EXPECT_EQ(0xFF, b[9]);
    EXPECT_EQ(0x12, b[10]);  // a short kind's number in the field's first two bytes
    EXPECT_EQ(0x34, b[11]);
    EXPECT_EQ(1, b[43]);
    EXPECT_EQ(std::string("RPL0"), std::string(b.begin() + 44, b.begin() + 48));
    EXPECT_EQ(4, b[51]);     // length: kind, flags and two bytes
    EXPECT_EQ(1, b[52]);
    EXPECT_EQ('a', b[54]);
    Packet back;
    ASSERT_TRUE(back.Decode(b.data(), b.size()));
    EXPECT_EQ(CODE_DCO, back.code);
    EXPECT_EQ(KIND_P, back.addr[0].kind);
    EXPECT_EQ(0x1234u, back.addr[0].value);
    EXPECT_EQ(KIND_N, back.addr[1].kind);   // untyped reads back as N
    EXPECT_EQ(std::vector<std::string>{"ab"}, back.texts);
}

TEST(MarquetPacket, ReadingStaysInsideTheImage)
{
    Packet p = Request(CODE_DCP, Address(), {"name", "", "LOOP", "loop", "device", ""});
    std::vector<unsigned char> b = p.Encode();
    Packet back;
    ASSERT_TRUE(back.Decode(b.data(), b.size()));
    EXPECT_EQ(6u, back.texts.size());
    // Every shorter piece of the image is refused, never read past.
    for (size_t n = 0; n < b.size(); ++n)
        EXPECT_FALSE(back.Decode(b.data(), n)) << n;
    // A record longer than what is left, and one too short for its own head.
    std::vector<unsigned char> longer = b;
    longer[44 + 7] = 0xFF;
    EXPECT_FALSE(back.Decode(longer.data(), longer.size()));
    std::vector<unsigned char> tiny = b;
    tiny[44 + 7] = 1;
    EXPECT_FALSE(back.Decode(tiny.data(), tiny.size()));
    // Optional parts before a payload are stepped over; one that runs past its record fails.
    std::vector<unsigned char> opt(44, 0);
    opt[0] = 'A';
    opt[43] = 1;
    const unsigned char rec[] = {'R', 'P', 'L', '0', 0, 0, 0, 6, 1, 0x80, 1, 'x', 'o', 'k'};
    opt.insert(opt.end(), rec, rec + sizeof rec);
    ASSERT_TRUE(back.Decode(opt.data(), opt.size()));
    EXPECT_EQ(std::vector<std::string>{"ok"}, back.texts);
    opt[44 + 10] = 9;
    EXPECT_FALSE(back.Decode(opt.data(), opt.size()));
    const unsigned char notA[44] = {'B'};
    EXPECT_FALSE(back.Decode(notA, sizeof notA));
    EXPECT_FALSE(back.Decode(nullptr, 100));
}

TEST(MarquetPacket, ErrorAnswers)
{
    for (uint16_t code : {0x1801, 0x1802, 0x3801, 0x5801}) {
        Packet p;
        p.code = code;
        EXPECT_TRUE(p.IsError()) << code;
    }
    Packet reply;
    reply.code = CODE_REPLY;
    EXPECT_FALSE(reply.IsError());
}

}  // namespace
