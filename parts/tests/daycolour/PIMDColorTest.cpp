// The colour service: the colour rule, the ring of day records, the window of months and
// its filling from the holiday and anniversary containers, the month pop-up.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DayColourDb.h"
#include "ObjectLayout.h"
#include "PIMDColor.h"

namespace {

const DWORD kHoliday = 0x20000FF;
const DWORD kBlack = 0x2000000;
// Sunday shares the holiday colour; Saturday is blue.
const DWORD kWeek[7] = {0x20000FF, 0x2111111, 0x2222222, 0x2333333, 0x2444444, 0x2555555, 0x2FF0000};

class DayColourTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearColourSettings();
        SetColourSetting("HolidayColor", kHoliday);
        for (int i = 0; i < 7; ++i)
            SetColourSetting(("ColorDayOfWeek" + std::to_string(i + 1)).c_str(), kWeek[i]);
    }
    void TearDown() override { ClearColourSettings(); }

    // CPIMDColor is large (two rings of 190 records): on the heap.
    std::unique_ptr<CPIMDColor> colour{new CPIMDColor};
};

_dateInfo Info(const CPIMTime& date, int holiday = 0, int anniversary = 0, int annHoliday = 0,
               long position = 0)
{
    _dateInfo r;
    r.holiday = holiday;
    r.anniversary = anniversary;
    r.anniversaryHoliday = annHoliday;
    r.date = date;
    r.position = position;
    return r;
}

std::string Text(const CPIMTime& t)
{
    return t.IsEmpty() ? "empty" : std::string(t.Format("%Y-%m-%d %H:%M").GetString());
}

}  // namespace

TEST_F(DayColourTest, RoundingFrameAndInvertedColours)
{
    const int levels[][2] = {{-5, 0}, {0, 0}, {1, 49}, {49, 49}, {50, 99}, {99, 99}, {100, 156},
                             {156, 156}, {157, 206}, {206, 206}, {207, 255}, {255, 255}, {305, 255}};
    for (const auto& l : levels)
        EXPECT_EQ(l[1], colour->RoundRGBValue(l[0])) << l[0];
    SetColourSetting("MonthColor03", 0x265CCCC);   // red 204, green 204, blue 101
    EXPECT_EQ(0x29CFFFFu, colour->GetMonthFrameColor(3));   // 254, 254, 151 rounded
    SetColourSetting("MonthColor04", 0x2000A00);   // 0, 10, 0
    EXPECT_EQ(0x2636363u, colour->GetMonthFrameColor(4));
    EXPECT_EQ(0x2FFFFFFu, colour->GetInvertColor(0x2000000));
    EXPECT_EQ(0x1234567u ^ 0xFFFFFFu, colour->GetInvertColor(0x1234567));
    EXPECT_EQ(kBlack, colour->GetAnniversaryColor());
    EXPECT_EQ(kHoliday, colour->GetHolidayColor());
    EXPECT_EQ(kWeek[6], colour->GetWeekColor(6));
}

// Every combination of the four sources of a colour.
TEST_F(DayColourTest, ColourRuleToggles)
{
    DayColourDb data;
    data.Weekly(1, 1);   // Sunday, whose colour is the holiday colour
    data.Weekly(7, 1);   // Saturday, blue
    struct Case {
        CPIMTime date;
        int listed, anniversary, annHoliday;
        DWORD expected;
    } cases[] = {
        {Day(2024, 6, 12), 0, 0, 0, kWeek[3]},   // an ordinary Wednesday
        {Day(2024, 6, 12), 1, 0, 0, kHoliday},   // listed: a holiday
        {Day(2024, 6, 12), 0, 1, 0, kWeek[3]},   // an anniversary that is no holiday
        {Day(2024, 6, 12), 0, 1, 1, kHoliday},   // a holiday anniversary
        {Day(2024, 6, 12), 1, 1, 1, kWeek[3]},   // ... listed: a working day again
        {Day(2024, 6, 15), 0, 0, 0, kHoliday},   // weekly Saturday
        {Day(2024, 6, 15), 1, 0, 0, kWeek[6]},   // listed weekly Saturday: its own colour
        {Day(2024, 6, 16), 1, 0, 0, kBlack},     // listed Sunday: its colour is the holiday's
        {Day(2024, 6, 16), 0, 1, 0, kHoliday},
        {Day(2024, 6, 16), 1, 1, 1, kBlack},
    };
    for (const Case& c : cases) {
        _dateInfo r = Info(c.date, c.listed, c.anniversary, c.annHoliday);
        EXPECT_EQ(c.expected, colour->DEF_DATECOLOR(data.db, &data.obj, &r))
            << Text(c.date) << " " << c.listed << c.anniversary << c.annHoliday;
    }
    EXPECT_EQ(1, colour->GetWeeklyHolidayStatus(data.db, &data.obj, 0));
    EXPECT_EQ(0, colour->GetWeeklyHolidayStatus(data.db, &data.obj, 1));
    EXPECT_EQ(0, colour->GetWeeklyHolidayStatus(data.db, &data.obj, 7));
    EXPECT_EQ(0, colour->DEF_DATECOLOR(data.db, &data.obj, nullptr));
}

