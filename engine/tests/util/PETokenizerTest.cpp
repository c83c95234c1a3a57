/*
 * Checks how PETokenizer cuts a text at its terminators and at line ends, which separate tokens
 * even when no terminator was added. Most cases run through Cut, which collects tokens up to the
 * end and one more, so a table row shows both the pieces and what comes after them. The other
 * tests fix the position at the end and the limit of ten terminators.
 */
#include "PETokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Tokens until the position reaches the end, plus the first empty token after it.
std::vector<std::string> Cut(const std::string& text, const std::string& terminators)
{
    // Built from a byte count, so a NUL inside the text does not cut it short.
    PETokenizer t(CString(text.data(), static_cast<int>(text.size())));
    for (char c : terminators)
        EXPECT_EQ(0, t.AddTerminator(c));
    std::vector<std::string> out;
    // The bound keeps a tokenizer that stops advancing from hanging the test.
    for (int guard = 0; guard < 100; ++guard) {
        // Taken before the call: the token that reaches the end is followed by one more round,
        // whose token is expected to be empty.
        bool atEnd = t.GetPosition() >= static_cast<int>(text.size());
        CString token = t.NextToken();
        out.emplace_back(token.GetString(), static_cast<size_t>(token.GetLength()));
        if (atEnd)
            break;
    }
    return out;
}

typedef std::vector<std::string> Tokens;

TEST(PETokenizerTest, Fields)
{
    struct Case { const char* what; std::string text; const char* terminators; Tokens tokens; } cases[] = {
        {"empty text", "", "\"", {""}},
        {"no terminators", "abc", "", {"abc", ""}},
        {"six quoted fields", "\"COM1\",\"9600\",\"8\",\"N\",\"1\",\"X\"", "\"",
         {"", "COM1", ",", "9600", ",", "8", ",", "N", ",", "1", ",", "X", ""}},
        {"two terminators in a row", "a,,b", ",", {"a", "", "b", ""}},
        {"several terminators", "a;b,c", ";,", {"a", "b", "c", ""}},
        {"CR LF is one line end", "a\r\nb", "", {"a", "b", ""}},
        {"LF", "a\nb", "", {"a", "b", ""}},
        {"line ends around a terminator", "a\r\n,\r\n\nb", ",", {"a", "b", ""}},
        {"lone CR keeps the next character", "a\rb", "", {"a", "b", ""}},
        {"lone CR before a quote", "\"a\r\",\"b\"", "\"", {"", "a", ",", "b", ""}},
        {"CR at the end", "ab\r", "", {"ab", ""}},
        {"only one terminator is skipped", "a\"\"b", "\"", {"a", "", "b", ""}},
        {"NUL inside a field", std::string("a\0b,c", 5), ",", {std::string("a\0b", 3), "c", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.tokens, Cut(c.text, c.terminators)) << c.what;
}

TEST(PETokenizerTest, PositionStaysAtTheEnd)
{
    PETokenizer t(CString("ab\r"));
    EXPECT_EQ("ab", std::string(t.NextToken()));
    // The CR has been consumed along with the token, so the position is 3, the length of the text.
    EXPECT_EQ(3, t.GetPosition());
    EXPECT_EQ("", std::string(t.NextToken()));
    EXPECT_EQ(3, t.GetPosition());
}

TEST(PETokenizerTest, AtMostTenTerminators)
{
    PETokenizer t(CString("a9b"));
    for (char c = '0'; c <= '8'; ++c)
        EXPECT_EQ(0, t.AddTerminator(c));
    // '0' to '8' are nine terminators, so this is the tenth and last that fits.
    EXPECT_EQ(0, t.AddTerminator('x'));
    EXPECT_EQ(-1, t.AddTerminator('9'));   // the eleventh is not added
    // The refused '9' does not cut, and the text comes back whole.
    EXPECT_EQ("a9b", std::string(t.NextToken()));
}

}  // namespace
