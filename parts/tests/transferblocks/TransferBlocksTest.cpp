/*
 * Checks the byte layouts and the refusal rules of the transfer blocks. Structures go through a
 * writer, selected bytes are compared at fixed offsets, and the reader then has to give the same
 * values back. Damaged or short copies of those blocks, and hand-built file lists and bitmaps, go
 * to the readers and checkers, which must refuse them by returning false. Each test builds its own
 * data, so the tests share no state and can run in any order.
 */
#include "TransferBlocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace transfer;

namespace {

// Stores v low byte first, whatever the host's byte order. It overwrites existing bytes and does
// not grow the vector, so at + 4 must not exceed b.size().
void PutWord(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

TEST(TransferBlocks, TipAndKindBlocksKeepTheirOffsets)
{
    TipBlock tip;
    tip.mapping = 0x11;
    tip.sourceDb = 0x22334455;
    tip.count = 3;
    tip.view = 0x66;
    tip.sourceKind = 1;
    tip.fileMode = 7;
    unsigned char block[kTipBlockSize];
    // The 0xEE fill makes skipped bytes visible: offsets 16 to 23 belong to no field set here, and
    // the comparison passes only if the writer zeroes them.
    std::memset(block, 0xEE, sizeof block);
    WriteTipBlock(tip, block);
    const unsigned char expected[32] = {0x11, 0, 0, 0, 0x55, 0x44, 0x33, 0x22, 3, 0, 0, 0, 0x66, 0, 0, 0,
                                        0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(expected, block, 32));
    TipBlock back;
    ASSERT_TRUE(ReadTipBlock(block, 32, &back));
    EXPECT_EQ(0x22334455u, back.sourceDb);
    EXPECT_EQ(3u, back.count);
    EXPECT_EQ(1u, back.sourceKind);
    EXPECT_EQ(7u, back.fileMode);
    EXPECT_FALSE(ReadTipBlock(block, 31, &back));
    EXPECT_FALSE(ReadTipBlock(nullptr, 32, &back));

    KindBlock kind;
    kind.sourceDb = 9;
    kind.extraValue = 0xABCD;
    kind.sourceKind = 4;
    // The block still holds the tip written above, with 0x11 at offset 0, so the later check for 0
    // there proves that this writer clears bytes it has no value for.
    WriteKindBlock(kind, block);
    EXPECT_EQ(9, block[4]);
    EXPECT_EQ(0xCD, block[20]);
    EXPECT_EQ(4, block[24]);
    EXPECT_EQ(0, block[0]);
    KindBlock kindBack;
    ASSERT_TRUE(ReadKindBlock(block, 40, &kindBack)) << "a longer allocation is fine";
    EXPECT_EQ(0xABCDu, kindBack.extraValue);
    EXPECT_FALSE(ReadKindBlock(block, 16, &kindBack));
}

// The path takes bytes 0 to 259 and the two words follow at 260 and 264, which makes 268 bytes; a
// size of 267 is therefore refused.
TEST(TransferBlocks, ImageBlocksNeedTheirSizeAndAClosedPath)
{
    ImageBlock image;
    std::strcpy(image.path, "C:\\pictures\\vemo.jpg");
    image.words[0] = 5;
    image.words[1] = 0x01020304;
    unsigned char block[kImageBlockSize];
    WriteImageBlock(image, block);
    EXPECT_EQ(5, block[260]);
    EXPECT_EQ(0x04, block[264]);
    ImageBlock back;
    ASSERT_TRUE(ReadImageBlock(block, sizeof block, &back));
    EXPECT_STREQ("C:\\pictures\\vemo.jpg", back.path);
    EXPECT_EQ(0x01020304u, back.words[1]);
    EXPECT_FALSE(ReadImageBlock(block, 267, &back));

    std::memset(image.path, 'a', sizeof image.path);   // no NUL at all
    WriteImageBlock(image, block);
    EXPECT_EQ(0, block[259]) << "the writer always closes the path";
    ASSERT_TRUE(ReadImageBlock(block, sizeof block, &back));
    EXPECT_EQ(259u, std::strlen(back.path));
    // Overwrites the NUL at offset 259 that the writer had placed, so the path field has no end
    // although the block has its full size.
    std::memset(block, 'a', 260);
    EXPECT_FALSE(ReadImageBlock(block, sizeof block, &back)) << "a path that never ends";
}

// The count is capped by the whole 4-byte entries that fit the view: 4096 / 4 = 1024 caps 2000,
// and 3 bytes hold none.
TEST(TransferBlocks, TipCountsAreBoundByTheView)
{
    EXPECT_EQ(3u, TipsInView(3, 4096));
    EXPECT_EQ(1024u, TipsInView(2000, 4096));
    EXPECT_EQ(0u, TipsInView(5, 3));
    EXPECT_EQ(0u, TipsInView(0xFFFFFFFFu, 0));
}

TEST(TransferBlocks, TextEndsAtItsNulOrTheBlock)
{
    const unsigned char withNul[] = {'a', 'b', 0, 'c'};
    EXPECT_EQ("ab", TextOfBlock(withNul, sizeof withNul));
    const unsigned char without[] = {0x93, 0xFA, 'x'};   // CP932 bytes, no NUL
    EXPECT_EQ(std::string("\x93\xFA" "x"), TextOfBlock(without, sizeof without));
    EXPECT_EQ("", TextOfBlock(nullptr, 10));
}

TEST(TransferBlocks, FileListsAreReadOnlyWhenWhole)
{
    std::vector<unsigned char> narrow = WriteFileList({"C:\\a.txt", "C:\\\x93\xFA\x96\x7B.doc"});
    FileList list;
    ASSERT_TRUE(ReadFileList(narrow.data(), narrow.size(), &list));
    // Stops the test on a wrong count, because the lines below index the names directly.
    ASSERT_EQ(2u, list.Count());
    EXPECT_EQ("C:\\a.txt", list.names[0]);
    EXPECT_EQ("C:\\\x93\xFA\x96\x7B.doc", list.names[1]);

    // A wide list: "C:\x" and "ab".
    std::vector<unsigned char> wide(20, 0);
    // The header is 20 bytes: the word at 0 is the offset of the names and the word at 16 marks
    // them as wide.
    PutWord(wide, 0, 20);
    PutWord(wide, 16, 1);
    for (char16_t u : std::u16string(u"C:\\x")) {
        wide.push_back(static_cast<unsigned char>(u));
        wide.push_back(static_cast<unsigned char>(u >> 8));
    }
    // The first zero pair ends "C:\x", the second ends "ab", and the last is the empty name that
    // closes the list.
    wide.insert(wide.end(), {0, 0, 'a', 0, 'b', 0, 0, 0, 0, 0});
    // The list still holds the two narrow names from above, yet its count must come out as 2 and
    // not 4.
    ASSERT_TRUE(ReadFileList(wide.data(), wide.size(), &list));
    ASSERT_TRUE(list.wide);
    ASSERT_EQ(2u, list.Count());
    EXPECT_EQ(u"C:\\x", list.wideNames[0]);
    EXPECT_EQ(u"ab", list.wideNames[1]);

    struct Case {
        const char* what;
        std::vector<unsigned char> block;
    };
    // Offset 8 points into the 20-byte header, while an offset equal to the block size points just
    // past its last byte.
    std::vector<unsigned char> offsetInside = narrow;
    PutWord(offsetInside, 0, 8);
    std::vector<unsigned char> offsetPast = narrow;
    PutWord(offsetPast, 0, static_cast<std::uint32_t>(narrow.size()));
    // Dropping one byte leaves the last name terminated but removes the closing empty name. The
    // wide list needs two bytes dropped for the same effect; dropping one splits a unit.
    std::vector<unsigned char> unclosed(narrow.begin(), narrow.end() - 1);
    std::vector<unsigned char> wideUnclosed(wide.begin(), wide.end() - 2);
    std::vector<unsigned char> oddWide(wide.begin(), wide.end() - 1);
    const Case cases[] = {
        {"header only", std::vector<unsigned char>(narrow.begin(), narrow.begin() + 19)},
        {"list inside the header", offsetInside},
        {"list past the end", offsetPast},
        {"no closing empty name", unclosed},
        {"wide list without its end", wideUnclosed},
        {"wide list cut in a unit", oddWide},
        {"no names", WriteFileList({})},
        {"a name of 260 bytes", WriteFileList({std::string(260, 'n')})},
    };
    for (const Case& c : cases) {
        FileList refused;
        // The entry put in beforehand shows that a refused read leaves the caller's list as it
        // was, neither cleared nor extended.
        refused.names.push_back("kept");
        EXPECT_FALSE(ReadFileList(c.block.data(), c.block.size(), &refused)) << c.what;
        EXPECT_EQ(1u, refused.names.size()) << c.what;
    }
    // 259 bytes is the longest name accepted: with its own NUL and the closing one it takes 261
    // bytes after the header.
    EXPECT_TRUE(ReadFileList(WriteFileList({std::string(259, 'n')}).data(), 20 + 261, &list));
}

TEST(TransferBlocks, PackedDibsMustHoldTheirRows)
{
    // 3 x 2 pixels of 24 bits: rows of 12 bytes.
    auto dib = [](std::uint32_t header, std::int32_t w, std::int32_t h, std::uint16_t depth, std::uint32_t compression,
                  std::uint32_t colours, std::size_t size) {
        // Fields not set below stay zero, and size must be at least 36 so that the colour count at
        // offset 32 fits.
        std::vector<unsigned char> b(size, 0);
        PutWord(b, 0, header);
        PutWord(b, 4, static_cast<std::uint32_t>(w));
        // The cast keeps the two's complement bits, so a height of -2, meaning rows stored
        // top-down, is stored as 0xFFFFFFFE.
        PutWord(b, 8, static_cast<std::uint32_t>(h));
        b[12] = 1;
        b[14] = static_cast<unsigned char>(depth);
        PutWord(b, 16, compression);
        PutWord(b, 32, colours);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<unsigned char> block;
        bool ok;
    };
    // Sizes are header + masks or colour table + rows. Rows are padded to 4 bytes: 3 pixels of 8
    // bits take 4 bytes, so two rows take 8. A colour count of 0 at 8 bits means 256 entries of 4
    // bytes, hence 1024, and bit fields add three 4-byte masks. The 300-colour and compressed
    // cases have ample room, so their refusal comes from the field values and not from the size.
    const Case cases[] = {
        {"24 bits", dib(40, 3, 2, 24, 0, 0, 40 + 24), true},
        {"24 bits top-down", dib(40, 3, -2, 24, 0, 0, 40 + 24), true},
        {"one byte short", dib(40, 3, 2, 24, 0, 0, 40 + 23), false},
        {"8 bits with its table", dib(40, 3, 2, 8, 0, 0, 40 + 1024 + 8), true},
        {"8 bits without room for its table", dib(40, 3, 2, 8, 0, 0, 40 + 8), false},
        {"8 bits with 2 colours", dib(40, 3, 2, 8, 0, 2, 40 + 8 + 8), true},
        {"8 bits with 300 colours", dib(40, 3, 2, 8, 0, 300, 4000), false},
        {"bit fields after a plain header", dib(40, 3, 2, 32, 3, 0, 40 + 12 + 24), true},
        {"bit fields without their masks", dib(40, 3, 2, 32, 3, 0, 40 + 24), false},
        {"compressed rows", dib(40, 3, 2, 8, 1, 0, 5000), false},
        {"width 0", dib(40, 0, 2, 24, 0, 0, 100), false},
        {"height beyond 16384", dib(40, 1, 16385, 24, 0, 0, 100), false},
        {"huge sides in a small block", dib(40, 16384, 16384, 32, 0, 0, 100), false},
        {"header of 12 bytes", dib(12, 3, 2, 24, 0, 0, 100), false},
        {"header longer than the block", dib(124, 3, 2, 24, 0, 0, 100), false},
        {"bit depth 7", dib(40, 3, 2, 7, 0, 0, 100), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.ok, CheckPackedDib(c.block.data(), c.block.size())) << c.what;
    EXPECT_FALSE(CheckPackedDib(nullptr, 100));
}
