// The application and line images, their bounded readers, the code-byte map, the route
// slots and the four conversions.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "PEAppPacket.h"
#include "PEConnPacket.h"
#include "EngineGlobals.h"
#include "PEInterPacket.h"
#include "PEPacket.h"
#include "PEWireBytes.h"
#include "PacketSamples.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// Layout of the application form, as the tests below index it: letter 41, sub byte, four size
// bytes (2C = 44), two code bytes, two bytes holding four kind nibbles, four 8-byte slots from
// offset 10, and a two-byte record count at 42. Nibbles 3 and 4 are the kinds P and D. Their
// two-byte numbers sit at the start of the 8-byte field, so P 5 is 0005 followed by six zero
// bytes.
const char kSynImage[] =
    "41 00 0000002C 0101 34 00"
    " 0005000000000000 0002000000000000 0000000000000000 0000000000000000 0000";

// Sets the global SuperNakMode for one scope and puts the old value back in the destructor, so a
// failed ASSERT that leaves a test early does not carry the mode into the next one. Error code
// bytes are read differently under each mode, so a test that depends on it should hold one of
// these.
struct SuperNak {
    explicit SuperNak(uint32_t on) : saved(SuperNakMode) { SuperNakMode = on; }
    ~SuperNak() { SuperNakMode = saved; }
    uint32_t saved;
};

// Replaces the global MachineID for one scope in the same way. InterToConn writes that identifier
// into the second machine field of a line image, so an exact byte comparison needs a known value
// here.
struct OwnMachine {
    explicit OwnMachine(uint32_t n) : saved(MachineID) { MachineID = MakeIDM(PENumber(n), 0); }
    ~OwnMachine() { MachineID = saved; }
    PEID saved;
};

// Sizes the buffer from WireSize and then checks that Serialise wrote exactly that many bytes, so
// a disagreement between the two shows up in each test that uses it. The packet has to be in the
// application or line form first, because an internal packet has wire size 0 and would give an
// empty image.
Bytes WireImage(const PEPacket& packet)
{
    Bytes image(packet.WireSize());
    EXPECT_EQ(packet.Serialise(image.data()), image.size());
    return image;
}

// Builds an internal packet under a freshly drawn kind-p number; the 1 after the identifier asks
// for creation rather than look-up. The records are copied by the packet, so a temporary list may
// be passed. An empty list goes in as count 0 with a null pointer.
PEPacket Inter(uint16_t code, const PEID& s0, const PEID& s1, const PEID& s2, const PEID& s3,
               const std::vector<PEPacketRecord>& records = {})
{
    PEPacket p;
    p.CreateInter(MakeIDp(MakeInvalidID(), 1), 1, code, s0, s1, s2, s3,
                  static_cast<uint16_t>(records.size()), records.empty() ? nullptr : records.data());
    return p;
}

// Runs the packet maker on raw bytes. A refused image shows as a handle whose GetBody is null,
// which is what the refusal tests look for.
PEPacket FromWire(const Bytes& image)
{
    PEPacket p;
    p.CreateFromWire(MakeIDp(MakeInvalidID(), 1), image.data(), static_cast<uint32_t>(image.size()));
    return p;
}

// An N that is invalid, as opposed to N0 below, which is a valid N with value 0. The difference
// matters in the internal form: a valid N 0 ends the route and blocks later pushes, while an
// invalid slot does not. Both are written to the application image as eight zero bytes.
PEID None() { return MakeIDN(MakeInvalidID(), 0); }
PEID N0() { return MakeIDN(PENumber(0u), 0); }

// A change to a good image: the bytes of hex written at offset at.
struct ImagePatch {
    const char* what;
    // Counted from the start of the image. The patch overwrites and does not insert, so at plus
    // the patch length must stay within the image.
    size_t at;
    const char* hex;
};

