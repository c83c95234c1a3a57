#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "BoundedText.h"

namespace {

// Each text copied into a field of 64 bytes and its NUL (a line setting), and what is left.
TEST(BoundedText, CopiesWholeCharactersOnly)
{
    // Shift-JIS bytes written out, so that the native build reads them alike.
    const std::string kanji = "\x8A\xBF";   // a kanji: lead and trail byte
    const std::string kana = "\xB6\xC5";    // two half-width katakana, one byte each
    const struct {
        std::string text;
        size_t max;
        std::string copied;
    } cases[] = {
        {"", 64, ""},
        {"LOOP", 64, "LOOP"},
        {std::string(64, 'a'), 64, std::string(64, 'a')},
        {std::string(70, 'a'), 64, std::string(64, 'a')},
        // A double-byte character across the limit stays out whole.
        {std::string(63, 'a') + kanji, 64, std::string(63, 'a')},
        {std::string(62, 'a') + kanji + "b", 64, std::string(62, 'a') + kanji},
        {kanji + kanji + kanji, 5, kanji + kanji},
        // Half-width katakana are single bytes; a lead byte with nothing after it is one byte.
        {kana, 1, "\xB6"},
        {std::string("a\x8A"), 64, std::string("a\x8A")},
    };
    for (const auto& c : cases) {
        char buf[80];
        std::memset(buf, 'X', sizeof buf);
        const size_t n = CopyBoundedText(buf, c.max, c.text.c_str());
        EXPECT_EQ(c.copied.size(), n) << c.text;
        EXPECT_EQ(c.copied, std::string(buf)) << c.text;
        EXPECT_EQ('X', buf[c.max + 1]) << "nothing beyond the buffer";
    }
    char buf[4] = {'X', 'X', 'X', 'X'};
    EXPECT_EQ(0u, CopyBoundedText(buf, 3, nullptr));
    EXPECT_EQ(0, buf[0]);
    EXPECT_EQ(0u, CopyBoundedText(nullptr, 3, "abc"));
}

TEST(BoundedText, FitsWithItsNul)
{
    EXPECT_TRUE(FitsBuffer(std::string(255, 'a').c_str(), 256));
    EXPECT_FALSE(FitsBuffer(std::string(256, 'a').c_str(), 256));
    EXPECT_TRUE(FitsBuffer("", 1));
    EXPECT_FALSE(FitsBuffer("", 0));
    EXPECT_TRUE(FitsBuffer(nullptr, 1));
}

}  // namespace