TEST(DateBufferTest, FillsRefusesTheExtraRecordAndWraps)
{
    std::unique_ptr<CDateBuffer> b(new CDateBuffer);
    EXPECT_EQ(1, b->IsEmpty());
    EXPECT_EQ(nullptr, b->GetInfoFirst());
    CPIMTime d = Day(2024, 1, 1);
    for (int i = 0; i < 190; ++i) {
        _dateInfo r = Info(d + CPIMTimeSpan(i, 0, 0, 0), 1, 0, 0, i + 1);
        ASSERT_EQ(1, b->PutInfo(r)) << i;
    }
    EXPECT_EQ(0, b->GetRestRoom());
    _dateInfo extra = Info(Day(2025, 1, 1));
    EXPECT_EQ(0, b->PutInfo(extra));
    EXPECT_EQ(0, b->UpdateInfo(extra, 1));
    EXPECT_EQ(190, b->count);

    // Take two out, put two in: the ring wraps and iteration still runs oldest first.
    _dateInfo out;
    ASSERT_EQ(1, b->RemoveInfo(&out));
    EXPECT_EQ(Day(2024, 1, 1), out.date);
    ASSERT_EQ(1, b->RemoveInfo(nullptr));
    _dateInfo a = Info(Day(2030, 1, 1)), c = Info(Day(2030, 1, 2));
    ASSERT_EQ(1, b->PutInfo(a));
    ASSERT_EQ(1, b->PutInfo(c));
    EXPECT_EQ(2, b->tail);
    int seen = 0;
    CPIMTime last;
    for (_dateInfo* r = b->GetInfoFirst(); r; r = b->GetInfoNext()) {
        EXPECT_EQ(seen == 0 ? b->head : (b->head + seen) % 190, b->cursor);   // the record's slot
        EXPECT_EQ(&b->records[b->cursor], r);
        EXPECT_LT(last, r->date);
        last = r->date;
        ++seen;
    }
    EXPECT_EQ(190, seen);
    EXPECT_EQ(Day(2030, 1, 2), last);
    EXPECT_EQ(nullptr, b->GetInfoNext());

    // PutInfo2 on a full ring drops the oldest (2024-01-03 now).
    _dateInfo more = Info(Day(2031, 5, 5), 1);
    EXPECT_EQ(1, b->PutInfo2(more));
    EXPECT_EQ(nullptr, b->Search(Day(2024, 1, 3)));
    EXPECT_NE(nullptr, b->Search(Day(2031, 5, 5)));

    // Copies are whole; clearing empties and zeroes.
    std::unique_ptr<CDateBuffer> copy(new CDateBuffer);
    *copy = *b;
    EXPECT_EQ(190, copy->count);
    EXPECT_NE(nullptr, copy->Search(Day(2031, 5, 5)));
    b->ClearBuffer();
    EXPECT_EQ(1, b->IsEmpty());
    EXPECT_EQ(190, b->GetRestRoom());
    EXPECT_TRUE(b->records[5].date.IsEmpty());
    EXPECT_EQ(0, b->records[5].position);
}