// Every image cut short of good, and good with each patch, is refused by the packet maker.
void ExpectCutsAndPatchesRefused(const Bytes& good, std::initializer_list<ImagePatch> patches)
{
    // Runs from the empty image up to one byte short of the full one. The packets are not
    // destroyed here, since a refused image leaves nothing registered.
    for (size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_FALSE(FromWire(Bytes(good.begin(), good.begin() + cut)).GetBody()) << cut;
    for (const ImagePatch& c : patches) {
        SCOPED_TRACE(c.what);
        // Each patch starts from a fresh copy, so one change cannot hide the effect of another.
        Bytes image = good;
        const Bytes patch = HexBytes(c.hex);
        std::copy(patch.begin(), patch.end(), image.begin() + c.at);
        EXPECT_FALSE(FromWire(image).GetBody());
    }
}

// Destroys every packet handed to Keep once the test ends, also when an ASSERT stops it halfway.
// Without this the packets would stay registered under their numbers and be met by later tests in
// the same process.
class PacketFormat : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (PEPacket& p : made)
            p.Destroy();
    }
    // The stored handle and the returned one refer to the same packet, so the test can go on
    // converting the returned one and TearDown still destroys the right object.
    PEPacket Keep(PEPacket p)
    {
        made.push_back(p);
        return p;
    }
    std::vector<PEPacket> made;
};

TEST_F(PacketFormat, SynApplicationImage)
{
    PEPacket p = Keep(Inter(0x0101, MakeIDP(PENumber(5u), 0), MakeIDD(PENumber(2u), 0), None(), None()));
    // The conversion changes the packet in place, and only after it do WireSize and Serialise have
    // something to give: 10 header bytes, 32 slot bytes and 2 count bytes make the 44 checked
    // next.
    ASSERT_EQ(p.InterToApp().Get(), 0);
    EXPECT_EQ(p.WireSize(), 44u);
    EXPECT_EQ(WireImage(p), HexBytes(kSynImage));

    PEPacket back = Keep(FromWire(HexBytes(kSynImage)));
    ASSERT_EQ(back.AppToInter().Get(), 0);
    EXPECT_EQ(back.GetAddr0(), MakeIDP(PENumber(5u), 0));
    EXPECT_EQ(back.GetAddr1(), MakeIDD(PENumber(2u), 0));
    // The two slots went out as invalid N and come back valid, so the application form does not
    // keep the difference between them.
    for (const PEID& slot : {back.GetAddr2(), back.GetAddr3()}) {
        EXPECT_EQ(slot.GetCode(), PECodeN);
        EXPECT_EQ(slot, N0());   // eight zero bytes read as a valid N 0
    }
    // Slot 2 now holds a valid N 0, which refuses a push at 3. Slot 0 holds P 5, so the push at 1
    // is taken and gives P 5, C 1, D 2, N 0; a push at 0 has no slot before it that could refuse
    // it.
    EXPECT_FALSE(back.PushRoute3(MakeIDC(PENumber(1u), 0)).GetBody());
    EXPECT_TRUE(back.PushRoute1(MakeIDC(PENumber(1u), 0)).GetBody());
    EXPECT_TRUE(back.PushRoute0(MakeIDC(PENumber(2u), 0)).GetBody());
}

