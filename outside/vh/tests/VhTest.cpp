#include <gtest/gtest.h>

#include <string>

#include "vh.h"

namespace {

// The test suite of RFC 1321, appendix A.5.
TEST(Md5, TheReferenceSuite)
{
    const struct {
        const char* text;
        const char* digest;
    } suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : suite)
        EXPECT_STREQ(c.digest, MD5::Calc(c.text).GetString()) << '"' << c.text << '"';
}

TEST(Md5, TextsAsTheirBytes)
{
    // Shift-JIS bytes as they are; a NULL text is the empty one; a long text in one piece.
    EXPECT_STREQ("7fd13d9f11581d7c8e164ff1a10fe4d7", MD5::Calc("通信のパスワード").GetString());
    EXPECT_STREQ("d41d8cd98f00b204e9800998ecf8427e", MD5::Calc(nullptr).GetString());
    EXPECT_STREQ("398533d48111e9f664b1f64cb10c4b63", MD5::Calc(std::string(1000, 'x').c_str()).GetString());
}

TEST(Md5, AuxiliaryFunctionsBitByBit)
{
    // F selects y where x is set, else z; G selects x where z is set, else y; H is parity;
    // I is y xor (x or not z). Each word holds all eight combinations of its three bits.
    const unsigned long x = 0xF0, y = 0xCC, z = 0xAA;
    EXPECT_EQ(0xCAul, MD5::F(x, y, z) & 0xFF);
    EXPECT_EQ(0xE4ul, MD5::G(x, y, z) & 0xFF);
    EXPECT_EQ(0x96ul, MD5::H(x, y, z) & 0xFF);
    EXPECT_EQ(0x39ul, MD5::I(x, y, z) & 0xFF);
    MD5 a, b;
    EXPECT_EQ(&a, &(a = b));
}

}  // namespace
