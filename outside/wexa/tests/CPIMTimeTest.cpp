/*
 * Checks a date class that covers 1901 to 2099 and has an empty value for everything else. Tables
 * of cases pair dates with expected fields or results, and a failing row prints its date. The
 * tests share no objects, but the fixed clock is static to CPIMTime, so the test that sets it also
 * has to clear it.
 */
#include "CPIMTime.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(CPIMTimeTest, CheckDateHoldsTheRangeAndTheCalendar)
{
    // Both ends of the range sit beside the first day outside it. 2000 is divisible by 400 and so
    // has a 29 February.
    struct Case { int y, m, d, valid; } cases[] = {
        {1900, 12, 31, 0}, {1901, 1, 1, 1},   {2099, 12, 31, 1}, {2100, 1, 1, 0},
        {2000, 2, 29, 1},  {1999, 2, 29, 0},  {2004, 2, 29, 1},  {2001, 2, 29, 0},
        {1999, 4, 31, 0},  {1999, 0, 1, 0},   {1999, 13, 1, 0},  {1999, 1, 0, 0},
        {1999, 1, 32, 0},  {-1, 1, 1, 0},     {2099, 2, 28, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.valid, CPIMTime::CheckDate(c.y, c.m, c.d) != 0) << c.y << "-" << c.m << "-" << c.d;
}

TEST(CPIMTimeTest, FieldsAndWeekdayAtBothEndsAndBetween)
{
    // wday counts from Sunday as 1, so Tuesday is 3. The 1970 row starts one second after midnight
    // because a count of 0 means empty; the 1969 row has the count -1 and shows that counts below
    // zero still give the right fields.
    struct Case { int y, m, d, hh, mm, ss, wday, daysInMonth; } cases[] = {
        {1901, 1, 1, 0, 0, 0, 3, 31},      // a Tuesday
        {2099, 12, 31, 23, 59, 59, 5, 31}, // a Thursday
        {1999, 3, 5, 13, 5, 9, 6, 31},     // a Friday
        {2000, 12, 31, 0, 0, 0, 1, 31},    // a Sunday
        {2000, 2, 29, 12, 0, 0, 3, 29},
        {1970, 1, 1, 0, 0, 1, 5, 31},
        {1969, 12, 31, 23, 59, 59, 4, 31},
        {2099, 2, 1, 6, 7, 8, 1, 28},
    };
    for (const Case& c : cases) {
        CPIMTime t(c.y, c.m, c.d, c.hh, c.mm, c.ss);
        ASSERT_FALSE(t.IsEmpty()) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(c.y, t.GetYear());
        EXPECT_EQ(c.m, t.GetMonth());
        EXPECT_EQ(c.d, t.GetDay());
        EXPECT_EQ(c.hh, t.GetHour());
        EXPECT_EQ(c.mm, t.GetMinute());
        EXPECT_EQ(c.ss, t.GetSecond());
        EXPECT_EQ(c.wday, t.GetDayOfWeek()) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(c.daysInMonth, t.GetDaysInMonth());
        // The count round-trips.
        EXPECT_EQ(t, CPIMTime(t.GetTime()));
    }
}

TEST(CPIMTimeTest, InvalidFieldsGiveAnEmptyTime)
{
    // A field out of range makes the whole time empty; hour 24 or second 60 does not roll over
    // into the next unit.
    struct Case { int y, m, d, hh, mm, ss; } cases[] = {
        {1900, 12, 31, 23, 59, 59}, {2100, 1, 1, 0, 0, 0}, {1999, 2, 29, 0, 0, 0},
        {1999, 1, 1, 24, 0, 0},     {1999, 1, 1, 0, 60, 0}, {1999, 1, 1, 0, 0, 60},
        {1999, 1, 1, -1, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(CPIMTime(c.y, c.m, c.d, c.hh, c.mm, c.ss).IsEmpty()) << c.y << " " << c.hh;
}

TEST(CPIMTimeTest, EmptyTimeComparesLowestAndStaysEmpty)
{
    CPIMTime empty;
    CPIMTime first(1901, 1, 1, 0, 0, 0);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty, CPIMTime());
    // Empty sorts below the first valid date although its count is 0 and the count of 1901 is
    // negative, so comparing the counts alone would give the wrong order.
    EXPECT_LT(empty, first);
    EXPECT_NE(empty, first);
    EXPECT_EQ(0, empty.GetYear());
    EXPECT_EQ(0, empty.GetDayOfWeek());
    EXPECT_EQ(0, empty.GetTime());
    // Adding a day leaves an empty time empty, CalculateDate reports failure, and subtracting an
    // empty time gives a zero span, not the distance from 1970.
    EXPECT_TRUE((empty + CPIMTimeSpan(1, 0, 0, 0)).IsEmpty());
    EXPECT_EQ(0, empty.CalculateDate(1));
    EXPECT_EQ(CPIMTimeSpan(0), first - empty);
    EXPECT_STREQ("", empty.Format("%Y").GetString());

    CPIMTime t = first;
    t = 0L;
    EXPECT_TRUE(t.IsEmpty());
    t = 86400L;   // a non-zero long is a count
    EXPECT_EQ(CPIMTime(1970, 1, 2, 0, 0, 0), t);
    EXPECT_TRUE(CPIMTime(0LL).IsEmpty());
    EXPECT_EQ(CPIMTime(1969, 12, 31, 23, 59, 59), CPIMTime(-1LL));
}

TEST(CPIMTimeTest, SystemTimeAndNow)
{
    SYSTEMTIME st = {};
    st.wYear = 2001;
    st.wMonth = 9;
    st.wDay = 30;
    st.wHour = 22;
    st.wMinute = 1;
    st.wSecond = 2;
    EXPECT_EQ(CPIMTime(2001, 9, 30, 22, 1, 2), CPIMTime(st));
    CPIMTime now = CPIMTime::GetTickCount();
    EXPECT_FALSE(now.IsEmpty());
    EXPECT_NE(0, CPIMTime::CheckDate(now.GetYear(), now.GetMonth(), now.GetDay()));
    // A fixed "now" until an empty time gives the clock back.
    CPIMTime::FixTickCount(CPIMTime(2024, 5, 15, 10, 0, 0));
    EXPECT_EQ(CPIMTime(2024, 5, 15, 10, 0, 0), CPIMTime::GetTickCount());
    CPIMTime::FixTickCount(CPIMTime());
    EXPECT_LE(now, CPIMTime::GetTickCount());
}

TEST(CPIMTimeTest, SpansAndArithmetic)
{
    // 90061 is 86400 + 3600 + 60 + 1, one of each unit.
    EXPECT_EQ(CPIMTimeSpan(-90061), CPIMTimeSpan(-1, -1, -1, -1));
    EXPECT_EQ(CPIMTimeSpan(90061), CPIMTimeSpan(1, 1, 1, 1));
    EXPECT_EQ(CPIMTimeSpan(3), CPIMTimeSpan(5) - CPIMTimeSpan(2));
    EXPECT_EQ(CPIMTimeSpan(-5), -CPIMTimeSpan(5));
    EXPECT_LT(CPIMTimeSpan(-1), CPIMTimeSpan(0));
    // Large spans keep 64 bits.
    const long long big = (1LL << 40) + 7;
    EXPECT_EQ(big, CPIMTimeSpan(big).m_timeSpan);
    // 25000 days are 2160000000 seconds, past the 32-bit limit of 2147483647, and long has 32 bits
    // on Windows, so the product must be formed in 64 bits.
    EXPECT_EQ(CPIMTimeSpan(25000L, 0, 0, 0).m_timeSpan, 25000LL * 86400);

    CPIMTime a(1999, 12, 31, 23, 0, 0);
    CPIMTime b = a + CPIMTimeSpan(0, 2, 30, 0);
    EXPECT_EQ(CPIMTime(2000, 1, 1, 1, 30, 0), b);
    EXPECT_EQ(CPIMTimeSpan(0, 2, 30, 0), b - a);
    EXPECT_EQ(-(b - a), a - b);
    b -= CPIMTimeSpan(1, 0, 0, 0);
    EXPECT_EQ(CPIMTime(1999, 12, 31, 1, 30, 0), b);
    CPIMTime last(2099, 12, 31, 23, 59, 59);
    CPIMTime first(1901, 1, 1, 0, 0, 0);
    EXPECT_EQ(last.GetTime() - first.GetTime(), (last - first).m_timeSpan);
}

TEST(CPIMTimeTest, CalculateDateAndMonthStayInRange)
{
    // A day that the target month lacks is cut to its last day: 31 January plus one month gives 29
    // February in 2000 and 28 February in 1999. 1901-01-01 plus 72683 days is exactly the last day
    // of 2099, and one day more fails.
    struct Case { int y, m, d; long days, months; int ok; int ey, em, ed; } cases[] = {
        {2099, 12, 31, 1, 0, 0, 2099, 12, 31},
        {2099, 12, 30, 1, 0, 1, 2099, 12, 31},
        {1901, 1, 1, -1, 0, 0, 1901, 1, 1},
        {1901, 1, 2, -1, 0, 1, 1901, 1, 1},
        {2000, 2, 28, 1, 0, 1, 2000, 2, 29},
        {1999, 2, 28, 1, 0, 1, 1999, 3, 1},
        {2000, 1, 31, 0, 1, 1, 2000, 2, 29},
        {1999, 1, 31, 0, 1, 1, 1999, 2, 28},
        {1999, 3, 31, 0, -1, 1, 1999, 2, 28},
        {1999, 5, 15, 0, -17, 1, 1997, 12, 15},
        {2099, 12, 1, 0, 1, 0, 2099, 12, 1},
        {1901, 1, 31, 0, -1, 0, 1901, 1, 31},
        {1901, 1, 1, 72683, 0, 1, 2099, 12, 31},
        {1901, 1, 1, 72684, 0, 0, 1901, 1, 1},
    };
    for (const Case& c : cases) {
        CPIMTime t(c.y, c.m, c.d, 10, 20, 30);
        const int ok = c.months ? t.CalculateMonth(c.months) : t.CalculateDate(c.days);
        EXPECT_EQ(c.ok, ok != 0) << c.y << "-" << c.m << "-" << c.d << " " << c.days << " " << c.months;
        // For a refused step the expected date is the starting one, so this also checks that
        // failure changes nothing. The time of day is kept either way.
        EXPECT_EQ(CPIMTime(c.ey, c.em, c.ed, 10, 20, 30), t) << c.y << "-" << c.m << "-" << c.d;
    }
}

TEST(CPIMTimeTest, FormatUsesTheSuiteTokensOnTheTwentyFourHourClock)
{
    CPIMTime t(1999, 3, 5, 13, 5, 9);
    EXPECT_STREQ("1999/03/05 13:05 Fri", t.Format("%Y/%m/%d %PIMTIME %a").GetString());
    // The month has no leading zero here, unlike %m above, and the kanji are expected as Shift-JIS
    // bytes.
    EXPECT_STREQ("1999\x94\x4E 3\x8C\x8E", t.Format("%PIMYEAR %PIMMONTH").GetString());   // 1999年 3月
    EXPECT_STREQ("13", t.Format("%PIMHOUR").GetString());
}

}  // namespace