TEST(DateBufferTest, UpdatesMergeByModeAndSearchByDay)
{
    CDateBuffer b;
    _dateInfo h = Info(Day(2024, 3, 20), 1, 0, 0, 7);
    ASSERT_EQ(1, b.UpdateInfo(h, 1));
    // A query with a time of day finds the day's record.
    ASSERT_NE(nullptr, b.Search(CPIMTime(2024, 3, 20, 15, 0, 0)));
    EXPECT_EQ(nullptr, b.Search(Day(2024, 3, 21)));

    _dateInfo ann = Info(Day(2024, 3, 20), 0, 1, 1, 0);
    ASSERT_EQ(1, b.UpdateInfo(ann, 2));
    _dateInfo* r = b.Search(Day(2024, 3, 20));
    EXPECT_EQ(1, r->holiday);
    EXPECT_EQ(1, r->anniversary);
    EXPECT_EQ(7, r->position);
    _dateInfo clear = Info(Day(2024, 3, 20), 0, 0, 0, 9);
    ASSERT_EQ(1, b.UpdateInfo(clear, 1));
    EXPECT_EQ(0, r->holiday);
    EXPECT_EQ(1, r->anniversary);
    EXPECT_EQ(9, r->position);
    EXPECT_EQ(0, b.UpdateInfo(clear, 4));
    ASSERT_EQ(1, b.UpdateInfo(clear, 3));
    EXPECT_EQ(0, r->anniversary);

    // ORed: flags only grow, the position is always taken.
    _dateInfo on = Info(Day(2024, 3, 20), 1, 0, 0, 3);
    ASSERT_EQ(1, b.UpdateOrInfo(on, 1));
    _dateInfo off = Info(Day(2024, 3, 20), 0, 1, 0, 0);
    ASSERT_EQ(1, b.UpdateOrInfo(off, 2));
    EXPECT_EQ(1, r->holiday);
    EXPECT_EQ(1, r->anniversary);
    EXPECT_EQ(0, r->position);
    EXPECT_EQ(1, b.count);
}

TEST(DateBufferTest, HolidayLookupsAndPositionShifts)
{
    CDateBuffer b;
    _dateInfo out;
    EXPECT_EQ(0, b.GetNearestDate(&out, Day(2024, 5, 1)));
    EXPECT_EQ(Day(1901, 1, 1), out.date);
    EXPECT_EQ(0, b.GetMinDateHoliday(&out));
    EXPECT_EQ(2100, out.date.GetYear());
    const int days[] = {3, 10, 20, 25};
    for (int i = 0; i < 4; ++i) {
        _dateInfo r = Info(Day(2024, 5, days[i]), i != 2, 0, 0, i + 1);   // the 20th: no holiday
        b.PutInfo(r);
    }
    ASSERT_EQ(1, b.GetNearestDate(&out, Day(2024, 5, 22)));
    EXPECT_EQ(Day(2024, 5, 10), out.date);
    ASSERT_EQ(1, b.GetNearestDate(&out, Day(2024, 5, 10)));
    EXPECT_EQ(Day(2024, 5, 3), out.date);
    ASSERT_EQ(1, b.GetMaxDateHoliday(&out));
    EXPECT_EQ(Day(2024, 5, 25), out.date);
    ASSERT_EQ(1, b.GetMinDateHoliday(&out));
    EXPECT_EQ(Day(2024, 5, 3), out.date);
    b.UpdateLocation(Day(2024, 5, 10), 1);
    EXPECT_EQ(1, b.Search(Day(2024, 5, 3))->position);
    EXPECT_EQ(2, b.Search(Day(2024, 5, 10))->position);
    EXPECT_EQ(4, b.Search(Day(2024, 5, 20))->position);
    EXPECT_EQ(5, b.Search(Day(2024, 5, 25))->position);
}

// Hosts make these objects (arrays of colour services too) by the members they know of: no
// member of the library's own may follow the last of them.
TEST(DateBufferTest, NothingFollowsTheLastMember)
{
    std::unique_ptr<CDateBuffer> buffer(new CDateBuffer);
    std::unique_ptr<CDateColorInfo> window(new CDateColorInfo);
    std::unique_ptr<CPIMDColor> service(new CPIMDColor);
    _dateInfo day;
    EXPECT_EQ(sizeof(_dateInfo), SizeEndingAt(&day, &day.position + 1));
    EXPECT_EQ(sizeof(CDateBuffer), SizeEndingAt(buffer.get(), &buffer->records[190]));
    EXPECT_EQ(sizeof(CDateColorInfo), SizeEndingAt(window.get(), &window->hints + 1));
    EXPECT_EQ(sizeof(CPIMDColor), SizeEndingAt(service.get(), &service->monthDays[31]));
}