TEST_F(PacketFormat, AddressKindsThroughTheApplicationImage)
{
    // One identifier put in slot 0, the kind nibble expected on the wire, and what the reader
    // makes of it. Several kinds share a nibble with another kind, so the kind read back can
    // differ from the one written. For H 70000 the expected number is 0, not the low 16 bits 4464:
    // a number that does not fit is not truncated.
    struct Case {
        const char* what;
        PEID written;
        unsigned char nibble;
        uint8_t codeRead;
        uint32_t valueRead;
        bool validRead;
    } cases[] = {
        {"M", MakeIDM(PENumber(0x01020304u), 0), 1, PECodeM, 0x01020304u, true},
        {"H", MakeIDH(PENumber(3u), 0), 2, PECodeH, 3, true},
        {"P", MakeIDP(PENumber(4u), 0), 3, PECodeP, 4, true},
        {"D", MakeIDD(PENumber(5u), 0), 4, PECodeD, 5, true},
        {"C", MakeIDC(PENumber(6u), 0), 5, PECodeC, 6, true},
        {"E", MakeIDE(PENumber(7u)), 6, PECodeE, 7, true},
        {"N", MakeIDN(PENumber(8u), 0), 0, PECodeN, 8, true},
        {"G reads as N", MakeIDG(PENumber(1u)), 7, PECodeN, 1, true},
        // a is 4 bytes wide: its value lands in the high bytes of an 8-byte N.
        {"a reads as N", MakeIDa(PENumber(0x10u), 0), 0, PECodeN, 0, true},
        {"p reads as M", MakeIDp(PENumber(0x10u), 0), 1, PECodeM, 0, true},
        {"m reads as H", MakeIDm(PENumber(0x10u), 0), 2, PECodeH, 0, true},
        {"r reads as H", MakeIDr(PENumber(0x10u), 0), 2, PECodeH, 0, true},
        {"untyped", PEID(), 15, PECodeN, 0, true},
        {"H too big for 2 bytes", MakeIDH(PENumber(70000u), 0), 2, PECodeH, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PEPacket p = Keep(Inter(0x0001, c.written, None(), None(), None()));
        ASSERT_EQ(p.InterToApp().Get(), 0);
        const Bytes image = WireImage(p);
        // Byte 8 follows the letter, sub byte, size and code (1 + 1 + 4 + 2). Its high half is the
        // kind of slot 0, its low half that of slot 1.
        EXPECT_EQ(image[8] >> 4, c.nibble);
        // Unused bytes of the field are zeros.
        const uint32_t w = c.written.GetWidth();
        // The field of slot 0 starts at offset 10. An identifier narrower than 8 bytes fills the
        // front of it, and the rest must not carry leftover memory.
        for (uint32_t i = w; i < 8; ++i)
            EXPECT_EQ(image[10 + i], 0) << i;
        PEPacket back = Keep(FromWire(image));
        ASSERT_TRUE(back.GetBody());
        const PEID read = back.GetAddr0();
        EXPECT_EQ(read.GetCode(), c.codeRead);
        EXPECT_EQ(read.IsValid(), c.validRead);
        // The number is compared where reader and writer agree on its place. N and M are read over
        // all 8 bytes, so for them valueRead counts only if the written identifier was 8 bytes
        // wide; for "a", with 4 bytes, it is not checked. The other kinds are read from their own
        // leading bytes and are compared each time.
        if (c.codeRead != PECodeN && c.codeRead != PECodeM) {
            EXPECT_EQ(read.GetValue().ToULong(), c.valueRead);
        } else if (c.written.GetWidth() == 8) {
            EXPECT_EQ(read.GetValue().ToULong(), c.valueRead);
        }
    }
}

TEST_F(PacketFormat, ApplicationImageRoundTripsByteForByte)
{
    // Nibbles 1-6, records of every shape, sub byte 3.
    const Bytes image = HexBytes(
        "41 03 0000005D 2101 12 34"
        " 0000000012345678 0001000000000000 0007000000000000 0009000000000000"
        " 0003"
        " 52504C30 00000006 01 00 434F4D31"
        " 45525230 00000004 00 00 001E"
        " 44415431 0000000F 07 C2 02 6F31 03 6F3232 7061794C 5454");
    // The size 5D is 93: 44 bytes up to and including the count, then records of 14, 12 and 23
    // bytes. A record is a four-byte tag, a four-byte length and the bytes that length counts, so
    // the first takes 8 + 6.
    PEPacket p = Keep(FromWire(image));
    ASSERT_TRUE(p.GetBody());
    EXPECT_EQ(p.GetSub(), 3);
    EXPECT_EQ(p.GetCode(), 0x2101);
    EXPECT_EQ(p.GetRecordCount(), 0);   // given for the internal form only
    ASSERT_EQ(p.AppToInter().Get(), 0);
    EXPECT_EQ(p.GetRecordCount(), 3);
    EXPECT_EQ(p.GetSub(), 3);
    EXPECT_EQ(p.GetAddr0(), MakeIDM(PENumber(0x12345678u), 0));
    EXPECT_EQ(p.GetAddr1(), MakeIDH(PENumber(1u), 0));
    EXPECT_EQ(p.GetAddr2(), MakeIDP(PENumber(7u), 0));
    EXPECT_EQ(p.GetAddr3(), MakeIDD(PENumber(9u), 0));
    ASSERT_EQ(p.InterToApp().Get(), 0);
    // The slots were rebuilt from typed identifiers and the size was computed again, so equality
    // covers sub byte, nibbles, padding and record contents together.
    EXPECT_EQ(WireImage(p), image);
}

TEST_F(PacketFormat, TruncatedOrInconsistentApplicationImagesAreRefused)
{
    // Size 39 is 57: the 44 fixed bytes and one record of 13. The count is at 42, the record tag
    // at 44 and the record length at 48. That length covers two bytes and the text, so "abc" gives
    // 5.
    const Bytes good = HexBytes(
        "41 00 00000039 0101 00 00"
        " 0000000000000000 0000000000000000 0000000000000000 0000000000000000 0001"
        " 52504C30 00000005 01 00 616263");
    EXPECT_TRUE(Keep(FromWire(good)).GetBody());
    // Length 6 is one byte more than is left, and 1 is too short for the two bytes that precede
    // the text. FFFFFFF0 guards the bounds check itself: added to the record data offset 52 in 32
    // bits it wraps round to 36, which would look like an end inside the image.
    ExpectCutsAndPatchesRefused(good, {
        {"count beyond the records", 42, "0002"},
        {"count 65535", 42, "FFFF"},
        {"record length past the image", 48, "00000006"},
        {"record length below two", 48, "00000001"},
        {"record length huge", 48, "FFFFFFF0"},
    });
    // A mapping is larger than the image in it: bytes after the records are not read, and
    // the size field is not trusted either way.
    Bytes longer = good;
    longer.resize(4096, 0xCC);
    // Byte 5 is the low byte of the size field, which now reads 1, less than the header alone. The
    // packet is still accepted, because the end is found from the record count and record lengths.
    longer[5] = 0x01;
    PEPacket p = Keep(FromWire(longer));
    ASSERT_TRUE(p.GetBody());
    ASSERT_EQ(p.AppToInter().Get(), 0);
    EXPECT_EQ(p.GetRecordCount(), 1);
    EXPECT_EQ(p.GetRecords()[0].GetText(), CString("abc"));
}

// The map loses information: 0801 and 2801 share byte 40, and 1801, 1802, 3801 and 5801 share 80.
// Codes with no byte of their own, 0000 among them, give FF, so FF cannot be turned back into the
// code it came from.
TEST(ConnCodes, CodeToByte)
{
    const struct {
        uint16_t code;
        unsigned char byte;
    } cases[] = {
        {0x0101, 0x00}, {0x0301, 0x01}, {0x0001, 0x02}, {0x0401, 0x03}, {0x0801, 0x40},
        {0x2801, 0x40}, {0x0C01, 0xC0}, {0x1801, 0x80}, {0x1802, 0x80}, {0x3801, 0x80},
        {0x5801, 0x80}, {0x2101, 0xFF}, {0x2106, 0xFF}, {0x211C, 0xFF}, {0x0000, 0xFF},
        {0x1234, 0xFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodeToConnByte(c.code), c.byte) << std::hex << c.code;
}

// The top two bits pick the family and the low two bits the member. 3C reads like 00, and BC like
// 80, since they differ only in the bits between. Only the 80 family depends on the mode, giving
// 1801 or 1802. Combinations without a code, such as 42 or 83, give 0.
TEST(ConnCodes, ByteToCodeWithAndWithoutSuperNak)
{
    const struct {
        unsigned char byte;
        uint16_t plain;
        uint16_t superNak;
    } cases[] = {
        {0x00, 0x0101, 0x0101}, {0x01, 0x0301, 0x0301}, {0x02, 0x0001, 0x0001},
        {0x03, 0x0401, 0x0401}, {0x3C, 0x0101, 0x0101}, {0x40, 0x0801, 0x0801},
        {0x41, 0x0801, 0x0801}, {0x42, 0, 0},           {0x43, 0, 0},
        {0x80, 0x1801, 0x1802}, {0x81, 0x1801, 0x1802}, {0x83, 0, 0},
        {0xBC, 0x1801, 0x1802}, {0xC0, 0x0C01, 0x0C01}, {0xC1, 0x0C01, 0x0C01},
        {0xC2, 0, 0},           {0xFF, 0, 0},
    };
    for (const auto& c : cases) {
        PEConnPacket body;
        // ConnByteToCode looks at the letter as well as the code byte, so a body filled by hand
        // needs it. The body after the loop leaves it out and gets 0 even for byte 40, which is
        // otherwise valid.
        body.letter = 'X';
        body.codeByte = c.byte;
        {
            // The same body is read under both modes: the mode is looked up at the call and not
            // stored in the body.
            SuperNak off(0);
            EXPECT_EQ(ConnByteToCode(body), c.plain) << std::hex << int(c.byte);
        }
        {
            SuperNak on(1);
            EXPECT_EQ(ConnByteToCode(body), c.superNak) << std::hex << int(c.byte);
        }
    }
    PEConnPacket notLine;
    notLine.codeByte = 0x40;
    EXPECT_EQ(ConnByteToCode(notLine), 0);
}

TEST_F(PacketFormat, LineImageOfARequestAndItsReading)
{
    OwnMachine own(0x0A0B);
    // On the way out slot 0 is the command (C), slot 1 the first machine (M), and slots 2 and 3
    // the two servers (D). The line image holds them as machine 4D (77), own machine 0A0B, servers
    // 3 and 4, command 9, then the record count.
    PEPacket p = Keep(Inter(0x0301, MakeIDC(PENumber(9u), 0), MakeIDM(PENumber(77u), 0),
                            MakeIDD(PENumber(3u), 0), MakeIDD(PENumber(4u), 0),
                            {PEPacketRecord(CString("abc"), "RPL0")}));
    ASSERT_EQ(p.InterToConn().Get(), 0);
    const Bytes image = WireImage(p);
    // The length counts what follows the length field itself: 24 fixed bytes and a 13-byte record
    // give 37, or 25 in hex, and the whole image is 6 bytes longer.
    EXPECT_EQ(image, HexBytes("58 01 00000025 000000000000004D 0000000000000A0B 0003 0004 0009 0001"
                              " 52504C30 00000005 01 00 616263"));
    // The code can still be read from the code byte in the line form, but the slots cannot:
    // GetAddr0 answers with an invalid untyped identifier until the packet is internal again.
    EXPECT_EQ(p.GetCode(), 0x0301);
    EXPECT_EQ(p.GetSub(), 0);
    EXPECT_FALSE(p.GetAddr0().IsValid());
    EXPECT_EQ(p.GetAddr0().GetCode(), PECodeUntyped);

    PEPacket back = Keep(FromWire(image));
    ASSERT_EQ(back.ConnToInter().Get(), 0);
    EXPECT_EQ(back.GetCode(), 0x0301);
    EXPECT_EQ(back.GetAddr0(), MakeIDC(PENumber(9u), 0));
    // The way back is not the mirror of the way out. The servers left from slots 2 and 3 and
    // arrive in slots 1 and 2, neither machine is put in a slot, and slot 3 becomes an invalid N.
    EXPECT_EQ(back.GetAddr1(), MakeIDD(PENumber(3u), 0));
    EXPECT_EQ(back.GetAddr2(), MakeIDD(PENumber(4u), 0));
    EXPECT_FALSE(back.GetAddr3().IsValid());
    EXPECT_EQ(back.GetAddr3().GetCode(), PECodeN);
    ASSERT_EQ(back.GetRecordCount(), 1);
    EXPECT_EQ(back.GetRecords()[0].GetText(), CString("abc"));
}

// A slot whose kind does not match its line field is written as zeros, and the conversion still
// succeeds. In the second case C 2 fits the command field, while D in the machine slot and M and H
// in the server slots leave their fields 0. Length 18 is 24, a frame with a zero count and no
// records.
TEST_F(PacketFormat, InterToConnKeepsOnlyTheKindsOfEachField)
{
    OwnMachine own(1);
    struct Case {
        const char* what;
        PEID s0, s1, s2, s3;
        const char* header;
    } cases[] = {
        {"slot 0 of kind P", MakeIDP(PENumber(5u), 0), None(), None(), None(),
         "58 40 00000018 0000000000000000 0000000000000001 0000 0000 0000 0000"},
        {"D in slot 1 and M in slot 2 are dropped", MakeIDC(PENumber(2u), 0),
         MakeIDD(PENumber(5u), 0), MakeIDM(PENumber(6u), 0), MakeIDH(PENumber(7u), 0),
         "58 40 00000018 0000000000000000 0000000000000001 0000 0000 0002 0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PEPacket p = Keep(Inter(0x0801, c.s0, c.s1, c.s2, c.s3));
        ASSERT_EQ(p.InterToConn().Get(), 0);
        EXPECT_EQ(WireImage(p), HexBytes(c.header));
    }
    // Code 2106 has no line byte, so the frame goes out with FF and the receiver reads code 0. The
    // conversion itself does not report this.
    PEPacket cmd = Keep(Inter(0x2106, MakeIDH(PENumber(0u), 0), None(), None(), None()));
    ASSERT_EQ(cmd.InterToConn().Get(), 0);
    const Bytes image = WireImage(cmd);
    EXPECT_EQ(image[1], 0xFF);
    EXPECT_EQ(Keep(FromWire(image)).GetCode(), 0);
}

// With the mode off, an E in slot 2 travels as an extra "ERR0" record put before the packet's own,
// and the reader takes that record off again and places the number in slot 1. With the mode on the
// E is not sent at all, and the records pass unchanged.
TEST_F(PacketFormat, ErrorNumberTravelsAsErr0OutsideSuperNak)
{
    OwnMachine own(1);
    for (uint32_t superNak : {0u, 1u}) {
        SCOPED_TRACE(superNak);
        SuperNak mode(superNak);
        PEPacket p = Keep(Inter(0x1801, MakeIDC(PENumber(4u), 0), N0(), MakeIDE(PENumber(31u)), N0(),
                                {PEPacketRecord(CString("x"), "RPL0")}));
        ASSERT_EQ(p.InterToConn().Get(), 0);
        const Bytes image = WireImage(p);
        EXPECT_EQ(image[0], 0x58);
        EXPECT_EQ(image[1], 0x80);
        PEPacket back = Keep(FromWire(image));
        if (!superNak) {
            // The record count is at 28 and the first record starts at 30. The "ERR0" record takes
            // 12 bytes, hence the end at 42: tag, length 4, two zero bytes and the number, 31 =
            // 1F. One record was given, so the count is 2.
            EXPECT_EQ(PEWire::GetU16(&image[28]), 2);
            EXPECT_EQ(Bytes(image.begin() + 30, image.begin() + 42),
                      HexBytes("45525230 00000004 00 00 001F"));
            ASSERT_EQ(back.ConnToInter().Get(), 0);
            EXPECT_EQ(back.GetCode(), 0x1801);
            EXPECT_EQ(back.GetAddr1(), MakeIDE(PENumber(31u)));
            ASSERT_EQ(back.GetRecordCount(), 1);
            EXPECT_EQ(back.GetRecords()[0].GetText(), CString("x"));
        } else {
            EXPECT_EQ(PEWire::GetU16(&image[28]), 1);
            ASSERT_EQ(back.ConnToInter().Get(), 0);
            EXPECT_EQ(back.GetCode(), 0x1802);
            EXPECT_EQ(back.GetRecordCount(), 1);   // records stay as they are
            // Without an error number to place, slot 1 gets the first server as for other codes.
            EXPECT_EQ(back.GetAddr1().GetCode(), PECodeD);
        }
    }
    // A first record that is not "ERR0" still leaves, and slot 1 holds an invalid E.
    const Bytes rpl = HexBytes("58 80 00000023 0000000000000000 0000000000000000 0000 0000 0001 0001"
                               " 52504C30 00000003 01 00 41");
    // The loop's mode objects are gone, so this part runs under the mode that was set before the
    // test and needs it to be off: under 1802 the record would stay and slot 1 would be a D.
    PEPacket p = Keep(FromWire(rpl));
    ASSERT_EQ(p.ConnToInter().Get(), 0);
    EXPECT_EQ(p.GetAddr1().GetCode(), PECodeE);
    EXPECT_FALSE(p.GetAddr1().IsValid());
    EXPECT_EQ(p.GetRecordCount(), 0);
}

TEST_F(PacketFormat, LineImageLengthRules)
{
    // Length 22: no record count and no records, whatever follows.
    const Bytes shortFrame = HexBytes("58 00 00000016 0000000000000001 0000000000000002 0001 0002 0003"
                                      " 0005 52504C30");
    // Length 22 covers two machines, two servers and the command (8 + 8 + 2 + 2 + 2) and ends
    // right before the count. The 0005 and the start of a record that follow lie outside the
    // frame, so they are neither counted nor a reason to refuse it.
    PEPacket p = Keep(FromWire(shortFrame));
    ASSERT_TRUE(p.GetBody());
    ASSERT_EQ(p.ConnToInter().Get(), 0);
    EXPECT_EQ(p.GetRecordCount(), 0);
    EXPECT_EQ(p.GetAddr0(), MakeIDC(PENumber(3u), 0));

    // The length 23 is 35: 24 fixed bytes and an 11-byte record, 41 bytes in all.
    const Bytes good = HexBytes("58 40 00000023 0000000000000000 0000000000000000 0000 0000 0001 0001"
                                " 52504C30 00000003 01 00 41");
    ASSERT_TRUE(Keep(FromWire(good)).GetBody());
    // The lengths step over each border: 24 needs 42 bytes where 41 were received, 22 takes the
    // last byte of the record, 17 (23) leaves half of the count, and 15 (21) is one short of the
    // fixed fields. FFFFFFFA plus 6 is 0 in 32 bits, so a check that adds before comparing would
    // let it pass.
    ExpectCutsAndPatchesRefused(good, {
        {"length beyond what was received", 2, "00000024"},
        {"length cuts the record", 2, "00000022"},
        {"length cuts the count", 2, "00000017"},
        {"length below the fixed fields", 2, "00000015"},
        {"length huge", 2, "FFFFFFFA"},
        {"count beyond the records", 28, "0002"},
    });
    // Bytes received after length + 6 are not part of the frame.
    Bytes longer = good;
    longer.insert(longer.end(), {0x01, 0x02, 0x03});
    PEPacket q = Keep(FromWire(longer));
    ASSERT_TRUE(q.GetBody());
    // The written image has 41 bytes again, which shows that the three extra bytes were not kept.
    EXPECT_EQ(WireImage(q), good);
}

// A push at n is refused with result 1 when a slot before n holds a valid N 0, which marks the end
// of the route; otherwise the slots from n on move down and the last is lost. An invalid slot does
// not refuse. A pop closes the gap and leaves an empty slot in slot 3.
TEST(RouteSlots, PushAndPopRules)
{
    const PEID v = MakeIDC(PENumber(9u), 0);
    const PEID a = MakeIDH(PENumber(1u), 0), b = MakeIDD(PENumber(2u), 0),
               c = MakeIDP(PENumber(3u), 0), d = MakeIDE(PENumber(4u));
    const PEID e = PEInterPacket::EmptySlot(), z = MakeIDN(PENumber(0u), 0);
    struct Case {
        const char* what;
        PEID before[4];
        // Operation and slot in one number: 12 is a pop at 12 - 10 = 2.
        int op;   // 0-3 push at n, 10-13 pop at n
        int result;
        PEID after[4];
    } cases[] = {
        {"push 0 shifts all, loses slot 3", {a, b, c, d}, 0, 0, {v, a, b, c}},
        {"push 0 before an N 0", {z, z, z, z}, 0, 0, {v, z, z, z}},
        {"push 1", {a, b, c, d}, 1, 0, {a, v, b, c}},
        {"push 1 after an empty slot 0", {e, b, c, d}, 1, 0, {e, v, b, c}},
        {"push 1 refused after N 0", {z, b, c, d}, 1, 1, {z, b, c, d}},
        {"push 2", {a, b, c, d}, 2, 0, {a, b, v, c}},
        {"push 2 refused by slot 1", {a, z, c, d}, 2, 1, {a, z, c, d}},
        {"push 2 refused by slot 0", {z, b, c, d}, 2, 1, {z, b, c, d}},
        {"push 3", {a, b, c, d}, 3, 0, {a, b, c, v}},
        {"push 3 refused by slot 2", {a, b, z, d}, 3, 1, {a, b, z, d}},
        {"push 3 refused on an error packet", {d, z, z, z}, 3, 1, {d, z, z, z}},
        {"pop 0", {a, b, c, d}, 10, 0, {b, c, d, e}},
        {"pop 1", {a, b, c, d}, 11, 0, {a, c, d, e}},
        {"pop 2", {a, b, c, d}, 12, 0, {a, b, d, e}},
        {"pop 3", {a, b, c, d}, 13, 0, {a, b, c, e}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The body is built directly, without a packet or a registry entry, so there is nothing to
        // destroy.
        PEInterPacket body(0x0101, k.before[0], k.before[1], k.before[2], k.before[3], 0, nullptr);
        const PEResult r = k.op < 10 ? body.Push(k.op, v) : body.Pop(k.op - 10);
        EXPECT_EQ(r.Get(), k.result);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(body.slot[i].GetCode(), k.after[i].GetCode()) << i;
            EXPECT_EQ(body.slot[i].IsValid(), k.after[i].IsValid()) << i;
            // For an invalid slot, kind and validity are the whole expectation; the identifiers
            // are compared only where there is a value.
            if (k.after[i].IsValid()) {
                EXPECT_EQ(body.slot[i], k.after[i]) << i;
            }
        }
    }
}

}  // namespace

namespace {

// Every sample (also the fuzz seeds) reads and writes back byte for byte; an application
// image comes back unchanged through the internal form. A line frame keeps its command and
// records; its second server moves up to the first place (slots 1 and 2 hold the two servers
// on the way in, slots 2 and 3 on the way out), the first machine field does not survive and
// the second is our own.
TEST(PacketSamplesRoundTrip, EveryFormatThroughTheInternalForm)
{
    // Needed for the check of the second machine field below. The mode is fixed to 0 as well,
    // since the expected loss of one record applies to code 1801 and not to 1802.
    OwnMachine own(1);
    SuperNak off(0);
    for (const PacketSample& sample : BuildPacketSamples()) {
        SCOPED_TRACE(sample.name);
        // Only the two letters the packet maker reads, A and X, take part; samples of other
        // formats are passed over.
        if (sample.image[0] != 'A' && sample.image[0] != 'X')
            continue;
        PEPacket p = FromWire(sample.image);
        ASSERT_TRUE(p.GetBody());
        // Checked before any conversion, so a fault in plain reading and writing is not mistaken
        // for one in the conversions.
        EXPECT_EQ(WireImage(p), sample.image);
        PEConnPacket line;
        const bool isLine = sample.image[0] == 'X';
        if (isLine) {
            // A second, independent reading of the sample. The packet p is changed by the
            // conversions, so the expected fields have to come from here.
            ASSERT_TRUE(line.Parse(sample.image.data(), static_cast<uint32_t>(sample.image.size())));
            ASSERT_EQ(p.ConnToInter().Get(), 0);
            ASSERT_EQ(p.InterToConn().Get(), 0);
        } else {
            ASSERT_EQ(p.AppToInter().Get(), 0);
            ASSERT_EQ(p.InterToApp().Get(), 0);
        }
        const Bytes again = WireImage(p);
        if (!isLine) {
            EXPECT_EQ(again, sample.image);
        } else {
            PEConnPacket back;
            ASSERT_TRUE(back.Parse(again.data(), static_cast<uint32_t>(again.size())));
            EXPECT_EQ(back.codeByte, line.codeByte);
            EXPECT_EQ(back.command, line.command);
            EXPECT_EQ(back.secondMachine, MachineID);
            // The way in puts a server or an error number in slot 1, and the way out takes a
            // machine only from an M there, so zeros are sent.
            EXPECT_FALSE(back.firstMachine.GetValue().ToULong());
            // A received error number moves to slot 1 with its record, and is not sent again.
            const bool err0First = ConnByteToCode(line) == 0x1801 && !line.records.empty();
            EXPECT_EQ(back.firstServer, line.secondServer);
            // The second server is taken from slot 3, which the way in leaves as an invalid N, so
            // it is written as 0.
            EXPECT_EQ(back.secondServer, MakeIDD(PENumber(0u), 0));
            const size_t skip = err0First ? 1 : 0;
            // Adding skip to the left side, instead of subtracting it on the right, keeps the
            // unsigned sizes from going below zero.
            ASSERT_EQ(back.records.size() + skip, line.records.size());
            for (size_t i = 0; i < back.records.size(); ++i)
                EXPECT_EQ(back.records[i], line.records[i + skip]) << i;
        }
        p.Destroy();
    }
}

}  // namespace
