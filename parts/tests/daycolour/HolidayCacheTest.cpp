// The library-wide caches: the anniversary records and the month masks.
#include <gtest/gtest.h>

#include <cstring>

#include "DayColourDb.h"
#include "PIMDColor.h"

namespace {

const MemorialData& Memorial(int i)
{
    return *static_cast<const MemorialData*>(nMemorialAry.GetAt(i));
}

unsigned int Bits(std::initializer_list<int> days)
{
    unsigned int word = 0;
    for (int d : days)
        word |= 1u << (d - 1);
    return word;
}

class HolidayCacheTest : public ::testing::Test {
protected:
    void SetUp() override { std::memset(m_DllHolidayFgTbl, 0, sizeof m_DllHolidayFgTbl); }
    void TearDown() override { GetMemorialData(0, nullptr); }
};

}  // namespace

// Holiday anniversaries with flag 0x204 and dated holidays with flag 0x203 are taken, the
// dated ones with the month counted from 0; the rest is passed over.
TEST_F(HolidayCacheTest, MemorialDataKeepsHolidaysOnly)
{
    DayColourDb data;
    data.Anniversary(1980, 5, 5, 1, "子供");
    data.Anniversary(1980, 6, 6, 0, "not a holiday");
    data.Anniversary(1980, 7, 7, 1, "other flag", 0x205);
    data.RuleAnniversary("010202", 1, "成人");
    data.RuleAnniversary("019901", 1, "no such week");
    data.Holiday(2024, 3, 20);
    data.Holiday(2024, 4, 1, 0x202);
    ASSERT_EQ(1, GetMemorialData(data.db, &data.obj));
    ASSERT_EQ(3, nMemorialAry.GetSize());
    const MemorialData& a = Memorial(0);
    EXPECT_EQ(0, a.year);
    EXPECT_EQ(5, a.month);
    EXPECT_EQ(5, a.day);
    EXPECT_EQ(0, a.weekday);
    EXPECT_STREQ("子供", a.name);
    EXPECT_EQ(1, a.holiday);
    const MemorialData& r = Memorial(1);
    EXPECT_EQ(1, r.month);
    EXPECT_EQ(2, r.day);
    EXPECT_EQ(2, r.weekday);
    const MemorialData& h = Memorial(2);
    EXPECT_EQ(2024, h.year);
    EXPECT_EQ(2, h.month);
    EXPECT_EQ(20, h.day);
    EXPECT_TRUE(h.name.IsEmpty());

    EXPECT_EQ(0, GetMemorialData(data.db + 100, &data.obj));
    EXPECT_EQ(0, nMemorialAry.GetSize());
    EXPECT_EQ(0, GetMemorialData(data.db, nullptr));
}

TEST_F(HolidayCacheTest, HolidaysOfAMonthAsBytes)
{
    DayColourDb data;
    data.Weekly(1, 2);
    data.Weekly(4, 1);                   // Wednesdays
    data.RuleAnniversary("050202", 1);   // second Monday of May: 2024-05-13
    data.Anniversary(1980, 5, 5, 1);
    data.Holiday(2024, 5, 22);           // dated holidays are not applied here
    BYTE days[31];
    std::memset(days, 7, sizeof days);
    GetHolidayOfMonth(data.db, &data.obj, 2024, 5, days);
    for (int d = 1; d <= 31; ++d) {
        const bool holiday = d == 1 || d == 8 || d == 15 || d == 22 || d == 29 || d == 13 || d == 5;
        EXPECT_EQ(holiday ? 1 : 0, days[d - 1]) << d;
    }
    GetHolidayOfMonth(data.db, &data.obj, 2024, 13, days);
    for (BYTE b : days)
        EXPECT_EQ(0, b);
    // No database object: the default weekly holiday (Sundays) only, nothing read.
    GetHolidayOfMonth(data.db, nullptr, 2024, 5, days);
    EXPECT_EQ(1, days[4]);
    EXPECT_EQ(0, days[12]);
    EXPECT_EQ(1, days[25]);
}

