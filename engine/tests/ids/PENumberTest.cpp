/*
 * Tests an unsigned number of up to ten bytes that can also be in one of three states without a
 * value: Invalid, Maximum and Minimum. Tables fix the results for text, bytes, comparisons and
 * arithmetic, including the uneven rules for states, and expected values are given as text because
 * a state does not equal itself. Later tests cover hashing and the difference between copying and
 * assigning a state. Where the compiler has 128-bit integers, random operands are also checked
 * against them.
 */
#include "PENumber.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "PETrace.h"

namespace {

// These are initialised by copy construction, which keeps a state; assigning a state to an
// existing number would turn it into Invalid.
const PENumber kInv = PENumber::Invalid();
const PENumber kMax = PENumber::Maximum();
const PENumber kMin = PENumber::Minimum();

std::string S(const PENumber& n) { return std::string(n.ToString().GetString()); }

// Takes the bytes high byte first. An empty list passes length 0, which gives the number 0 even if
// data() is null.
PENumber Bytes(std::initializer_list<unsigned char> bytes)
{
    std::vector<unsigned char> v(bytes);
    return PENumber(v.data(), static_cast<int>(v.size()));
}

// Compared byte for byte with the trace, so the order of the ending matters: newline first, then
// carriage return.
const char kCompareError[] = "エラー：比較演算子の引数に INVALID が使われました。\n\r";

TEST(PENumberTest, TextOfStatesAndValues)
{
    // ToULong answers 0 for all three states as well as for a real 0, so only IsValid separates
    // them. Ten 0xFF bytes are the largest value, 2^80 - 1.
    struct Case { PENumber n; const char* text; bool valid; uint32_t ulong; } cases[] = {
        {kInv, "Invalid", false, 0},
        {kMax, "Maximum", false, 0},
        {kMin, "Minimum", false, 0},
        {PENumber(0u), "0", true, 0},
        {PENumber(255u), "255", true, 255},
        {PENumber(0xFFFFFFFFu), "4294967295", true, 0xFFFFFFFFu},
        {Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
         "1208925819614629174706175", true, 0xFFFFFFFFu},
        // ToULong keeps the number modulo 2^32.
        {Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), "4759477275222530853130", true, 0x0708090Au},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, S(c.n));
        EXPECT_EQ(c.valid, c.n.IsValid()) << c.text;
        EXPECT_EQ(c.ulong, c.n.ToULong()) << c.text;
    }
}

