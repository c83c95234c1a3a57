/*
 * Pins down how the string class treats text as counted bytes while keeping Shift-JIS double-byte
 * characters whole. Lengths and positions are in bytes, but searching, case changes and reversing
 * step over a lead byte and its trail byte together. The tests are independent and share only two
 * sample characters, whose trail bytes equal ASCII characters, so code that works byte by byte
 * gives different results.
 */
#include "CString.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// "ア" is 0x83 0x41: its trail byte is the letter 'A'. "表" is 0x95 0x5C: its trail is '\'.
const char kKanaA[] = "\x83\x41";
const char kHyou[] = "\x95\x5C";

TEST(CStringTest, HoldsNulBytesAndKeepsTerminator)
{
    CString s("a\0b", 3);
    EXPECT_EQ(3, s.GetLength());
    EXPECT_EQ(0, s[1]);
    EXPECT_EQ('b', s[2]);
    // Index 3 is one past the text: the terminator is there although it is not counted.
    EXPECT_EQ(0, s.GetString()[3]);
    CString t = s + CString("\0c", 2);
    EXPECT_EQ(5, t.GetLength());
    EXPECT_EQ(0, std::memcmp(t.GetString(), "a\0b\0c", 5));
    // These differ only after the NUL, so comparing must go by length and not stop at the first
    // zero byte.
    EXPECT_NE(CString("a\0b", 3), CString("a\0c", 3));
    EXPECT_EQ(CString(), CString((const char*)nullptr));
}

TEST(CStringTest, CaseChangesLeaveDoubleByteCharactersAlone)
{
    struct Case { const char* in; const char* upper; const char* lower; } cases[] = {
        {"abc", "ABC", "abc"},
        {"\x83\x61z", "\x83\x61Z", "\x83\x61z"},       // trail byte 'a' untouched
        {"\x83\x41Q", "\x83\x41Q", "\x83\x41q"},       // trail byte 'A' untouched
        {"x\x95\x5Cy", "X\x95\x5CY", "x\x95\x5Cy"},
        {"\x83", "\x83", "\x83"},                       // lone lead byte at the end
    };
    for (const Case& c : cases) {
        // Each direction starts from a fresh copy, so one conversion cannot hide a mistake in the
        // other.
        CString u(c.in), l(c.in);
        u.MakeUpper();
        l.MakeLower();
        EXPECT_STREQ(c.upper, u) << c.in;
        EXPECT_STREQ(c.lower, l) << c.in;
    }
}

TEST(CStringTest, FindSkipsTrailBytes)
{
    // The bytes are 95 5C, 5C, 83 41, 41, at positions 0 to 5. A bytewise search would find the
    // backslash at 1 and the 'A' at 4, both trail bytes.
    CString s = CString(kHyou) + "\\" + kKanaA + "A";
    EXPECT_EQ(2, s.Find('\\'));
    EXPECT_EQ(5, s.Find('A'));
    EXPECT_EQ(2, s.ReverseFind('\\'));
    EXPECT_EQ(5, s.Find("A"));
    EXPECT_EQ(3, s.Find(kKanaA));
    EXPECT_EQ(-1, s.Find('Z'));
    // Position 6 is the length: starting there finds nothing.
    EXPECT_EQ(-1, s.Find('A', 6));
    EXPECT_EQ(2, s.FindOneOf("A\\"));
}

TEST(CStringTest, CompareNoCaseIsShiftJisAware)
{
    EXPECT_EQ(0, CString("Serv").CompareNoCase("SERV"));
    // Same lead byte, trail bytes 'a' and 'A' differ: different characters.
    EXPECT_NE(0, CString("\x83\x61").CompareNoCase("\x83\x41"));
    EXPECT_LT(CString("abc").Compare("abd"), 0);
    EXPECT_GT(CString("abcd").Compare("abc"), 0);
    EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
}

TEST(CStringTest, MidLeftRightClampToTheText)
{
    CString s("hello");
    EXPECT_STREQ("ell", s.Mid(1, 3));
    EXPECT_STREQ("lo", s.Mid(3));
    EXPECT_STREQ("", s.Mid(9));
    // The start -2 is raised to 0 and the count 99 cut to the five bytes there are.
    EXPECT_STREQ("hello", s.Mid(-2, 99));
    EXPECT_STREQ("he", s.Left(2));
    EXPECT_STREQ("llo", s.Right(3));
    EXPECT_STREQ("hello", s.Right(10));
}

TEST(CStringTest, FormatGrowsPastSmallBuffer)
{
    CString s;
    s.Format("[%s]%s", "C_1", "x");
    EXPECT_STREQ("[C_1]x", s);
    CString big(' ', 1000);
    s.Format("%s|%d|%08X", big.GetString(), -5, 0x1234u);
    // The spaces, a bar, "-5", a bar and eight hex digits make 1012 bytes; the last 12 are
    // everything after the spaces.
    EXPECT_EQ(1000 + 1 + 2 + 1 + 8, s.GetLength());
    EXPECT_STREQ("|-5|00001234", s.Right(12));
}

TEST(CStringTest, EditingOperations)
{
    CString s("a,b,,c");
    EXPECT_EQ(3, s.Replace(",", ";;"));
    EXPECT_STREQ("a;;b;;;;c", s);
    // Three commas became two semicolons each, hence six removed.
    EXPECT_EQ(6, s.Remove(';'));
    EXPECT_STREQ("abc", s);
    CString t("  x y \t");
    t.Trim();
    EXPECT_STREQ("x y", t);
    CString r = CString("ab") + kKanaA;
    r.MakeReverse();
    // The double-byte character moves as one unit. The literal is split because 'b' and 'a' are
    // hex digits and would be read as part of the \x41 escape.
    EXPECT_STREQ("\x83\x41" "ba", r);
    CString b;
    char* p = b.GetBuffer(10);
    std::strcpy(p, "xyz");
    // Without an argument the length is taken from the terminator strcpy wrote, here 3.
    b.ReleaseBuffer();
    EXPECT_EQ(3, b.GetLength());
    // Source and destination are the same string, so growing it must not lose the text being
    // appended.
    b += b;
    EXPECT_STREQ("xyzxyz", b);
    b = b.Mid(2);
    EXPECT_STREQ("zxyz", b);
}

}  // namespace
