/*
 * Checks CTime and CTimeSpan as value types: building a time from its fields and reading them
 * back, adding and subtracting spans, splitting a span into parts, and formatting. The tables pair
 * each input with its expected parts, and the failing year or number of seconds is printed with a
 * mismatch.
 */
#include "CTime.h"

#include <gtest/gtest.h>

namespace {

TEST(CTimeTest, FieldsRoundTripAndWeekday)
{
    // Weekdays count from 1 for Sunday, so a Friday is 6 and a Tuesday is 3.
    struct Case { int y, mo, d, h, mi, s, weekday; } cases[] = {
        {1999, 3, 5, 13, 5, 0, 6},     // a Friday
        {2000, 2, 29, 0, 0, 0, 3},     // leap day, a Tuesday
        {2024, 12, 31, 23, 59, 59, 3},
        {1970, 1, 2, 0, 0, 0, 6},
        {2037, 1, 1, 12, 0, 0, 5},
        {2040, 6, 15, 8, 30, 15, 6},   // past 2038: needs 64-bit time
    };
    for (const Case& c : cases) {
        CTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(c.y, t.GetYear()) << c.y;
        EXPECT_EQ(c.mo, t.GetMonth()) << c.y;
        EXPECT_EQ(c.d, t.GetDay()) << c.y;
        EXPECT_EQ(c.h, t.GetHour()) << c.y;
        EXPECT_EQ(c.mi, t.GetMinute()) << c.y;
        EXPECT_EQ(c.s, t.GetSecond()) << c.y;
        EXPECT_EQ(c.weekday, t.GetDayOfWeek()) << c.y;
    }
}

TEST(CTimeTest, ArithmeticAndComparison)
{
    CTime a(2001, 1, 31, 12, 0, 0);
    // One day, 2:03:04 after noon on 31 January is 14:03:04 on 1 February, so the month rolls over
    // as well.
    CTime b = a + CTimeSpan(1, 2, 3, 4);
    EXPECT_EQ(2, b.GetMonth());
    EXPECT_EQ(1, b.GetDay());
    EXPECT_EQ(14, b.GetHour());
    CTimeSpan d = b - a;
    EXPECT_EQ(1, d.GetDays());
    // The total counts whole days in, 24 + 2 = 26, while GetHours gives just the 2 left over.
    EXPECT_EQ(26, d.GetTotalHours());
    EXPECT_EQ(2, d.GetHours());
    EXPECT_EQ(3, d.GetMinutes());
    EXPECT_EQ(4, d.GetSeconds());
    EXPECT_TRUE(a < b);
    // 93784 = 86400 + 2 * 3600 + 3 * 60 + 4, the same span in seconds.
    EXPECT_TRUE(b - CTimeSpan(93784) == a);
    // Out-of-range fields carry over.
    CTime carried(2001, 13, 1, 0, 0, 0);
    EXPECT_EQ(2002, carried.GetYear());
    EXPECT_EQ(1, carried.GetMonth());
}

TEST(CTimeTest, SpanAccessorsTruncateTowardZero)
{
    // For -90061 = -(86400 + 3600 + 60 + 1) each part carries the sign, and the day is -1, not -2
    // as rounding down would give. The last two rows do not fit in 32 bits.
    struct Case { long long secs; long long days, totalHours; int hours, minutes, seconds; } cases[] = {
        {-90061, -1, -25, -1, -1, -1},
        {90061, 1, 25, 1, 1, 1},
        {0, 0, 0, 0, 0, 0},
        {-59, 0, 0, 0, 0, -59},
        {(1LL << 31) + 5, 24855, 596523, 3, 14, 13},
        {1LL << 40, 12725829, 305419896, 0, 36, 16},
    };
    for (const Case& c : cases) {
        CTimeSpan s(c.secs);
        EXPECT_EQ(c.days, s.GetDays()) << c.secs;
        EXPECT_EQ(c.totalHours, s.GetTotalHours()) << c.secs;
        EXPECT_EQ(c.hours, s.GetHours()) << c.secs;
        EXPECT_EQ(c.minutes, s.GetMinutes()) << c.secs;
        EXPECT_EQ(c.seconds, s.GetSeconds()) << c.secs;
        EXPECT_EQ(c.secs, s.GetTotalSeconds());
    }
}

TEST(CTimeTest, Format)
{
    CTime t(1999, 3, 5, 13, 5, 9);
    EXPECT_STREQ("1999/03/05 13:05:09", t.Format("%Y/%m/%d %H:%M:%S"));
    EXPECT_STREQ("Fri", t.Format("%a"));
    EXPECT_STREQ("", t.Format(""));
    EXPECT_STREQ("", t.Format(nullptr));
    // The result is 500 spaces plus a four-digit year, 504 characters, so long output must not be
    // cut off.
    CString wide(' ', 500);
    CString f = t.Format((wide + "%Y").GetString());
    EXPECT_EQ(504, f.GetLength());
}

}  // namespace
