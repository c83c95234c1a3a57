// calbench [ROUNDS]: what the day colouring costs the one-month calendar.
//
// In each round, for databases of 0, 100 and 1,000 anniversaries and as many dated holidays
// in turn: the floor (the same 6 x 7 grid and weekday row drawn with the calendar's font, no
// colouring at all), the calendar's paint with its month mask cached, the same paint with
// the month's mask computed again, and the colour service's colours of the month's days
// (CPIMDColor::GetDateColor, which reads the host's colour settings at every call) drawn
// into the same grid. Each measurement is a batch of paints; the medians over the rounds
// and their ratios to the floor's median are printed. Then the holiday masks of every month of 1901 to 2099, cold (after the cache was
// emptied) and cached, for the database of 1,000.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CDC.h"
#include "CGdiObject.h"
#include "CWEXAObj.h"
#include "CWinApp.h"
#include "OneMonthCalCtrl.h"
#include "PIMDC.h"
#include "PIMDColor.h"
#include "PartsDll.h"
#include "TempProfileHost.h"

namespace {

const int kBatch = 40;
const int kWidth = 280, kHeight = 210;

// The benchmark as the parts library's host, with its profile in a temporary INI file.
CTempProfileHost theHost("calbench", "calbench");

// The host's colours of the weekdays and holidays.
void WriteColourSettings()
{
    WritePrivateProfileStringA("Main", "HolidayColor", "33554687", theHost.ProfilePath());
    WritePrivateProfileStringA("Main", "ColorDayOfWeek1", "33554687", theHost.ProfilePath());
    WritePrivateProfileStringA("Main", "ColorDayOfWeek7", "50266112", theHost.ProfilePath());
}

// A database of n holiday anniversaries (fixed dates and weekday rules over the year) and n
// dated holidays spread over 1901 to 2099, with Saturdays and Sundays as weekly holidays.
long MakeDatabase(CWEXAObj& obj, int n)
{
    const long db = obj.CreateDB("bench");
    obj.EstFileWriteLong(db, "Main", "HolidayOfWeek7", 1);
    obj.FukuroLockOpen(db, 0x3008);
    for (int i = 0; i < n; ++i) {
        obj.ClearTip();
        obj.SetTipFlag(0x204);
        obj.SetHoliday(1);
        obj.SetMemo("anniversary");
        if (i % 4 == 3) {
            char rule[8];
            std::snprintf(rule, sizeof rule, "%02d%02d%02d", i % 12 + 1, i % 5 + 1, i % 7 + 1);
            obj.SetDayofWeek(rule);
        } else {
            obj.SetDate(CPIMTime(1980, i % 12 + 1, i % 28 + 1, 0, 0, 0));
        }
        long id = 0;
        obj.PutTip(db, 0x3008, &id);
    }
    obj.FukuroClose(db, 0x3008);
    obj.FukuroLockOpen(db, 0x3007);
    const CPIMTime first(1901, 1, 1, 0, 0, 0);
    for (int i = 0; i < n; ++i) {
        obj.ClearTip();
        obj.SetTipFlag(0x203);
        obj.SetHoliday(1);
        // The bench month, May 2024, holds a share of them.
        CPIMTime day = i % 10 == 0 ? CPIMTime(2024, 5, i / 10 % 31 + 1, 0, 0, 0)
                                   : first + CPIMTimeSpan(static_cast<long>(i) * 72683 / (n ? n : 1), 0, 0, 0);
        obj.SetDate(day);
        long id = 0;
        obj.PutTip(db, 0x3007, &id);
    }
    obj.FukuroClose(db, 0x3007);
    return db;
}

const CPIMTime kMonth(2024, 5, 1, 0, 0, 0);

// The cells of the bench month as the calendar lays them out (May 2024 starts on a
// Wednesday and fits five rows, so it starts in the second row).
CRect Cell(const COneMonthCalCtrl& cal, int day)
{
    const int index = 10 + day - 1;
    const int w = (cal.daysRect.right - cal.daysRect.left) / 7;
    const int h = (cal.daysRect.bottom - cal.daysRect.top) / 6;
    return CRect(cal.daysRect.left + index % 7 * w, cal.daysRect.top + index / 7 * h,
                 cal.daysRect.left + index % 7 * w + w, cal.daysRect.top + index / 7 * h + h);
}

// The floor: the same weekday row and days, black on white, nothing looked up.
void PaintFloor(COneMonthCalCtrl& cal, CDC& dc)
{
    CFont* old = dc.SelectObject(cal.font);
    dc.SetBkMode(TRANSPARENT);
    dc.FillSolidRect(&cal.headerRect, 0x2FFFFFF);
    dc.SetTextColor(0x2000000);
    const int w = (cal.headerRect.right - cal.headerRect.left) / 7 - 1;
    for (int c = 0; c < 7; ++c) {
        CRect r(c * w, cal.headerRect.top, c * w + w, cal.headerRect.bottom);
        dc.DrawText(COneMonthCalCtrl::m_DayOfWeek[c], -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    dc.FillSolidRect(&cal.daysRect, 0x2FFFFFF);
    for (int day = 1; day <= 31; ++day) {
        char text[8];
        std::snprintf(text, sizeof text, "%2d", day);
        CRect r = Cell(cal, day);
        dc.DrawText(text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    dc.SelectObject(old);
}

// The colour service's colours of the month's days, drawn into the same cells.
void PaintWithColourService(COneMonthCalCtrl& cal, CPIMDColor& colours, long db, CWEXAObj* obj, CDC& dc)
{
    CFont* old = dc.SelectObject(cal.font);
    dc.SetBkMode(TRANSPARENT);
    dc.FillSolidRect(&cal.daysRect, 0x2FFFFFF);
    for (int day = 1; day <= 31; ++day) {
        const CPIMTime date(2024, 5, day, 0, 0, 0);
        dc.SetTextColor(colours.GetDateColor(db, obj, date));
        char text[8];
        std::snprintf(text, sizeof text, "%2d", day);
        CRect r = Cell(cal, day);
        dc.DrawText(text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    dc.SelectObject(old);
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    WriteColourSettings();
    InitPartsDLL();
    CWEXAObj obj;
    const int sizes[] = {0, 100, 1000};
    long dbs[3];
    for (int i = 0; i < 3; ++i)
        dbs[i] = MakeDatabase(obj, sizes[i]);

    BenchCanvas canvas(kWidth, kHeight);
    CPIMDC dc(&canvas.dc);
    COneMonthCalCtrl cal;
    cal.mode = 1;
    cal.headerRect = CRect(0, 0, kWidth, 30);
    cal.daysRect = CRect(0, 30, kWidth, kHeight);
    cal.today = CPIMTime(2024, 5, 9, 0, 0, 0);
    cal.CreateFitFont(canvas.dc, CSize(kWidth / 8 - 2, kHeight / 7 - 2), cal.font);
    cal.SetCurrentMonth(kMonth);

    // floor, then per database: cached, cold, colour service
    std::vector<double> floor;
    std::vector<double> cached[3], cold[3], service[3];
    for (int r = 0; r < rounds; ++r) {
        for (int i = 0; i < 3; ++i) {
            cal.InitCalendar(dbs[i], &obj);
            InitGetHolidayOfMonthCash(dbs[i], &obj);
            floor.push_back(Batch(kBatch, [&] { PaintFloor(cal, dc); }));
            cached[i].push_back(Batch(kBatch, [&] { cal.DrawBaseCalender(&dc); }));
            cold[i].push_back(Batch(kBatch, [&] {
                m_DllHolidayFgTbl[2024 - 1901][4] = 0;
                cal.DrawBaseCalender(&dc);
            }));
            CPIMDColor colours;
            colours.GetDateColor(dbs[i], &obj, kMonth);   // the window read once
            service[i].push_back(Batch(kBatch, [&] { PaintWithColourService(cal, colours, dbs[i], &obj, dc); }));
        }
    }
    const double f = Median(floor);
    std::printf("calendar paint of May 2024 (%d x %d), median of %d rounds of %d paints each\n", kWidth,
                kHeight, rounds, kBatch);
    std::printf("  %-44s %9.1f us\n", "floor: grid and names, no colouring", f * 1e6);
    for (int i = 0; i < 3; ++i) {
        const double c = Median(cached[i]), k = Median(cold[i]), s = Median(service[i]);
        std::printf("  %4d anniversaries + %4d holidays:\n", sizes[i], sizes[i]);
        std::printf("    %-42s %9.1f us  %5.2f x floor\n", "calendar, month mask cached", c * 1e6, c / f);
        std::printf("    %-42s %9.1f us  %5.2f x floor\n", "calendar, month mask computed", k * 1e6, k / f);
        std::printf("    %-42s %9.1f us  %5.2f x floor\n", "colour service (GetDateColor per day)", s * 1e6, s / f);
    }

    // The masks of all months of the table's years, cold and cached.
    std::vector<double> coldAll, cachedAll;
    const int months = (2099 - 1901 + 1) * 12;
    for (int r = 0; r < rounds; ++r) {
        InitGetHolidayOfMonthCash(dbs[2], &obj);
        double t = BenchNow();
        for (int y = 1901; y <= 2099; ++y)
            for (int m = 1; m <= 12; ++m)
                GetHolidayOfMonthBit(dbs[2], &obj, y, m);
        coldAll.push_back(BenchNow() - t);
        t = BenchNow();
        for (int y = 1901; y <= 2099; ++y)
            for (int m = 1; m <= 12; ++m)
                GetHolidayOfMonthBit(dbs[2], &obj, y, m);
        cachedAll.push_back(BenchNow() - t);
    }
    const double ca = Median(coldAll), cc = Median(cachedAll);
    std::printf("GetHolidayOfMonthBit, %d months of 1901-2099, 1000 anniversaries + 1000 holidays:\n", months);
    std::printf("  %-44s %9.1f us  (%.2f us a month)\n", "cold", ca * 1e6, ca * 1e6 / months);
    std::printf("  %-44s %9.1f us  (%.3f us a month)  %.1f x faster\n", "cached", cc * 1e6, cc * 1e6 / months,
                cc > 0 ? ca / cc : 0.0);
    return 0;
}