TEST(PENumberTest, ParsesDecimalAndLowerCaseHexPrefixOnly)
{
    // A text without leading digits gives 0, not Invalid; that is why "-5" and "0x" read as 0.
    // Invalid is kept for values that need more than 80 bits, whereas arithmetic that grows too
    // large gives Maximum.
    struct Case { const char* text; const char* value; } cases[] = {
        {"", "0"},
        {"0", "0"},
        {"12", "12"},
        {"0x0C", "12"},
        {"0xfF", "255"},
        {"0X12", "0"},        // upper-case X is not a prefix: "0" then a stop
        {"0x", "0"},
        {"12ab", "12"},       // the first non-digit ends the number
        {"0x1g", "1"},
        {"-5", "0"},
        {"1208925819614629174706175", "1208925819614629174706175"},  // 2^80 - 1
        {"1208925819614629174706176", "Invalid"},                     // 2^80
        {"0xFFFFFFFFFFFFFFFFFFFF", "1208925819614629174706175"},
        {"0x100000000000000000000", "Invalid"},
        {"99999999999999999999999999999999", "Invalid"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, S(PENumber(CString(c.text)))) << c.text;
    // Counted text: only the given bytes are read.
    EXPECT_EQ("12", S(PENumber::FromText("1234", 2)));
    // Null text reads as 0 whatever length is passed, unlike null bytes, which are Invalid unless
    // the length is 0.
    EXPECT_EQ("0", S(PENumber::FromText(nullptr, 5)));
}

TEST(PENumberTest, ByteFormsBigEndian)
{
    EXPECT_EQ("4660", S(Bytes({0x12, 0x34})));
    // GetLength counts significant bytes: leading zero bytes are dropped, so 0, 0, 0x12 has length
    // 1 and zero has length 0.
    EXPECT_EQ(1, Bytes({0, 0, 0x12}).GetLength());
    EXPECT_EQ(0, Bytes({0, 0}).GetLength());
    EXPECT_EQ("0", S(PENumber(nullptr, 0)));
    EXPECT_FALSE(PENumber(nullptr, 2).IsValid());
    // The length alone decides here: eleven zero bytes are refused although their value would be
    // 0.
    unsigned char eleven[11] = {};
    EXPECT_FALSE(PENumber(eleven, 11).IsValid());
    EXPECT_FALSE(PENumber(eleven, -1).IsValid());

    // 70000 is 0x011170, three bytes, so width 2 yields zeros and width 4 yields 0, 1, 0x11, 0x70.
    // Nothing is truncated. A width above ten also gives zeros, even for a number as small as 1.
    struct Case { PENumber n; unsigned width; std::vector<unsigned char> bytes; } cases[] = {
        {PENumber(70000u), 2, {0, 0}},               // does not fit: all zero
        {PENumber(70000u), 4, {0, 1, 0x11, 0x70}},
        {PENumber(0x1234u), 2, {0x12, 0x34}},
        {PENumber(0u), 8, {0, 0, 0, 0, 0, 0, 0, 0}},
        {kInv, 2, {0, 0}},
        {kMax, 2, {0, 0}},
        {PENumber(1u), 11, std::vector<unsigned char>(11, 0)},
    };
    for (const Case& c : cases) {
        // Filled with 0xAA so that the rows expecting zeros fail if ToBytes returns without
        // writing.
        std::vector<unsigned char> out(c.width, 0xAA);
        c.n.ToBytes(c.width, out.data());
        EXPECT_EQ(c.bytes, out) << S(c.n) << " width " << c.width;
    }
}

TEST(PENumberTest, ComparisonsWithStates)
{
    PETraceCapture capture;
    // States order around the numbers: Minimum is below 0 and Maximum above any value. Two equal
    // states have no order and are not equal either.
    struct Case { PENumber a, b; bool lt, eq, gt, ge; bool logs; } cases[] = {
        {PENumber(3u), PENumber(5u), true, false, false, false, false},
        {PENumber(5u), PENumber(5u), false, true, false, true, false},
        {Bytes({1, 0, 0}), PENumber(0xFFFFu), false, false, true, true, false},
        {PENumber(0u), Bytes({0, 0}), false, true, false, true, false},
        {kMax, PENumber(5u), false, false, true, true, false},
        {PENumber(5u), kMax, true, false, false, false, false},
        {kMin, PENumber(0u), true, false, false, false, false},
        {PENumber(0u), kMin, false, false, true, true, false},
        {kMin, kMax, true, false, false, false, false},
        // An Invalid operand (or two equal states) logs and gives false for <, so > and >=
        // come out true.
        {kInv, PENumber(5u), false, false, true, true, true},
        {PENumber(5u), kInv, false, false, true, true, true},
        {kInv, kInv, false, false, true, true, true},
        {kMax, kMax, false, false, true, true, true},
        {kMin, kMin, false, false, true, true, true},
    };
    for (const Case& c : cases) {
        // Clears the trace so that each row is judged only by the lines its own comparisons write.
        capture.Reset();
        std::string what = S(c.a) + " vs " + S(c.b);
        EXPECT_EQ(c.lt, c.a < c.b) << what;
        EXPECT_EQ(c.eq, c.a == c.b) << what;
        EXPECT_EQ(!c.eq, c.a != c.b) << what;
        EXPECT_EQ(c.gt, c.a > c.b) << what;
        EXPECT_EQ(c.ge, c.a >= c.b) << what;
        // Three lines are expected from five operators: <, > and >= each log once, while == and !=
        // stay silent.
        if (c.logs)
            EXPECT_EQ(std::string(kCompareError) + kCompareError + kCompareError, capture.Text(1)) << what;
        else
            EXPECT_EQ("", capture.Text(1)) << what;
    }
}

// The operands' states decide the result before any calculation, and the rules are not symmetric.
// Maximum + Invalid stays Maximum, but Invalid + 5 is Invalid; 0 * Invalid is 0, but 0 * Maximum
// is Maximum. Change one operator only with its rows at hand.
TEST(PENumberTest, ArithmeticWithStates)
{
    const PENumber z(0u), five(5u), ten(10u), three(3u);
    // Valid operands can produce states too: 3 - 10 gives Minimum and too large a result gives
    // Maximum. Shifts count whole bytes, so 5 << 9 is 5 * 2^72 and still fits, 5 << 10 would need
    // an eleventh byte, and 0x0102 >> 1 is 1. A negative count gives Invalid.
    struct Case { const char* what; PENumber result; const char* expected; } cases[] = {
        {"Min+Min", kMin + kMin, "Minimum"},
        {"Max+5", kMax + five, "Maximum"},
        {"5+Max", five + kMax, "Maximum"},
        {"Max+Inv", kMax + kInv, "Maximum"},
        {"Max+Min", kMax + kMin, "Invalid"},
        {"Min+5", kMin + five, "Invalid"},
        {"Inv+5", kInv + five, "Invalid"},
        {"Max-Min", kMax - kMin, "Maximum"},
        {"Min-5", kMin - five, "Minimum"},
        {"Min-Max", kMin - kMax, "Minimum"},
        {"Min-Min", kMin - kMin, "Invalid"},
        {"Max-5", kMax - five, "Invalid"},
        {"5-Inv", five - kInv, "Invalid"},
        {"3-10", three - ten, "Minimum"},
        {"10-10", ten - ten, "0"},
        {"Max*0", kMax * z, "Maximum"},
        {"0*Max", z * kMax, "Maximum"},
        {"Max*Min", kMax * kMin, "Minimum"},
        {"Min*Max", kMin * kMax, "Minimum"},
        {"Min*5", kMin * five, "Minimum"},
        {"Min*Min", kMin * kMin, "Invalid"},
        {"0*Inv", z * kInv, "0"},
        {"Inv*0", kInv * z, "0"},
        {"Inv*5", kInv * five, "Invalid"},
        {"Max/5", kMax / five, "Minimum"},
        {"5/Max", five / kMax, "Minimum"},
        {"Max/Max", kMax / kMax, "Invalid"},
        {"Min/5", kMin / five, "Invalid"},
        {"10/0", ten / z, "Invalid"},
        {"3/10", three / ten, "0"},
        {"10%3", ten % three, "1"},
        {"10%0", ten % z, "Invalid"},
        {"Max%5", kMax % five, "Maximum"},
        {"5%Max", five % kMax, "Invalid"},
        {"Inv%5", kInv % five, "Invalid"},
        {"Max<<1", kMax << 1, "Maximum"},
        {"Min<<1", kMin << 1, "Invalid"},
        {"5<<-1", five << -1, "Invalid"},
        {"0<<20", z << 20, "0"},
        {"5<<9", five << 9, "23611832414348226068480"},
        {"5<<10", five << 10, "Maximum"},
        {"0>>1", z >> 1, "0"},
        {"0x0102>>1", PENumber(0x0102u) >> 1, "1"},
        {"0x0102>>2", PENumber(0x0102u) >> 2, "0"},
        {"0x0102>>0", PENumber(0x0102u) >> 0, "258"},
        {"5>>-1", five >> -1, "Invalid"},
        {"Max>>1", kMax >> 1, "Invalid"},
    };
    // Compares text because a result that is a state would fail == even against the same state.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, S(c.result)) << c.what;
}

// Equal values made in different ways (leading zero bytes, text, arithmetic, shifts) are equal
// and hash alike, so keyed lookups find an identifier whatever made its value.
TEST(PENumberTest, EqualValuesHashAlike)
{
    // The shift moves by one byte, so 0x500 >> 1 is 5.
    const PENumber five[] = {PENumber(5u), Bytes({0, 0, 0, 5}), Bytes({5}), PENumber(CString("0x0005")),
                             PENumber(2u) + PENumber(3u), PENumber(0x500u) >> 1, PENumber(7u) - PENumber(2u)};
    for (const PENumber& a : five)
        for (const PENumber& b : five) {
            EXPECT_TRUE(a == b) << S(a) << " " << S(b);
            // Equal numbers must hash alike, or a hashed lookup would search the wrong bucket.
            EXPECT_EQ(a.Hash(), b.Hash()) << S(a) << " " << S(b);
        }
    // The two share their low byte 5, so a comparison that ignored the length or the higher bytes
    // would wrongly match.
    EXPECT_FALSE(PENumber(5u) == PENumber(0x105u));
    // + binds tighter than ==, so this compares 0 with the sum 0 + 1.
    EXPECT_FALSE(PENumber(0u) == Bytes({}) + PENumber(1u));
    EXPECT_TRUE(PENumber(0u) == Bytes({0, 0}));
    EXPECT_EQ(PENumber(0u).Hash(), Bytes({0, 0}).Hash());
    EXPECT_FALSE(kInv == kInv);
    EXPECT_FALSE(kMax == kMax);
}

TEST(PENumberTest, AssignmentDropsStatesCopyKeepsThem)
{
    const PENumber three(3u), ten(10u);
    // This is an initialisation, so the Minimum from 3 - 10 survives; the same expression assigned
    // to an existing number below becomes Invalid.
    PENumber kept = three - ten;
    EXPECT_TRUE(kept.IsMinimum());
    PENumber assigned(7u);
    assigned = three - ten;
    EXPECT_EQ("Invalid", S(assigned));
    assigned = kMax;
    EXPECT_EQ("Invalid", S(assigned));
    assigned = ten;
    EXPECT_EQ("10", S(assigned));

    PENumber top = Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    ++top;  // Maximum, assigned: Invalid
    EXPECT_EQ("Invalid", S(top));
    PENumber n(9u);
    // The postfix form returns the value from before the step.
    EXPECT_EQ("9", S(n++));
    EXPECT_EQ("10", S(n));
    n += PENumber(5u);
    EXPECT_EQ("15", S(n));
    // 15 - 20 gives Minimum, and storing it back goes through assignment, which leaves Invalid.
    // The compound operators therefore never leave Maximum or Minimum behind in these checks.
    n -= PENumber(20u);
    EXPECT_EQ("Invalid", S(n));
    n = PENumber(0x123456u);
    // 0x123456 loses its low byte and becomes 0x1234 = 4660. Shifting back gives 0x123400, not the
    // old value, and dividing by 0x100 has the same effect as one byte shift right.
    n >>= 1;
    EXPECT_EQ("4660", S(n));
    n <<= 1;
    EXPECT_EQ(0x123400u, n.ToULong());
    n /= PENumber(0x100u);
    EXPECT_EQ(0x1234u, n.ToULong());
}

#if defined(__SIZEOF_INT128__)
// Differential check of valid arithmetic against the compiler's 128-bit integers.
typedef unsigned __int128 u128;
// The largest ten-byte value; a result above it is expected to read "Maximum".
const u128 kTop = (u128(1) << 80) - 1;

// Takes digits from the low end and puts each in front. Zero needs its own branch because the loop
// would give an empty text.
std::string Decimal(u128 v)
{
    if (v == 0)
        return "0";
    std::string s;
    while (v) {
        s.insert(s.begin(), char('0' + int(v % 10)));
        v /= 10;
    }
    return s;
}

// Fills from b[9] downwards, so the lowest byte lands last as the constructor expects. It passes
// all ten bytes, which makes small values arrive with leading zeros.
PENumber FromWide(u128 v)
{
    unsigned char b[10];
    for (int i = 9; i >= 0; --i, v >>= 8)
        b[i] = static_cast<unsigned char>(v);
    return PENumber(b, 10);
}

// Uses 0 to 10 bytes, so a value stays below 2^80 and the largest shift, 80 bits, is within the
// 128-bit type.
u128 RandomValue(std::mt19937_64& rng)
{
    int bytes = int(rng() % 11);
    u128 v = 0;
    switch (rng() % 4) {
    case 0:  // all ones: the carry and borrow edges
        v = bytes == 0 ? 0 : ((u128(1) << (8 * bytes)) - 1);
        break;
    case 1:  // a single byte at the top
        v = bytes == 0 ? 0 : (u128(rng() % 256) << (8 * (bytes - 1)));
        break;
    default:
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | (rng() & 0xFF);
        break;
    }
    return v;
}

TEST(PENumberTest, MatchesWideIntegersOnValidOperands)
{
    // The fixed seed repeats the same operands on each run, so a failure can be reproduced.
    std::mt19937_64 rng(1998);
    for (int i = 0; i < 5000; ++i) {
        u128 a = RandomValue(rng), b = RandomValue(rng);
        PENumber na = FromWide(a), nb = FromWide(b);
        std::string ctx = Decimal(a) + " , " + Decimal(b);
        ASSERT_EQ(Decimal(a), S(na));
        // Two values below 2^80 cannot overflow 128 bits when added, so the plain sum can be
        // compared with kTop.
        ASSERT_EQ(a + b > kTop ? "Maximum" : Decimal(a + b), S(na + nb)) << "+ " << ctx;
        ASSERT_EQ(b > a ? "Minimum" : Decimal(a - b), S(na - nb)) << "- " << ctx;
        // A product may need 160 bits and would wrap, so overflow is found by division: b is too
        // large when it exceeds kTop / a. The test for a != 0 comes first to avoid dividing by
        // zero.
        bool over = a != 0 && b > kTop / a;
        ASSERT_EQ(over ? "Maximum" : Decimal(a * b), S(na * nb)) << "* " << ctx;
        // The conditional also keeps the 128-bit division from running with b == 0.
        ASSERT_EQ(b == 0 ? "Invalid" : Decimal(a / b), S(na / nb)) << "/ " << ctx;
        ASSERT_EQ(b == 0 ? "Invalid" : Decimal(a % b), S(na % nb)) << "% " << ctx;
        // Counts run from 0 to 11, past the ten bytes of the number, yet at most 88 bits for the
        // wide type.
        int n = int(rng() % 12);
        // From ten bytes on, any value but 0 overflows; below that, a must not exceed what still
        // fits after the shift.
        bool shlOver = a != 0 && (n >= 10 || a > (kTop >> (8 * n)));
        ASSERT_EQ(shlOver ? "Maximum" : Decimal(a << (8 * n)), S(na << n)) << "<< " << n << " " << ctx;
        ASSERT_EQ(Decimal(a >> (8 * n)), S(na >> n)) << ">> " << n << " " << ctx;
        ASSERT_EQ(a < b, na < nb) << ctx;
        ASSERT_EQ(a == b, na == nb) << ctx;
        ASSERT_EQ(a > b, na > nb) << ctx;
        ASSERT_EQ(uint32_t(a), na.ToULong()) << ctx;
        // Writing ten bytes and reading them back must give the same number.
        unsigned char out[10];
        na.ToBytes(10, out);
        ASSERT_EQ(Decimal(a), S(PENumber(out, 10)));
    }
}
#endif

}  // namespace