// Windows of months: carries into the next and the previous year, the range's ends, the
// half-window shift rounded toward zero.
TEST(DateColorInfoTest, WindowBounds)
{
    struct Case {
        int y, m, months, centred, direction;
        CPIMTime start, end, shifted;
    } cases[] = {
        {2024, 5, 1, 0, 1, Day(2024, 5, 1), Day(2024, 5, 31), Day(2024, 5, 1)},
        {2024, 5, 1, 0, -1, Day(2024, 5, 1), Day(2024, 5, 31), Day(2024, 5, 1)},
        {2024, 11, 3, 0, 1, Day(2024, 11, 1), Day(2025, 1, 31), Day(2024, 12, 1)},
        {2024, 2, 3, 1, -1, Day(2023, 11, 1), Day(2024, 7, 31), Day(2024, 1, 1)},
        {2024, 12, 12, 0, 1, Day(2024, 12, 1), Day(2025, 11, 30), Day(2025, 6, 1)},
        {2024, 12, 12, 1, -1, Day(2023, 12, 1), Day(2026, 11, 30), Day(2024, 6, 1)},
        {1901, 2, 3, 1, -1, Day(1901, 1, 1), Day(1901, 7, 31), Day(1901, 1, 1)},
        {2099, 11, 3, 0, 1, Day(2099, 11, 1), Day(2099, 12, 31), Day(2099, 12, 1)},
        {2099, 12, 4, 1, 1, Day(2099, 8, 1), Day(2099, 12, 31), Day(2099, 12, 1)},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CDateColorInfo> w(new CDateColorInfo);
        EXPECT_EQ(1, w->months);
        EXPECT_EQ(0, w->centred);
        w->Init(CPIMTime(c.y, c.m, 17, 9, 30, 0), c.months, c.centred);
        const std::string what = std::to_string(c.y) + "-" + std::to_string(c.m) + " x" +
                                 std::to_string(c.months) + (c.centred ? " centred" : "");
        EXPECT_EQ(Text(c.start), Text(w->start)) << what;
        EXPECT_EQ(Text(c.end), Text(w->end)) << what;
        EXPECT_EQ(Text(c.shifted), Text(w->ShiftDate(Day(c.y, c.m, 17), c.direction))) << what;
    }
}

// A year of holiday rules, coloured day by day through the window cache, walking forward
// and back, and the same days in the month masks.
TEST_F(DayColourTest, AYearOfHolidayRules)
{
    DayColourDb data;
    data.Weekly(1, 1);
    data.Weekly(7, 1);
    data.Holiday(2024, 1, 1);      // Monday: a holiday
    data.Holiday(2024, 2, 11);     // Sunday: a working day, drawn black
    data.Holiday(2024, 3, 20);     // Wednesday
    data.Holiday(2024, 5, 4);      // Saturday: a working day in its own colour
    data.Holiday(2024, 9, 16);     // on the third Monday's holiday anniversary: working
    data.RuleAnniversary("010202", 1);   // second Monday of January
    data.RuleAnniversary("090302", 1);   // third Monday of September
    data.RuleAnniversary("050504", 1);   // fifth Wednesday of May: the 29th
    data.RuleAnniversary("060504", 1);   // fifth Wednesday of June: none in 2024
    data.RuleAnniversary("050207", 0);   // second Saturday of May, no holiday
    data.Anniversary(1990, 11, 3, 1);    // on a Sunday in 2024
    data.Anniversary(2000, 2, 23, 1);
    data.Anniversary(2000, 2, 29, 1);    // exists in 2024
    data.Anniversary(1999, 4, 30, 1);    // month ends
    data.Anniversary(1999, 12, 31, 1);
    data.Anniversary(1999, 6, 12, 0);    // no holiday: no colour
    const std::map<std::string, DWORD> special = {
        {"2024-01-01", kHoliday}, {"2024-01-08", kHoliday}, {"2024-02-11", kBlack},
        {"2024-02-23", kHoliday}, {"2024-02-29", kHoliday}, {"2024-03-20", kHoliday},
        {"2024-04-30", kHoliday}, {"2024-05-04", kWeek[6]}, {"2024-05-29", kHoliday},
        {"2024-09-16", kWeek[1]}, {"2024-12-31", kHoliday},
    };
    auto expected = [&special](const CPIMTime& d) {
        auto it = special.find(d.Format("%Y-%m-%d").GetString());
        if (it != special.end())
            return it->second;
        const int w = d.GetDayOfWeek();
        return w == 1 || w == 7 ? kHoliday : kWeek[w - 1];
    };
    std::vector<CPIMTime> days;
    for (CPIMTime d = Day(2024, 1, 1); d.GetYear() == 2024; d += CPIMTimeSpan(1, 0, 0, 0))
        days.push_back(d);
    for (const CPIMTime& d : days)
        ASSERT_EQ(expected(d), colour->GetDateColor(data.db, &data.obj, d + CPIMTimeSpan(0, 13, 0, 0)))
            << Text(d);
    std::unique_ptr<CPIMDColor> backwards(new CPIMDColor);
    backwards->info.months = 2;
    for (auto it = days.rbegin(); it != days.rend(); ++it)
        ASSERT_EQ(expected(*it), backwards->GetDateColor(data.db, &data.obj, *it)) << Text(*it);

    ASSERT_EQ(1u, InitGetHolidayOfMonthCash(data.db, &data.obj));
    for (const CPIMTime& d : days) {
        const UINT mask = GetHolidayOfMonthBit(data.db, &data.obj, 2024, d.GetMonth());
        EXPECT_EQ(expected(d) == kHoliday, ((mask >> (d.GetDay() - 1)) & 1) != 0) << Text(d);
    }
}

