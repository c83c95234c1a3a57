/*
 * Checks typed identifiers together with what they rest on: number ranges, number lists, byte
 * blobs and result codes. An identifier joins a kind, which fixes its letter, code, byte width and
 * shared range, to a number. The makers build it from a number, text or bytes, and their last
 * argument decides whether that range is also asked to reserve or allocate. Most checks compare
 * text, because invalid values are not equal even to themselves. The ranges behind the makers
 * outlive a test, so reservations made there have to be released again, while the range tests
 * further down build private ranges.
 */
#include "PEID.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "PEBlob.h"
#include "PEIDRange.h"
#include "PEResult.h"

namespace {

// Text keeps the letter of an invalid identifier, so a failed P reads "P_Invalid" and a default
// one "?_Invalid"; == could not tell these apart.
std::string S(const PEID& id) { return std::string(id.ToString().GetString()); }
std::string S(const PENumber& n) { return std::string(n.ToString().GetString()); }

TEST(PEIDTest, KindTableAndTextForm)
{
    // The code does not identify a kind: H and r both carry code 2 and differ in letter and width
    // (2 against 4 bytes).
    struct Case { PEIDKind kind; char letter; uint8_t code; uint32_t width; } cases[] = {
        {PEKindN, 'N', 0, 8},    {PEKindM, 'M', 1, 8},    {PEKindH, 'H', 2, 2},
        {PEKindP, 'P', 3, 2},    {PEKindD, 'D', 4, 2},    {PEKindC, 'C', 5, 2},
        {PEKindE, 'E', 6, 2},    {PEKinda, 'a', 0x10, 4}, {PEKindp, 'p', 0x11, 4},
        {PEKindm, 'm', 0x12, 4}, {PEKindr, 'r', 2, 4},    {PEKindG, 'G', 7, 8},
    };
    for (const Case& c : cases) {
        PEID id = PEID::Make(c.kind, PENumber(12u), 0);
        EXPECT_EQ(c.letter, id.GetLetter());
        EXPECT_EQ(c.code, id.GetCode()) << c.letter;
        EXPECT_EQ(c.width, id.GetWidth()) << c.letter;
        EXPECT_EQ(std::string(1, c.letter) + "_12", S(id));
        // Compares addresses, not contents: the identifier must refer to the one shared range of
        // its kind, or reservations made through one would not be seen by another.
        EXPECT_EQ(&PEKindRange(c.kind), &id.GetRange()) << c.letter;
    }
    // A default identifier still has a width of 8, so a caller can size a buffer from it without
    // testing it first.
    PEID none;
    EXPECT_EQ("?_Invalid", S(none));
    EXPECT_EQ(0xFF, none.GetCode());
    EXPECT_EQ(8u, none.GetWidth());
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ("C_5", S(MakeIDC(5, 0)));
    EXPECT_EQ("a_4196418", S(MakeIDa(4196418, 0)));
    EXPECT_EQ("E_7", S(MakeIDE(7)));
    EXPECT_EQ("G_1", S(MakeIDG(1)));
}

TEST(PEIDTest, FromText)
{
    // The letter is case-sensitive and must match the maker's kind, otherwise the result is
    // invalid but keeps the letter P. One underscore after it is optional, and the rest goes to
    // the number parser, which stops at the first non-digit. So "P__3" loses one underscore, meets
    // the second and gives 0, while "P_7x" gives 7.
    struct Case { const char* text; const char* expected; } cases[] = {
        {"P_12", "P_12"},
        {"P12", "P_12"},
        {"P_0x0C", "P_12"},
        {"P0x0C", "P_12"},
        {"D_12", "P_Invalid"},
        {"p_12", "P_Invalid"},
        {"", "P_Invalid"},
        {"P", "P_0"},
        {"P_", "P_0"},
        {"P__3", "P_0"},
        {"P_7x", "P_7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, S(MakeIDPFromText(CString(c.text), 0))) << c.text;
    EXPECT_EQ("M_305419896", S(MakeIDMFromText(CString("M_0x12345678"), 0)));
    EXPECT_EQ(MakeIDP(12, 0), MakeIDPFromText(CString("P_0x0C"), 0));
}

TEST(PEIDTest, ByteForms)
{
    // Bytes are read with the high byte first: 0x12, 0x34 is 0x1234 = 4660, and the eight bytes
    // below end in 1, 2, which is 1 * 256 + 2 = 258.
    const unsigned char b1234[] = {0x12, 0x34};
    EXPECT_EQ("H_4660", S(MakeIDHFromBytes(b1234, 0)));
    EXPECT_EQ("C_4660", S(MakeIDCFromBytes(b1234, 0)));
    const unsigned char eight[] = {0, 0, 0, 0, 0, 0, 1, 2};
    EXPECT_EQ("N_258", S(MakeIDNFromBytes(eight, 0)));
    EXPECT_EQ("M_258", S(MakeIDMFromBytes(eight, 0)));
    EXPECT_EQ("E_0", S(MakeIDEFromBytes(eight, 0)));   // reads only its own two bytes
    EXPECT_EQ("P_0", S(MakeIDPFromBytes(eight, 0)));
    // A null pointer gives an invalid identifier of the requested kind rather than a zero one.
    EXPECT_EQ("D_Invalid", S(MakeIDDFromBytes(nullptr, 0)));

    struct Case { PEID id; std::vector<unsigned char> bytes; } cases[] = {
        {MakeIDH(70000, 0), {0, 0}},   // three significant bytes do not fit
        {MakeIDH(0x1234, 0), {0x12, 0x34}},
        {MakeIDa(0x00010050, 0), {0, 1, 0, 0x50}},
        {MakeIDN(1, 0), {0, 0, 0, 0, 0, 0, 0, 1}},
        {PEID(), {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The buffer is filled with 0xAA so that a byte ToBytes leaves unwritten shows up; the
        // rows that expect zeros depend on this.
        std::vector<unsigned char> out(c.id.GetWidth(), 0xAA);
        c.id.ToBytes(out.data());
        EXPECT_EQ(c.bytes, out) << S(c.id);
    }
}

TEST(PEIDTest, EqualityByCodeAndValue)
{
    EXPECT_EQ(MakeIDH(7, 0), MakeIDr(7, 0));   // same code, other letter and width
    EXPECT_NE(MakeIDH(7, 0), MakeIDP(7, 0));
    EXPECT_NE(MakeIDH(7, 0), MakeIDH(8, 0));
    // Invalid identifiers never match, even with the same kind, so equality cannot be used to test
    // for invalidity; IsValid or the text form does that.
    EXPECT_NE(PEID(), PEID());
    EXPECT_NE(MakeIDC(MakeInvalidID(), 0), MakeIDC(MakeInvalidID(), 0));
}

TEST(PEIDTest, KindFilters)
{
    // A filter returns the identifier unchanged when its code fits and a default one otherwise. As
    // it goes by code, an r passes the H filter and keeps its own letter, and the reverse holds
    // too.
    EXPECT_EQ("P_3", S(MakeIDP(3, 0).IfKindP()));
    EXPECT_EQ("?_Invalid", S(MakeIDC(3, 0).IfKindP()));
    EXPECT_EQ("C_3", S(MakeIDC(3, 0).IfKindC()));
    EXPECT_EQ("r_3", S(MakeIDr(3, 0).IfKindH()));
    EXPECT_EQ("H_3", S(MakeIDH(3, 0).IfKindr()));
    EXPECT_EQ("?_Invalid", S(MakeIDa(3, 0).IfKindm()));
}

// The global ranges are shared by every test of the program: each test uses values no other
// test touches and gives them back.
TEST(PEIDTest, ReservingAnOutsideValueTwiceIsRefused)
{
    const uint32_t hwnd = 0x00010050;
    // Create 1 reserves the given value in the range shared by kind a. 0x00010050 is 65616 in
    // decimal.
    PEID first = MakeIDa(hwnd, 1);
    EXPECT_EQ("a_65616", S(first));
    EXPECT_EQ("a_Invalid", S(MakeIDa(hwnd, 1)));
    EXPECT_EQ("a_65616", S(MakeIDa(hwnd, 0)));   // create 0 leaves the range alone
    // The first Release finds the reservation and answers 0; the second finds nothing and answers
    // 1.
    EXPECT_EQ(0, PEKindRange(PEKinda).Release(first.GetValue()).Get());
    EXPECT_EQ(1, PEKindRange(PEKinda).Release(first.GetValue()).Get());
    PEID again = MakeIDa(hwnd, 1);
    EXPECT_EQ(first, again);
    // ResetRange drops the reservation without naming the value, which the next line proves by
    // reserving the same number again.
    EXPECT_EQ(0, again.ResetRange().Get());
    EXPECT_TRUE(MakeIDa(hwnd, 1).IsValid());
    EXPECT_EQ(0, PEKindRange(PEKinda).Release(PENumber(hwnd)).Get());
    // Text with create 1 reserves as well.
    EXPECT_EQ("P_20001", S(MakeIDPFromText(CString("P_20001"), 1)));
    // Both spellings parse to 20001, so the second one meets the reservation made by the first.
    EXPECT_EQ("P_Invalid", S(MakeIDPFromText(CString("P20001"), 1)));
    EXPECT_EQ(0, PEKindRange(PEKindP).Release(PENumber(20001u)).Get());
}

TEST(PEIDTest, GlobalAllocationHandsOutInTurn)
{
    // An invalid number with create 1 asks the range to choose the value. The start depends on
    // what ran earlier, so only the distance between two allocations is checked.
    PEID a = MakeIDC(MakeInvalidID(), 1);
    PEID b = MakeIDC(MakeInvalidID(), 1);
    ASSERT_TRUE(a.IsValid());
    EXPECT_EQ(a.GetValue() + PENumber(1u), b.GetValue());
    // Allocated values are not recorded: a Release of one answers 1.
    EXPECT_EQ(1, PEKindRange(PEKindC).Release(a.GetValue()).Get());
    // The E and G makers never touch a range.
    EXPECT_EQ("E_Invalid", S(MakeIDE(MakeInvalidID())));
}

TEST(PEIDRangeTest, AllocatesInTurnWrapsAndSkipsReserved)
{
    PEIDRange range(PENumber(1u), PENumber(32767u));
    EXPECT_EQ("1", S(range.Allocate()));
    EXPECT_EQ("2", S(range.Allocate()));
    EXPECT_EQ("3", S(range.Allocate()));
    // 4 was handed out just above, yet it can still be reserved, because Allocate keeps no record
    // of its values. From here on the reservation makes Allocate step over 4.
    EXPECT_EQ("4", S(range.Reserve(PENumber(4u))));
    EXPECT_EQ("5", S(range.Allocate()));        // 4 reserved from outside
    // Hands out 6 to 32766, leaving the next call at the upper bound.
    for (int i = 6; i < 32767; ++i)
        range.Allocate();
    EXPECT_EQ("32767", S(range.Allocate()));
    EXPECT_EQ("1", S(range.Allocate()));        // wraps; allocated values are not kept
    EXPECT_EQ("2", S(range.Allocate()));
    EXPECT_EQ("Invalid", S(range.Reserve(PENumber(4u))));
    EXPECT_EQ("70000", S(range.Reserve(PENumber(70000u))));   // outside values accepted
    EXPECT_EQ("Invalid", S(range.Reserve(PENumber::Invalid())));
    // Clears the reservations of 4 and 70000 together, so 4 is free for the next line.
    EXPECT_EQ(0, range.ReleaseAll().Get());
    EXPECT_EQ("4", S(range.Reserve(PENumber(4u))));
}

TEST(PEIDRangeTest, FullRangeGivesInvalid)
{
    // With all four values reserved, Allocate must give up after trying them instead of searching
    // forever.
    PEIDRange range(PENumber(1u), PENumber(4u));
    for (uint32_t v = 1; v <= 4; ++v)
        range.Reserve(PENumber(v));
    EXPECT_EQ("Invalid", S(range.Allocate()));
    PEIDRange swapped(PENumber(9u), PENumber(3u));   // high raised to low
    EXPECT_EQ("9", S(swapped.High()));
}

// Returning true tells Allocate to skip the candidate. The context pointer carries the set of live
// numbers, so it must point to a std::set<uint32_t>.
bool HeldByLiveObject(const PENumber& value, void* context)
{
    const std::set<uint32_t>& live = *static_cast<const std::set<uint32_t>*>(context);
    return live.count(value.ToULong()) > 0;
}

TEST(PEIDRangeTest, SkipsValuesStillInUseAfterWrapping)
{
    PEIDRange range(PENumber(1u), PENumber(100u));
    std::set<uint32_t> live;
    // The first pass uses up 1 to 100 exactly. Every third number becomes live, which makes 33
    // live and 67 free for the second pass.
    for (int i = 0; i < 100; ++i) {
        PENumber v = range.Allocate(&HeldByLiveObject, &live);
        ASSERT_TRUE(v.IsValid());
        if (v.ToULong() % 3 == 0)
            live.insert(v.ToULong());   // a long-lived object keeps its number
    }
    // Second pass through the range: no value of a live object comes out again.
    std::set<uint32_t> seen;
    // 60 draws are fewer than the 67 free numbers, so the range does not wrap again and all 60
    // must differ.
    for (int i = 0; i < 60; ++i) {
        PENumber v = range.Allocate(&HeldByLiveObject, &live);
        ASSERT_TRUE(v.IsValid());
        EXPECT_EQ(0u, live.count(v.ToULong())) << S(v);
        seen.insert(v.ToULong());
    }
    EXPECT_EQ(60u, seen.size());
}

bool EveryCIsLive(const PEID& id) { return id.GetCode() == PECodeC && id.GetValue() < PENumber(100u); }

TEST(PEIDRangeTest, GlobalGuardSeesTheCandidateIdentifier)
{
    // The guard is global. It is put back right after the one allocation and before the
    // assertions, since a failing ASSERT leaves the test at once.
    PEID::AllocationGuard previous = PEID::SetAllocationGuard(&EveryCIsLive);
    PEID c = MakeIDC(MakeInvalidID(), 1);
    PEID::SetAllocationGuard(previous);
    ASSERT_TRUE(c.IsValid());
    EXPECT_TRUE(c.GetValue() >= PENumber(100u)) << S(c);
}

TEST(PEIDListTest, SetOperations)
{
    PEIDList list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ("Invalid", S(list.RemoveHead()));
    // New nodes go to the front, so the list reads 3, 1, 2, 1 after the four calls.
    list.AddHead(PENumber(1u));
    list.AddHead(PENumber(2u));
    list.AddHead(PENumber(1u));   // no duplicate test
    list.AddHead(PENumber(3u));
    EXPECT_EQ(4, list.Count());
    EXPECT_EQ(2, list.CountOf(PENumber(1u)));
    EXPECT_FALSE(list.Contains(PENumber::Invalid()));
    // Remove takes out every match and answers how many there were, leaving 3, 2.
    EXPECT_EQ(2, list.Remove(PENumber(1u)));
    EXPECT_EQ(0, list.Remove(PENumber(1u)));
    EXPECT_EQ(2, list.Count());
    EXPECT_EQ("3", S(list.RemoveHead()));
    EXPECT_EQ(1, list.Remove(PENumber(2u)));   // the last node
    EXPECT_TRUE(list.IsEmpty());
    // Builds 4, 3, 2, 1, 0. Taking out the middle and the tail must leave 4, 3, 1 properly linked,
    // which the three RemoveHead calls confirm.
    for (uint32_t v = 0; v < 5; ++v)
        list.AddHead(PENumber(v));
    EXPECT_EQ(1, list.Remove(PENumber(2u)));   // a middle node
    EXPECT_EQ(1, list.Remove(PENumber(0u)));   // the tail
    EXPECT_EQ("4", S(list.RemoveHead()));
    EXPECT_EQ("3", S(list.RemoveHead()));
    EXPECT_EQ("1", S(list.RemoveHead()));
    list.AddHead(PENumber(9u));
    EXPECT_EQ(0, list.RemoveAll().Get());
    EXPECT_EQ(0, list.Count());
}

TEST(PEBlobTest, CopiesAndCountedText)
{
    PEBlob empty;
    EXPECT_EQ(0u, empty.GetLength());
    EXPECT_EQ(nullptr, empty.GetData());
    EXPECT_EQ(0, empty.ToString().GetLength());

    PEBlob text("RPL0");
    EXPECT_EQ(4u, text.GetLength());
    EXPECT_EQ(CString("RPL0"), text.ToString());

    // The explicit length carries the blob past the embedded NUL; the constructor without a length
    // is used for plain text.
    PEBlob binary("a\0b", 3);
    CString s = binary.ToString();
    ASSERT_EQ(3, s.GetLength());
    EXPECT_EQ(0, s[1]);
    EXPECT_EQ(3u, PEBlob(s).GetLength());   // counted text keeps its NUL

    // Null data or a zero length gives the empty blob, whatever the other argument says.
    EXPECT_EQ(0u, PEBlob(nullptr, 5).GetLength());
    EXPECT_EQ(nullptr, PEBlob("x", 0).GetData());

    PEBlob copy(binary);
    // A copy owns its own buffer, so the two blobs differ in address but not in content.
    EXPECT_NE(binary.GetData(), copy.GetData());
    EXPECT_EQ(binary.ToString(), copy.ToString());
    copy = text;
    EXPECT_EQ(CString("RPL0"), copy.ToString());
    // Self-assignment must keep the bytes; freeing the old buffer before copying would lose them.
    copy = copy;
    EXPECT_EQ(CString("RPL0"), copy.ToString());
    copy = empty;
    EXPECT_EQ(0u, copy.GetLength());
    EXPECT_EQ(nullptr, copy.GetData());
}

TEST(PEResultTest, DefaultIsFailure)
{
    // A result that nobody set counts as a failure: the default code is 2, and IsOK answers 1 for
    // code 0.
    EXPECT_EQ(2, PEResult().Get());
    EXPECT_EQ(0, PEResult().IsOK());
    EXPECT_EQ(1, PEResult(0).IsOK());
    EXPECT_EQ(0, PEResult(1).IsOK());
    PEResult r;
    r = PEResult(0xFFFF);
    EXPECT_EQ(0xFFFF, r.Get());
}

}  // namespace
