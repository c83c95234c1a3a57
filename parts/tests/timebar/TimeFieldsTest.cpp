// Times read by their fields alone (the empty time, day numbers, counts of seconds), as the
// parts compare and measure them, against the data library's own count.
#include <gtest/gtest.h>

#include "CPIMTime.h"
#include "PartsPortable.h"

TEST(TimeFieldsTest, CountsByFieldsAgreeWithTheLibrary)
{
    const CPIMTime first(1901, 1, 1, 0, 0, 0);
    const CPIMTime last(2099, 12, 31, 23, 59, 59);
    const CPIMTime times[] = {
        first - CPIMTimeSpan(0, 0, 0, 1),        // 1900-12-31 23:59:59, next to the range
        first,
        CPIMTime(1969, 12, 31, 23, 59, 59),
        CPIMTime(1970, 1, 1, 0, 0, 0),
        CPIMTime(2000, 2, 29, 12, 34, 56),
        CPIMTime(2024, 3, 1, 0, 0, 1),
        last,
        last + CPIMTimeSpan(0, 0, 0, 1),         // 2100-01-01 00:00, next to the range
    };
    for (const CPIMTime& t : times) {
        SCOPED_TRACE(t.GetTime());
        EXPECT_FALSE(IsEmptyTime(t));
        EXPECT_EQ(t.GetTime(), SecondsOfTime(t));
        const long long c = t.GetTime();
        EXPECT_EQ(c >= 0 ? c / 86400 : -((-c + 86399) / 86400), DayNumberOfTime(t));
        if (first <= t && t <= last)
            EXPECT_TRUE(TimeOfSeconds(SecondsOfTime(t)) == t);
        else
            EXPECT_TRUE(IsEmptyTime(TimeOfSeconds(SecondsOfTime(t))));
    }
    EXPECT_TRUE(IsEmptyTime(CPIMTime()));
    CPIMTime cleared = first;
    cleared = 0L;
    EXPECT_TRUE(IsEmptyTime(cleared));
    EXPECT_TRUE(IsEmptyTime(CPIMTime(2100, 1, 1, 0, 0, 0)));   // refused by the library
}