TEST_F(DayColourTest, RangeEndsAndNeighbouringDays)
{
    DayColourDb data;
    const CPIMTime lastDay = Day(2099, 12, 31);
    const CPIMTime upper = lastDay + CPIMTimeSpan(1, 0, 0, 0);   // 2100-01-01
    const CPIMTime before = Day(1901, 1, 1) - CPIMTimeSpan(1, 0, 0, 0);
    EXPECT_EQ(0u, colour->GetDateColor(data.db, &data.obj, before));
    EXPECT_EQ(0u, colour->GetDateColor(data.db, &data.obj, upper));
    EXPECT_EQ(0u, colour->GetDateColor(data.db, &data.obj, CPIMTime()));
    EXPECT_EQ(kWeek[2], colour->GetDateColor(data.db, &data.obj, Day(1901, 1, 1)));   // a Tuesday
    EXPECT_EQ(kWeek[4], colour->GetDateColor(data.db, &data.obj, lastDay));           // a Thursday
    EXPECT_EQ(Text(upper), Text(colour->GetNextDate(lastDay)));
    EXPECT_EQ(Text(upper), Text(colour->GetNextDate(upper)));
    EXPECT_EQ(Text(Day(1901, 1, 1)), Text(colour->GetPrevDate(Day(1901, 1, 1))));
    EXPECT_EQ(Text(Day(1901, 1, 1)), Text(colour->GetPrevDate(Day(1901, 1, 2))));
    EXPECT_EQ(Text(Day(2024, 3, 1)), Text(colour->GetNextDate(Day(2024, 2, 29))));
}

// A window across a year reads the anniversaries of both years; a full buffer ends the
// window before the record that did not fit.
TEST_F(DayColourTest, WindowFillAcrossTheYearAndWhenFull)
{
    DayColourDb data;
    data.RuleAnniversary("010202", 1);   // 2024-01-08
    data.RuleAnniversary("120402", 1);   // fourth Monday of December 2023: the 25th
    data.Anniversary(1980, 12, 31, 1);
    data.Anniversary(1980, 1, 2, 0);
    data.Holiday(2023, 12, 29);
    std::unique_ptr<CDateColorInfo> w(new CDateColorInfo);
    w->Init(Day(2023, 12, 5), 2, 0);
    w->FillBuffer(data.db, &data.obj);
    ASSERT_NE(nullptr, w->days.Search(Day(2024, 1, 8)));
    EXPECT_EQ(1, w->days.Search(Day(2024, 1, 8))->anniversaryHoliday);
    ASSERT_NE(nullptr, w->days.Search(Day(2023, 12, 25)));
    ASSERT_NE(nullptr, w->days.Search(Day(2023, 12, 31)));
    ASSERT_NE(nullptr, w->days.Search(Day(2024, 1, 2)));
    EXPECT_EQ(0, w->days.Search(Day(2024, 1, 2))->anniversaryHoliday);
    ASSERT_NE(nullptr, w->days.Search(Day(2023, 12, 29)));
    EXPECT_EQ(1, w->days.Search(Day(2023, 12, 29))->holiday);
    EXPECT_GT(w->days.Search(Day(2023, 12, 29))->position, 0);
    EXPECT_EQ(5, w->days.count);

    DayColourDb many;
    for (CPIMTime d = Day(2024, 1, 1); d < Day(2024, 8, 1); d += CPIMTimeSpan(1, 0, 0, 0))
        many.Holiday(d.GetYear(), d.GetMonth(), d.GetDay());
    std::unique_ptr<CDateColorInfo> full(new CDateColorInfo);
    full->Init(Day(2024, 1, 1), 12, 0);
    full->FillBuffer(many.db, &many.obj);
    EXPECT_EQ(190, full->days.count);
    EXPECT_EQ(Text(Day(2024, 1, 1) + CPIMTimeSpan(189, 0, 0, 0)), Text(full->end));
}

