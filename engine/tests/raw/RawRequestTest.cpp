// The raw mode's request and result memories, read within the bytes that are mapped.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PERawRequest.h"

namespace {

std::vector<unsigned char> Bytes(const std::string& s) { return std::vector<unsigned char>(s.begin(), s.end()); }

// The length comes from GetLength, not from a search for a zero, so a zero byte left inside a
// field shows up as a difference.
std::string Text(const CString& s) { return std::string(s.GetString(), s.GetLength()); }

// Puts the fields in the order in which their texts stand in the request, so one vector comparison
// covers values and positions together.
std::vector<std::string> Fields(const PERawOpenFields& f)
{
    return {Text(f.name), Text(f.time), Text(f.medium), Text(f.device), Text(f.address), Text(f.param)};
}

// The six values all differ, so a reader that swaps two fields cannot pass.
const std::vector<std::string> kSix = {"n", "t", "RAW", "COM1", "9600", "p=1"};

}  // namespace

// Only what stands inside a pair of quotes counts; commas, spaces, line ends and parentheses
// outside them are skipped. Two quotes in a row close one field and open the next, so the row of
// twelve quotes gives six empty fields and not an escaped quote.
TEST(RawRequest, OpenTextsGiveTheSixQuotedFields)
{
    struct Case {
        const char* what;
        // A std::string carries its own length, which the row with the zero needs: 28 characters
        // of fields, the zero and the three of "x" make the 32 given to its constructor.
        std::string text;
        std::vector<std::string> fields;
    } cases[] = {
        {"adjacent", "\"n\"\"t\"\"RAW\"\"COM1\"\"9600\"\"p=1\"", kSix},
        {"commas in parentheses", "(\"n\",\"t\",\"RAW\",\"COM1\",\"9600\",\"p=1\")", kSix},
        {"line ends around the quotes", "\"n\"\r\n\"t\"\n\"RAW\" \"COM1\",\"9600\"\r\n\"p=1\"\r\n", kSix},
        {"text after the zero is not read", std::string("\"n\"\"t\"\"RAW\"\"COM1\"\"9600\"\"p=1\"\0\"x\"", 32), kSix},
        {"empty fields", "\"\"\"\"\"\"\"\"\"\"\"\"", {"", "", "", "", "", ""}},
        {"fields missing at the end are empty", "\"n\",\"t\",\"RAW\"", {"n", "t", "RAW", "", "", ""}},
        {"unclosed last field ends with the memory", "\"n\"\"t\"\"RAW\"\"COM1\"\"9600\"\"p=1", kSix},
        {"double-byte text kept byte for byte", "\"\x93\xfa\x96\x7b\"\"t\"\"RAW\"\"d\"\"a\"\"p\"",
         {"\x93\xfa\x96\x7b", "t", "RAW", "d", "a", "p"}},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> image = Bytes(c.text);
        // Declared inside the loop, so that a field missing from this row cannot show the value of
        // the row before.
        PERawOpenFields f;
        EXPECT_EQ(PERawRequest::ReadOpen(image.data(), static_cast<uint32_t>(image.size()), f), PERawRequest::Ok)
            << c.what;
        EXPECT_EQ(Fields(f), c.fields) << c.what;
    }
}

TEST(RawRequest, OpenTextWithoutZeroEndsAtTheMemory)
{
    // A memory filled up to its last byte: nothing beyond it is looked at (the sanitizer
    // build would see a read past the heap block).
    const std::string text = "\"n\"\"t\"\"RAW\"\"COM1\"\"9600\"\"p=1\"";
    // The std::string has a zero after its last character, where a scan running too far would stop
    // unnoticed. The copy of exactly text.size() bytes leaves that zero out.
    unsigned char* exact = new unsigned char[text.size()];
    std::memcpy(exact, text.data(), text.size());
    PERawOpenFields f;
    EXPECT_EQ(PERawRequest::ReadOpen(exact, static_cast<uint32_t>(text.size()), f), PERawRequest::Ok);
    EXPECT_EQ(Fields(f), kSix);
    delete[] exact;
    // No memory at all is told apart from a text without fields: it is Missing, not Ok with six
    // empty fields.
    EXPECT_EQ(PERawRequest::ReadOpen(nullptr, 0, f), PERawRequest::Missing);
}

TEST(RawRequest, BuiltOpenTextReadsBack)
{
    // The fields not set here stay empty and must keep their place in the text. If the empty time
    // were left out, "TCP" would read back as the time instead of the medium.
    PERawOpenFields f;
    f.name = "name";
    f.medium = "TCP";
    f.address = "127.0.0.1:5000";
    PERawOpenFields back;
    const CString text = PERawRequest::BuildOpen(f);
    ASSERT_EQ(PERawRequest::ReadOpen(text.GetString(), static_cast<uint32_t>(text.GetLength()), back),
              PERawRequest::Ok);
    EXPECT_EQ(Fields(back), Fields(f));
}

