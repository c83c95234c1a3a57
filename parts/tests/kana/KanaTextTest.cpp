/*
 * Checks the conversion of half-width text to full width in code page 932, and the arithmetic on
 * byte and character positions in text that mixes one-byte and two-byte characters. A table fixes
 * the conversion case by case, and on Windows the single characters are also held against the
 * system's own mapping. The position tests then count characters and bytes both ways and carry out
 * moves within a field on real strings, with the test doing the insertion and the deletion itself.
 */
#include "KanaText.h"

#include <gtest/gtest.h>

#include <string>

#if defined(_WIN32)
#include <windows.h>
#endif

using kana::HankakuToZenkaku;

namespace {

// Code page 932 bytes written as escapes, so that the native build sees the same bytes.
const std::string kGa = "\x83\x4B";         // ガ
const std::string kPa = "\x83\x70";         // パ
const std::string kVu = "\x83\x94";         // ヴ
const std::string kA = "\x83\x41";          // ア
const std::string kVoiced = "\x81\x4A";     // ゛
const std::string kSemi = "\x81\x4B";       // ゜

}  // namespace

TEST(KanaText, HalfWidthBecomesFullWidthWithItsMarks)
{
    struct Case {
        const char* what;
        std::string in;
        std::string out;
    };
    // A sound mark joins the kana before it when that pair exists: B6 DE becomes the single
    // character 83 4B. Where it cannot join, as after "a", it becomes a full-width mark of its
    // own. A further mark right behind a mark is dropped, so B6 DE DE gives the same as B6 DE, and
    // DE DF gives only the first mark.
    const Case cases[] = {
        {"ASCII", "Ab1", "\x82\x60\x82\x82\x82\x50"},
        {"space", " ", "\x81\x40"},
        {"backslash is the yen sign", "\\", "\x81\x8F"},
        {"tilde", "~", "\x81\x60"},
        {"half-width ka", "\xB6", "\x83\x4A"},
        {"ka and the voiced mark", "\xB6\xDE", kGa},
        {"ha and the semi-voiced mark", "\xCA\xDF", kPa},
        {"hi and the voiced mark", "\xCB\xDE", "\x83\x72"},
        {"he and the semi-voiced mark", "\xCD\xDF", "\x83\x79"},
        {"u and the voiced mark", "\xB3\xDE", kVu},
        {"tsu and the voiced mark", "\xC2\xDE", "\x83\x64"},
        {"small tsu takes no mark", "\xAF\xDE", "\x83\x62" + kVoiced},
        {"a takes no mark", "\xB1\xDE", kA + kVoiced},
        {"ka takes no semi-voiced mark", "\xB6\xDF", "\x83\x4A" + kSemi},
        {"a letter takes no mark", "A\xDE", "\x82\x60" + kVoiced},
        {"a mark after a mark", "\xB6\xDE\xDE", kGa},
        {"a lone mark and its follower", "\xDE\xDF", kVoiced},
        {"full-width kana and mark", "\x83\x4A\x81\x4A", kGa},
        {"hiragana ha and the semi-voiced mark", "\x82\xCD\x81\x4B", "\x82\xCF"},
        {"double-byte text stays", "\x93\xFA\x96\x7B", "\x93\xFA\x96\x7B"},
        {"half-width katakana word", "\xB6\xDE\xB2\xDD", kGa + "\x83\x43\x83\x93"},
        {"empty", "", ""},
        {"lone lead byte at the end", "\x83", "\x83"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, HankakuToZenkaku(c.in)) << c.what;
}

#if defined(_WIN32)
// Every single-byte character but the marks converts as the system's full-width mapping does.
TEST(KanaText, SingleCharactersMatchTheSystem)
{
    ASSERT_EQ(932u, GetACP());
    // The range stops before DE and DF, the two marks. The bytes 81 to 9F inside the skipped part
    // are lead bytes and no characters by themselves.
    for (int c = 0x20; c <= 0xDD; ++c) {
        if (c >= 0x7F && c < 0xA1)
            continue;
        char in[2] = {static_cast<char>(c), 0};
        char out[8] = {};
        int n = LCMapStringA(MAKELCID(0x411, SORT_DEFAULT), LCMAP_FULLWIDTH, in, 1, out, sizeof out);
        ASSERT_GT(n, 0) << c;
        if (c == '\\')
            continue;   // the system keeps the backslash; the reading shows the yen sign
        // The source length of 1 leaves out the terminator, so the result is not terminated either
        // and n gives its length.
        EXPECT_EQ(std::string(out, n), HankakuToZenkaku(in)) << std::hex << c;
    }
}
#endif

TEST(KanaText, BytesAndCharacters)
{
    // Five characters in eight bytes: two of two bytes, two of one, and one more of two. The last
    // has 5C, the backslash, as its second byte, which must not be counted as a character. The
    // literal is split so that "ab" is not read as part of the hex escape before it.
    const std::string text = "\x93\xFA\x96\x7B" "ab" "\x95\x5C";   // 日本ab表
    EXPECT_EQ(0u, kana::CharsInBytes(text, 0));
    EXPECT_EQ(1u, kana::CharsInBytes(text, 2));
    EXPECT_EQ(2u, kana::CharsInBytes(text, 4));
    EXPECT_EQ(4u, kana::CharsInBytes(text, 6));
    EXPECT_EQ(5u, kana::CharsInBytes(text, 8));
    // A count beyond the end is cut down to the whole text: 100 bytes give 5 characters, and below
    // 9 characters give 8 bytes.
    EXPECT_EQ(5u, kana::CharsInBytes(text, 100));
    EXPECT_EQ(0u, kana::BytesOfChars(text, 0));
    EXPECT_EQ(4u, kana::BytesOfChars(text, 2));
    EXPECT_EQ(6u, kana::BytesOfChars(text, 4));
    EXPECT_EQ(8u, kana::BytesOfChars(text, 5));
    EXPECT_EQ(8u, kana::BytesOfChars(text, 9));
    for (std::size_t chars = 0; chars <= 5; ++chars)
        EXPECT_EQ(chars, kana::CharsInBytes(text, kana::BytesOfChars(text, chars)));
}

TEST(KanaText, AMoveInsideTheFieldDeletesTheOriginal)
{
    // "日本語abc": drag "本" (bytes 2-4) behind "b" (byte 8): the copy went in first.
    std::string text = "\x93\xFA\x96\x7B\x8C\xEA" "abc";
    const std::string dragged = text.substr(2, 2);
    text.insert(8, dragged);
    // The arguments are the original's start and end, the drop position and the copy's length. The
    // copy went in behind the original, which therefore still lies at 2 to 4. Deleting it moves
    // the copy from 8 to 10 down to 6 to 8, the range reported as the drop.
    kana::MoveWithin m = kana::MoveInField(2, 4, 8, 2);
    text.erase(m.deleteStart, m.deleteEnd - m.deleteStart);
    EXPECT_EQ("\x93\xFA\x8C\xEA" "ab\x96\x7B" "c", text);
    EXPECT_EQ(dragged, text.substr(m.dropStart, m.dropEnd - m.dropStart));

    // Drag "bc" (6-8 after 語... bytes 7-9) to the front.
    text = "\x93\xFA\x96\x7B\x8C\xEA" "abc";
    text.insert(0, "bc");
    m = kana::MoveInField(7, 9, 0, 2);
    text.erase(m.deleteStart, m.deleteEnd - m.deleteStart);
    EXPECT_EQ("bc\x93\xFA\x96\x7B\x8C\xEA" "a", text) << "the original moved on by the copy's length";
    EXPECT_EQ(0u, m.dropStart);
    EXPECT_EQ(2u, m.dropEnd);
}