// A window that moves keeps its first and last holiday as seek hints for later fills; a
// window without holidays hands on the range's ends, which are never taken as a hint.
TEST_F(DayColourTest, MovedWindowsLeaveTheirHolidaysAsHints)
{
    DayColourDb data;
    data.Holiday(2024, 5, 3);
    data.Holiday(2024, 5, 9);
    data.Holiday(2024, 5, 20);
    data.Holiday(2024, 9, 2);
    std::unique_ptr<CDateColorInfo> w(new CDateColorInfo);
    w->Init(Day(2024, 5, 10), 1, 0);
    w->FillBuffer(data.db, &data.obj);
    ASSERT_EQ(3, w->days.count);
    const long at20 = w->days.Search(Day(2024, 5, 20))->position;

    w->FillNext(data.db, &data.obj, Day(2024, 7, 15));
    EXPECT_EQ(Text(Day(2024, 7, 1)), Text(w->start));
    EXPECT_EQ(0, w->days.count);
    ASSERT_EQ(2, w->hints.count);
    EXPECT_NE(nullptr, w->hints.Search(Day(2024, 5, 3)));
    ASSERT_NE(nullptr, w->hints.Search(Day(2024, 5, 20)));
    EXPECT_EQ(at20, w->hints.Search(Day(2024, 5, 20))->position);

    w->FillNext(data.db, &data.obj, Day(2024, 9, 10));
    ASSERT_EQ(4, w->hints.count);
    const _dateInfo* lower = w->hints.Search(Day(1901, 1, 1));
    const _dateInfo* upper = w->hints.Search(Day(2099, 12, 31) + CPIMTimeSpan(1, 0, 0, 0));
    ASSERT_NE(nullptr, lower);
    ASSERT_NE(nullptr, upper);
    EXPECT_EQ(0, lower->holiday);
    EXPECT_EQ(0, upper->position);
    _dateInfo hint;
    ASSERT_EQ(1, w->hints.GetNearestDate(&hint, w->start));
    EXPECT_EQ(Text(Day(2024, 5, 20)), Text(hint.date));
    ASSERT_EQ(1, w->days.count);
    EXPECT_EQ(1, w->days.Search(Day(2024, 9, 2))->holiday);
}