// The same bytes go through three readers with different layouts: send is a length and its bytes,
// setstat a code, a length and its bytes, getstat a code alone. Numbers take four bytes, highest
// first. So 0, 0, 0, 2, 'a', 'b' is a whole send, a setstat cut off before its length, and a
// getstat of code 2 with two spare bytes.
TEST(RawRequest, CountedRequestsAreReadWithinTheMemory)
{
    using S = PERawRequest::Status;
    struct Case {
        const char* what;
        std::vector<unsigned char> image;
        // Overlong means that the length exceeds the bytes behind it; spare bytes are accepted.
        // For 0xFFFFFFFE in nine bytes, length + 4 would wrap to 2 in 32 bits and seem to fit, so
        // the length has to be held against size - 4.
        S send;                 // read as a send request
        // Anything under eight bytes is Truncated. The row near 4 GiB is Ok here, because its
        // large number is the code and its length is 1.
        S setstat;              // read as a setstat request
        S getstat;              // read as a getstat request
    } cases[] = {
        {"empty memory", {}, PERawRequest::Missing, PERawRequest::Missing, PERawRequest::Missing},
        {"three bytes", {0, 0, 0}, PERawRequest::Truncated, PERawRequest::Truncated, PERawRequest::Truncated},
        {"length 0", {0, 0, 0, 0}, PERawRequest::Ok, PERawRequest::Truncated, PERawRequest::Ok},
        {"length 2 with 2 bytes", {0, 0, 0, 2, 'a', 'b'}, PERawRequest::Ok, PERawRequest::Truncated, PERawRequest::Ok},
        {"length 3 with 2 bytes", {0, 0, 0, 3, 'a', 'b'}, PERawRequest::Overlong, PERawRequest::Truncated,
         PERawRequest::Ok},
        {"length near 4 GiB", {0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 1, 'x'}, PERawRequest::Overlong,
         PERawRequest::Ok, PERawRequest::Ok},
        {"code and length 1 with 1 byte", {0, 0, 0, 1, 0, 0, 0, 1, 'x'}, PERawRequest::Ok, PERawRequest::Ok,
         PERawRequest::Ok},
        {"code and length 2 with 1 byte", {0, 0, 0, 1, 0, 0, 0, 2, 'x'}, PERawRequest::Ok,
         PERawRequest::Overlong, PERawRequest::Ok},
        {"code and huge length", {0, 0, 0, 1, 0x80, 0, 0, 0}, PERawRequest::Ok, PERawRequest::Overlong,
         PERawRequest::Ok},
    };
    for (const Case& c : cases) {
        const uint32_t size = static_cast<uint32_t>(c.image.size());
        // Every image in its own heap block of exactly its size.
        unsigned char* block = new unsigned char[size ? size : 1];
        if (size)
            std::memcpy(block, c.image.data(), size);
        // The empty image goes in as a null pointer with size 0, the form that has to give
        // Missing.
        const unsigned char* data = size ? block : nullptr;
        PEBlob out;
        uint32_t code = 0;
        // A failed EXPECT does not leave the test, so the block is still freed and the later rows
        // still run.
        EXPECT_EQ(PERawRequest::ReadSend(data, size, out), c.send) << c.what;
        EXPECT_EQ(PERawRequest::ReadSetstat(data, size, code, out), c.setstat) << c.what;
        EXPECT_EQ(PERawRequest::ReadGetstat(data, size, code), c.getstat) << c.what;
        delete[] block;
    }
}

TEST(RawRequest, RequestsAndResultsRoundTrip)
{
    // A zero and bytes above 0x7F are included, so that copying as a zero-ended string or widening
    // as signed characters would be noticed.
    const unsigned char payload[] = {0, 1, 2, 0xFF, 0x80};
    PEBlob send = PERawRequest::BuildSend(payload, 5);
    // Four bytes of length and five of payload. It is an ASSERT because the next check reads the
    // first four bytes directly.
    ASSERT_EQ(send.GetLength(), 9u);
    EXPECT_EQ(std::vector<unsigned char>(send.GetData(), send.GetData() + 4),
              (std::vector<unsigned char>{0, 0, 0, 5}));
    PEBlob out;
    ASSERT_EQ(PERawRequest::ReadSend(send.GetData(), send.GetLength(), out), PERawRequest::Ok);
    EXPECT_EQ(0, std::memcmp(out.GetData(), payload, 5));

    PEBlob setstat = PERawRequest::BuildSetstat(0x67, payload, 5);
    uint32_t code = 0;
    ASSERT_EQ(PERawRequest::ReadSetstat(setstat.GetData(), setstat.GetLength(), code, out), PERawRequest::Ok);
    EXPECT_EQ(code, 0x67u);
    EXPECT_EQ(out.GetLength(), 5u);

    // Four different bytes, so that any other byte order would fail.
    PEBlob getstat = PERawRequest::BuildGetstat(0x01020304);
    EXPECT_EQ(std::vector<unsigned char>(getstat.GetData(), getstat.GetData() + 4),
              (std::vector<unsigned char>{1, 2, 3, 4}));

    // Filled with 0xEE so that the 5 found at index 3, the lowest byte of the length, can only
    // come from WriteResult.
    std::vector<unsigned char> memory(PERawRequest::ResultSize(5), 0xEE);
    PERawRequest::WriteResult(memory.data(), payload, 5);
    EXPECT_EQ(memory[3], 5);
    ASSERT_TRUE(PERawRequest::ReadResult(memory.data(), static_cast<uint32_t>(memory.size()), out));
    EXPECT_EQ(0, std::memcmp(out.GetData(), payload, 5));
    // Eight bytes leave four behind the length, one fewer than the five it announces.
    EXPECT_FALSE(PERawRequest::ReadResult(memory.data(), 8, out));   // shorter than its length says
}