TEST_F(HolidayCacheTest, MonthMasks)
{
    DayColourDb data;
    data.Weekly(1, 2);
    data.Weekly(7, 1);                   // Saturdays
    data.RuleAnniversary("090302", 1);   // third Monday of September: 2024-09-16
    data.RuleAnniversary("060504", 1);   // no fifth Wednesday in June 2024
    data.Anniversary(1980, 9, 23, 1);
    data.Holiday(2024, 9, 21);           // a Saturday: toggled off
    data.Holiday(2024, 9, 24);           // toggled on
    data.Holiday(2025, 9, 1);
    // June 2024 begins on a Saturday, the weekly holiday: days 1, 8, 15, 22, 29.
    EXPECT_EQ(0x80000000u | Bits({1, 8, 15, 22, 29}),
              GetHolidayOfMonthBit(data.db, &data.obj, 2024, 6));
    EXPECT_EQ(data.db, m_HolidayDBid);
    // September 2024 begins on a Sunday: the day after the weekly holiday's weekday.
    EXPECT_EQ(0x80000000u | Bits({7, 14, 28, 16, 23, 24}),
              GetHolidayOfMonthBit(data.db, &data.obj, 2024, 9));
    EXPECT_EQ(0x80000000u | Bits({7, 14, 28, 16, 23, 24}), m_DllHolidayFgTbl[123][8]);

    // Cached: a new holiday shows only after the cache is reloaded.
    data.Holiday(2024, 9, 2);
    EXPECT_EQ(0x80000000u | Bits({7, 14, 28, 16, 23, 24}),
              GetHolidayOfMonthBit(data.db, &data.obj, 2024, 9));
    ASSERT_EQ(1u, InitGetHolidayOfMonthCash(data.db, &data.obj));
    EXPECT_EQ(0u, m_DllHolidayFgTbl[123][8]);
    EXPECT_EQ(0x80000000u | Bits({2, 7, 14, 28, 16, 23, 24}),
              GetHolidayOfMonthBit(data.db, &data.obj, 2024, 9));

    // Outside the months and years of the table: 0, and nothing is cached.
    EXPECT_EQ(0u, GetHolidayOfMonthBit(data.db, &data.obj, 2024, 0));
    EXPECT_EQ(0u, GetHolidayOfMonthBit(data.db, &data.obj, 2024, 13));
    EXPECT_EQ(0u, GetHolidayOfMonthBit(data.db, &data.obj, 1900, 12));
    EXPECT_EQ(0u, GetHolidayOfMonthBit(data.db, &data.obj, 2101, 1));
    EXPECT_EQ(0u, GetHolidayOfMonthBit(data.db, &data.obj, -5000, 1));
    EXPECT_EQ(0x80000000u | Bits({5, 12, 19, 26}), GetHolidayOfMonthBit(data.db, &data.obj, 1901, 1));
    EXPECT_EQ(0x80000000u | Bits({5, 12, 19, 26}), m_DllHolidayFgTbl[0][0]);
    EXPECT_EQ(0x80000000u | Bits({2, 9, 16, 23, 30}), GetHolidayOfMonthBit(data.db, &data.obj, 2099, 5));
    // The table's last year lies past the dates of the data library: 2100 begins on a
    // Friday, its December on a Wednesday; September has its anniversaries.
    EXPECT_EQ(0x80000000u | Bits({2, 9, 16, 23, 30}), GetHolidayOfMonthBit(data.db, &data.obj, 2100, 1));
    EXPECT_EQ(0x80000000u | Bits({4, 11, 18, 25}), GetHolidayOfMonthBit(data.db, &data.obj, 2100, 12));
    EXPECT_EQ(0x80000000u | Bits({4, 11, 18, 25}), m_DllHolidayFgTbl[199][11]);
    EXPECT_EQ(0x80000000u | Bits({4, 11, 18, 25, 20, 23}),   // 1 September 2100: a Wednesday
              GetHolidayOfMonthBit(data.db, &data.obj, 2100, 9));
    BYTE days[31];
    GetHolidayOfMonth(data.db, &data.obj, 2100, 9, days);
    for (int d = 1; d <= 31; ++d)
        EXPECT_EQ(d == 4 || d == 11 || d == 18 || d == 25 || d == 20 || d == 23 ? 1 : 0, days[d - 1]) << d;
}