// Anniversaries on 29 February and at month ends, in years with and without the day.
TEST_F(DayColourTest, AnniversaryDaysInAYear)
{
    struct Case {
        int year;
        CPIMTime date;
        int exists;
        CPIMTime day;
    } fixed[] = {
        {2024, Day(2000, 2, 29), 1, Day(2024, 2, 29)},
        {2023, Day(2000, 2, 29), 0, CPIMTime()},
        {2100, Day(2000, 2, 28), 0, CPIMTime()},
        {2023, Day(1999, 4, 30), 1, Day(2023, 4, 30)},
        {1901, Day(1999, 12, 31), 1, Day(1901, 12, 31)},
    };
    for (Case& c : fixed) {
        CPIMTime out;
        EXPECT_EQ(c.exists, colour->MakeDateFromDate(c.year, c.date, &out)) << c.year;
        if (c.exists) {
            EXPECT_EQ(Text(c.day), Text(out));
        }
    }
    struct Rule {
        int year;
        const char* rule;
        int exists;
        CPIMTime day;
    } rules[] = {
        {2024, "050504", 1, Day(2024, 5, 29)},   // May 2024 has five Wednesdays
        {2024, "060504", 0, CPIMTime()},         // June 2024 has four
        {2024, "060107", 1, Day(2024, 6, 1)},    // the weekday of the 1st: the first week
        {2024, "060102", 1, Day(2024, 6, 3)},
        {2015, "020501", 0, CPIMTime()},         // a 28-day February has no fifth week
        {2015, "020402", 1, Day(2015, 2, 23)},
        {2024, "000101", 0, CPIMTime()},         // malformed: month, week, weekday, length
        {2024, "130101", 0, CPIMTime()},
        {2024, "010001", 0, CPIMTime()},
        {2024, "010601", 0, CPIMTime()},
        {2024, "010100", 0, CPIMTime()},
        {2024, "010108", 0, CPIMTime()},
        {2024, "01010", 0, CPIMTime()},
        {2024, "0101011", 0, CPIMTime()},
        {2024, "01 101", 0, CPIMTime()},
        {2024, "", 0, CPIMTime()},
        {1900, "010101", 0, CPIMTime()},
    };
    for (Rule& r : rules) {
        CPIMTime out;
        EXPECT_EQ(r.exists, colour->MakeDateFromMWD(r.year, r.rule, &out)) << r.rule << " " << r.year;
        if (r.exists) {
            EXPECT_EQ(Text(r.day), Text(out)) << r.rule;
        }
    }
}

TEST_F(DayColourTest, SearchTextsAreByteExact)
{
    char text[64];
    CPIMTime d = Day(2024, 3, 5);
    colour->MakeSearchHolidayString(d, text);
    EXPECT_STREQ("((HOL1 ACSString ((>= \"Z20240305      \"))))", text);
    colour->MakeSearchAnniversaryString(d, text, 0);
    EXPECT_STREQ("((ANN1 ACSString ((>= \"Z    03        \"))))", text);
    colour->MakeSearchAnniversaryString(d, text, 1);
    EXPECT_STREQ("((ANN2 ACSString ((>= \"Y    03    \"))))", text);
}

TEST_F(DayColourTest, AnniversariesEnteredIntoTheWindow)
{
    DayColourDb data;
    colour->InitDateColor(data.db, &data.obj, Day(2024, 2, 10), 3);
    ASSERT_EQ(1, colour->initialised);
    EXPECT_EQ(Text(Day(2024, 4, 30)), Text(colour->info.end));
    CPIMTime leap = Day(1996, 2, 29);
    colour->SetDateColorAnniversary(leap, 1, 1);
    char rule[] = "030302";   // third Monday of March: the 18th
    colour->SetDateColorAnniversary(rule, 1, 1);
    char bad[] = "031001";
    colour->SetDateColorAnniversary(bad, 1, 1);
    EXPECT_EQ(kHoliday, colour->GetDateColor(data.db, &data.obj, Day(2024, 2, 29)));
    EXPECT_EQ(kHoliday, colour->GetDateColor(data.db, &data.obj, Day(2024, 3, 18)));
    EXPECT_EQ(2, colour->info.days.count);
    // Entering it again changes the record in place.
    colour->SetDateColorAnniversary(leap, 1, 0);
    EXPECT_EQ(kWeek[4], colour->GetDateColor(data.db, &data.obj, Day(2024, 2, 29)));
    EXPECT_EQ(2, colour->info.days.count);
}

