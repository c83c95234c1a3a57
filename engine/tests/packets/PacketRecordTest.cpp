// Packet records: byte layout, the "ERR0" and text records, and bounded reading.
#include <gtest/gtest.h>

#include <vector>

#include "PEPacketRecord.h"
#include "HexBytes.h"

namespace {

// Writes a record into a buffer of just WireSize bytes and hands the bytes back, so each use also
// checks that Serialise returns the size WireSize announced.
std::vector<unsigned char> Write(const PEPacketRecord& record)
{
    // The 0xEE fill makes a byte that Serialise skips stand out in the comparison; a zero fill
    // would hide it among the many zero bytes of a record.
    std::vector<unsigned char> out(record.WireSize(), 0xEE);
    EXPECT_EQ(record.Serialise(out.data()), out.size());
    return out;
}

// Pins the layout: four tag bytes, a big-endian 32-bit length, kind, flags, then the payload. The
// length counts from the kind byte on, so "abc" gives 2 + 3 = 5 and the whole record takes 8 + 5 =
// 13 bytes. An ERR0 number takes two bytes, so 0x10012 goes out as 00 12.
TEST(PacketRecord, EngineRecordsHaveTheirWireBytes)
{
    struct Case {
        const char* what;
        PEPacketRecord record;
        const char* hex;
    } cases[] = {
        {"text abc", PEPacketRecord(CString("abc"), "RPL0"), "52504C30 00000005 01 00 616263"},
        {"ERR0 30", MakeErr0Record(MakeIDE(PENumber(30u))), "45525230 00000004 00 00 001E"},
        {"ERR0 300", MakeErr0Record(MakeIDE(PENumber(300u))), "45525230 00000004 00 00 012C"},
        {"ERR0 low 16 bits", MakeErr0Record(MakeIDE(PENumber(0x10012u))),
         "45525230 00000004 00 00 0012"},
        {"empty text", PEPacketRecord(CString(""), "RPL0"), "52504C30 00000002 01 00"},
        {"default record", PEPacketRecord(), "00000000 00000002 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Write(c.record), HexBytes(c.hex));
        EXPECT_EQ(c.record.GetFlags(), 0);
    }
}

// The number is read from the first two payload bytes, high byte first, and a missing byte counts
// as zero: a lone 05 gives 0x0500, an empty payload 0. FF FF must come back as 65535, not as a
// negative value. A wrong kind or tag still yields an identifier of code PECodeE, but an invalid
// one.
TEST(PacketRecord, Err0ReadsBackAsUnsignedNumber)
{
    struct Case {
        const char* hex;
        bool valid;
        uint32_t number;
    } cases[] = {
        {"45525230 00000004 00 00 001E", true, 30},
        {"45525230 00000004 00 00 012C", true, 300},
        {"45525230 00000004 00 00 00C8", true, 200},
        {"45525230 00000004 00 00 FFFF", true, 65535},
        {"45525230 00000003 00 00 05", true, 0x0500},      // one payload byte
        {"45525230 00000002 00 00", true, 0},              // no payload
        {"45525230 00000004 01 00 001E", false, 0},        // kind 1
        {"52504C30 00000004 00 00 001E", false, 0},        // "RPL0"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        const std::vector<unsigned char> bytes = HexBytes(c.hex);
        PEPacketRecord record;
        // Parse returns the number of bytes it used. The test stops here on a mismatch, because
        // the later checks would then read a record that was never filled.
        ASSERT_EQ(record.Parse(bytes.data(), static_cast<uint32_t>(bytes.size())), bytes.size());
        const PEID id = ParseErr0Record(record);
        EXPECT_EQ(id.GetCode(), PECodeE);
        EXPECT_EQ(id.IsValid(), c.valid);
        // For an invalid identifier the number column is only a filler, so it is not compared.
        if (c.valid) {
            EXPECT_EQ(id.GetValue().ToULong(), c.number);
        }
    }
}

// The length 6 is kind, flags and the four letters, which makes 14 bytes in all. The ERR0 record
// has two payload bytes but kind 0, so its text is empty.
TEST(PacketRecord, TextOnlyForKindOne)
{
    const std::vector<unsigned char> com1 = HexBytes("52504C30 00000006 01 00 434F4D31");
    PEPacketRecord record;
    ASSERT_EQ(record.Parse(com1.data(), static_cast<uint32_t>(com1.size())), 14u);
    EXPECT_EQ(record.GetText(), CString("COM1"));
    EXPECT_EQ(MakeErr0Record(MakeIDE(PENumber(30u))).GetText(), CString(""));
    // A text with a NUL byte keeps its whole length.
    const PEPacketRecord nul(CString("a\0b", 3), "RPL0");
    // The length 3 was given to CString explicitly; stopping at the NUL would leave 1.
    EXPECT_EQ(nul.GetText().GetLength(), 3);
}

// Flag bit 7 announces a first optional string, bit 6 a second, each behind its own length byte,
// and the two low bits give the trailer size. The payload is what remains: for the first case 13 -
// 2 - 3 - 4 - 0 = 4. Flags 3C set only bits 2 to 5, which change no size but must be written back
// as they came.
TEST(PacketRecord, OptionalStringsAndTrailerSurviveReadAndWrite)
{
    struct Case {
        const char* what;
        const char* hex;
        uint32_t payload;
    } cases[] = {
        {"flags C0, opt1 2, opt2 3, payload 4",
         "54414730 0000000D 01 C0 02 6162 03 636465 70617934", 4},
        {"bit 7 with len1 0", "54414730 00000005 01 80 00 7879", 2},
        {"bit 6 only", "54414730 00000006 00 40 01 6F 7879", 2},
        {"trailer of 2 bytes", "54414730 00000006 01 02 7879 5A5A", 2},
        {"trailer of 3, no payload", "54414730 00000005 01 03 5A5A5A", 0},
        {"carried kind and flag bits", "54414730 00000003 09 3C 41", 1},
        {"tag with a NUL byte", "54000030 00000002 01 00", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = HexBytes(c.hex);
        // Taken before the next record is appended, so it stays the size of the first record
        // alone.
        const size_t own = bytes.size();
        // The next record follows at once and must be found where its bytes are.
        const std::vector<unsigned char> next = HexBytes("52504C30 00000003 01 00 21");
        bytes.insert(bytes.end(), next.begin(), next.end());
        PEPacketRecord record;
        // Parse is given both records and has to stop at the end of the first by its length field,
        // not at the end of the buffer.
        const uint32_t used = record.Parse(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_EQ(used, own);
        EXPECT_EQ(record.WireSize(), own);
        EXPECT_EQ(record.PayloadLength(), c.payload);
        // The static form works on raw bytes without a record object and has to agree with the
        // parsed one.
        EXPECT_EQ(PEPacketRecord::PayloadLength(bytes.data(), static_cast<uint32_t>(own)),
                  c.payload);
        EXPECT_EQ(Write(record), std::vector<unsigned char>(bytes.begin(), bytes.begin() + own));
        PEPacketRecord second;
        // Starts at the offset Parse returned; a count off by one would make the second record
        // start in the wrong place.
        ASSERT_EQ(second.Parse(bytes.data() + used, static_cast<uint32_t>(bytes.size() - used)),
                  next.size());
        EXPECT_EQ(second.GetText(), CString("!"));
        // Copies carry every field.
        PEPacketRecord copy = record;
        EXPECT_EQ(copy, record);
        EXPECT_EQ(Write(copy), Write(record));
    }
}

// The round trip above would also pass if the two strings were swapped on both reading and
// writing, so the fields are checked here by value. The total is 8 + 13 = 21 bytes.
TEST(PacketRecord, FlagsC0RecordHasTheDocumentedFields)
{
    const std::vector<unsigned char> bytes =
        HexBytes("54414730 0000000D 01 C0 02 6162 03 636465 70617934");
    PEPacketRecord record;
    ASSERT_EQ(record.Parse(bytes.data(), static_cast<uint32_t>(bytes.size())), 21u);
    EXPECT_EQ(record.GetTag(), CString("TAG0"));
    EXPECT_EQ(record.GetOpt1(), CString("ab"));
    EXPECT_EQ(record.GetOpt2(), CString("cde"));
    EXPECT_EQ(record.GetPayload().ToString(), CString("pay4"));
}

// Each inner length must fit in the record's own length, even when the buffer holds more bytes.
// With flags 82 and length 4, the first string takes the two bytes after the flags and nothing is
// left for the trailer of 2. In the huge case, 8 + FFFFFFFF wraps to 7 in 32 bits and would look
// smaller than the 11 bytes given.
TEST(PacketRecord, RecordsThatDoNotFitAreRefused)
{
    struct Case {
        const char* what;
        const char* hex;
    } cases[] = {
        {"shorter than the fixed fields", "52504C30 00000002 01"},
        {"length past the bytes given", "52504C30 00000006 01 00 4142"},
        {"length below kind and flags", "52504C30 00000001 01 00"},
        {"length zero", "52504C30 00000000 0100"},
        {"huge length", "52504C30 FFFFFFFF 01 00 41"},
        {"len1 byte outside the record", "52504C30 00000002 01 80 05"},
        {"opt1 past the record", "52504C30 00000004 01 80 05 41 4242"},
        {"opt2 past the record", "52504C30 00000005 01 C0 00 02 41 4242"},
        {"trailer longer than what is left", "52504C30 00000003 01 03 41 4242"},
        {"opt strings leave no room for the trailer", "52504C30 00000004 01 82 01 41"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<unsigned char> bytes = HexBytes(c.hex);
        const uint32_t size = static_cast<uint32_t>(bytes.size());
        // Starts with a known text, so a Parse that stored some fields before refusing would show.
        PEPacketRecord record(CString("keep"), "RPL0");
        EXPECT_EQ(record.Parse(bytes.data(), size), 0u);
        EXPECT_EQ(record.GetText(), CString("keep"));   // left as it was
        // Zero is also the answer for a good record without payload, so this call alone cannot
        // tell a refusal from an empty payload.
        EXPECT_EQ(PEPacketRecord::PayloadLength(bytes.data(), size), 0u);
    }
    // Every cut of a good record is refused.
    const std::vector<unsigned char> good = HexBytes("54414730 0000000D 01 C0 02 6162 03 636465 70617934");
    // The length field still says 13 in each cut, so even 20 of the 21 bytes must be refused. Cuts
    // below 8 end before the length field is complete.
    for (uint32_t cut = 0; cut < good.size(); ++cut) {
        PEPacketRecord record;
        EXPECT_EQ(record.Parse(good.data(), cut), 0u) << cut;
    }
    PEPacketRecord record;
    // The size claims 100 bytes, so only a check of the pointer itself can refuse this.
    EXPECT_EQ(record.Parse(nullptr, 100), 0u);
}

}  // namespace