// Another database reloads; a reload that fails keeps nothing under the old database, and
// a month is never computed from another database's records.
TEST_F(HolidayCacheTest, MasksBelongToTheirDatabase)
{
    DayColourDb one;
    one.Weekly(1, 2);
    one.Holiday(2024, 5, 2);
    const long first = one.db;
    const long second = one.obj.CreateDB("second");
    one.obj.FukuroLockOpen(second, 0x3007);
    one.obj.ClearTip();
    one.obj.SetTipFlag(0x203);
    one.obj.SetDate(Day(2024, 5, 9));
    long id = 0;
    one.obj.PutTip(second, 0x3007, &id);
    one.obj.FukuroClose(second, 0x3007);
    one.obj.EstFileWriteLong(second, "Main", "HolidayOfWeek1", 2);

    EXPECT_EQ(0x80000000u | Bits({2}), GetHolidayOfMonthBit(first, &one.obj, 2024, 5));
    EXPECT_EQ(0x80000000u | Bits({9}), GetHolidayOfMonthBit(second, &one.obj, 2024, 5));
    EXPECT_EQ(second, m_HolidayDBid);
    EXPECT_EQ(0x80000000u | Bits({2}), GetHolidayOfMonthBit(first, &one.obj, 2024, 5));

    // A database that cannot be read: the answer is not kept under the database cached.
    const long missing = 999;
    const UINT word = GetHolidayOfMonthBit(missing, &one.obj, 2024, 6);
    EXPECT_EQ(0x80000000u, word & 0x80000000u);
    EXPECT_EQ(first, m_HolidayDBid);
    EXPECT_EQ(0u, m_DllHolidayFgTbl[123][5]);
    // ... nor is June of the cached database then computed from an emptied record list.
    one.Holiday(2024, 6, 4);
    InitGetHolidayOfMonthCash(first, &one.obj);
    GetHolidayOfMonthBit(missing, &one.obj, 2024, 7);
    EXPECT_EQ(0x80000000u | Bits({4}), GetHolidayOfMonthBit(first, &one.obj, 2024, 6));
    // GetHolidayOfMonth loads another database's records; the cached one is read again.
    BYTE days[31];
    GetHolidayOfMonth(second, &one.obj, 2024, 8, days);
    one.Holiday(2024, 8, 6);
    EXPECT_EQ(0x80000000u | Bits({6}), GetHolidayOfMonthBit(first, &one.obj, 2024, 8));
}

TEST_F(HolidayCacheTest, NoDatabaseObject)
{
    m_HolidayDBid = 42;
    EXPECT_EQ(0x80000000u, GetHolidayOfMonthBit(42, nullptr, 2024, 5));
    EXPECT_EQ(0x80000000u, m_DllHolidayFgTbl[123][4]);
    // For a database other than the cached one the answer is the same but not kept.
    EXPECT_EQ(0x80000000u, GetHolidayOfMonthBit(7, nullptr, 2024, 6));
    EXPECT_EQ(0u, m_DllHolidayFgTbl[123][5]);
    EXPECT_EQ(42, m_HolidayDBid);
    EXPECT_EQ(0u, InitGetHolidayOfMonthCash(7, nullptr));
    EXPECT_EQ(42, m_HolidayDBid);
    m_HolidayDBid = 0;
}