// The month pop-up's records; a holiday changed by the host shows at once in both caches,
// also on a day that already has a record.
TEST_F(DayColourTest, MonthPopupRecordsAndHolidayChanges)
{
    DayColourDb data;
    data.Weekly(1, 1);
    data.Holiday(2024, 5, 3);
    data.Holiday(2024, 5, 20);
    data.Holiday(2024, 6, 1);
    data.RuleAnniversary("050202", 1);   // 2024-05-13
    data.RuleAnniversary("050302", 1);   // 2024-05-20, listed as well: a working day
    data.RuleAnniversary("060102", 1);
    data.Anniversary(1980, 5, 5, 1);     // every year
    data.Anniversary(2024, 5, 7, 0);     // its own year only
    data.Anniversary(2023, 5, 8, 0);
    data.Anniversary(1980, 5, 31, 1);
    colour->ClearInfoBuffer(Day(2024, 5, 17));
    EXPECT_EQ(Text(Day(2024, 5, 1)), Text(colour->monthDays[0].date));
    EXPECT_EQ(Text(Day(2024, 5, 31)), Text(colour->monthDays[30].date));
    colour->FirstReadMonthInfo(data.db, &data.obj, Day(2024, 5, 1), Day(2024, 5, 31));
    const int holidays[] = {3, 20};
    const int anniversaries[] = {5, 7, 13, 20, 31};
    for (int d = 1; d <= 31; ++d) {
        const _dateInfo& r = colour->monthDays[d - 1];
        const bool h = d == holidays[0] || d == holidays[1];
        bool a = false;
        for (int x : anniversaries)
            a = a || x == d;
        EXPECT_EQ(h, r.holiday == 1) << d;
        EXPECT_EQ(a, r.anniversary == 1) << d;
        EXPECT_EQ(Text(Day(2024, 5, d)), Text(r.date));
    }
    EXPECT_EQ(kHoliday, colour->GetMonthPopupDateColor(data.db, &data.obj, Day(2024, 5, 13)));
    EXPECT_EQ(kWeek[1], colour->GetMonthPopupDateColor(data.db, &data.obj, Day(2024, 5, 20)));
    EXPECT_EQ(kWeek[2], colour->GetMonthPopupDateColor(data.db, &data.obj, Day(2024, 5, 7)));
    EXPECT_EQ(1, colour->GetDateHolidayFlag(Day(2024, 5, 3)));

    // The host lists 2024-05-13 and unlists 2024-05-03.
    EXPECT_EQ(kHoliday, colour->GetDateColor(data.db, &data.obj, Day(2024, 5, 3)));
    EXPECT_EQ(kHoliday, colour->GetDateColor(data.db, &data.obj, Day(2024, 5, 13)));
    colour->SetDateHolidayFlag(Day(2024, 5, 13), 1);
    colour->SetDateHolidayFlag(Day(2024, 5, 3), 0);
    EXPECT_EQ(kWeek[1], colour->GetDateColor(data.db, &data.obj, Day(2024, 5, 13)));
    EXPECT_EQ(kWeek[5], colour->GetDateColor(data.db, &data.obj, Day(2024, 5, 3)));
    EXPECT_EQ(0, colour->GetDateHolidayFlag(Day(2024, 5, 3)));
    EXPECT_EQ(kWeek[1], colour->GetMonthPopupDateColor(data.db, &data.obj, Day(2024, 5, 13)));
    colour->SetDateHolidayFlag(Day(2024, 5, 9), 1);   // a day without a record
    EXPECT_EQ(kHoliday, colour->GetDateColor(data.db, &data.obj, Day(2024, 5, 9)));

    // Positions after the day move with an added holiday tip; before it they stay.
    const long before3 = colour->info.days.Search(Day(2024, 5, 3))->position;
    const long before20 = colour->info.days.Search(Day(2024, 5, 20))->position;
    colour->InvalidatePopDate(Day(2024, 5, 10), 1);
    EXPECT_EQ(before3, colour->info.days.Search(Day(2024, 5, 3))->position);
    EXPECT_EQ(before20 + 1, colour->info.days.Search(Day(2024, 5, 20))->position);
}

// The readers answer 0 for a missing database object and never call through it.
TEST_F(DayColourTest, NoDatabaseObject)
{
    _dateInfo r;
    EXPECT_EQ(0, colour->GetInfoFromHolidayFukuro(1, nullptr, &r));
    EXPECT_EQ(0, colour->GetInfoFromAnniversaryFukuro(1, nullptr, &r, 2024));
    colour->ClearInfoBuffer(Day(2024, 5, 1));
    colour->FirstReadMonthInfo(1, nullptr, Day(2024, 5, 1), Day(2024, 5, 31));
    EXPECT_EQ(0, colour->monthDays[4].holiday);
    // Sunday is the weekly holiday by default.
    EXPECT_EQ(kHoliday, colour->GetDateColor(1, nullptr, Day(2024, 5, 5)));
    EXPECT_EQ(kWeek[1], colour->GetDateColor(1, nullptr, Day(2024, 5, 6)));
}
