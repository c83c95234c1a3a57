// timebarbench [ROUNDS]: what a day's items cost the time bar.
//
// A bar of 120 x 488 pixels shows 8-20 of one day. In each round, in turn: the bare bar
// painted (the floor: grounds, hour scale and labels, no items), the bar painted with a day
// of 10, 100 and 1,000 timed schedules, and LoadData of those days (the lanes built again
// from the schedule data). The schedules start at random over the whole day and last 15
// minutes to 2 hours, so that the bigger days overlap heavily and fill column 3. Each
// measurement is a batch; the medians over the rounds are printed with the paints' ratios
// to the floor (goal: at most 3 with 1,000 items) and the loads' time per item against
// n log n.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "CPIMDayScheduleData.h"
#include "CWEXAObj.h"
#include "PIMTimeBarWindow.h"
#include "PartsDll.h"
#include "ScheduleTips.h"
#include "TempProfileHost.h"

namespace {

const int kWidth = 120, kHeight = 488;

CTempProfileHost theHost("timebarbench", "timebarbench");

const CPIMTime kDay(2024, 5, 10, 0, 0, 0);

// A database with n timed schedules on the bench day.
long MakeDay(CWEXAObj& obj, int n)
{
    std::mt19937 random(static_cast<unsigned>(n));
    const long db = obj.CreateDB("bench");
    for (int i = 0; i < n; ++i) {
        const int start = static_cast<int>(random() % (23 * 60));
        const int length = 15 + static_cast<int>(random() % 106);
        PutSchedule(obj, db, 0x202, kDay + CPIMTimeSpan(0, 0, start, 0), kDay + CPIMTimeSpan(0, 0, start + length, 0),
                    static_cast<int>(random() % 5));
    }
    return db;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    InitPartsDLL();
    CWEXAObj obj;
    const int sizes[] = {10, 100, 1000};
    CPIMDayScheduleData days[3];
    for (int i = 0; i < 3; ++i) {
        const long db = MakeDay(obj, sizes[i]);
        days[i].Create(&obj);
        days[i].DataInit(db, kDay);
        days[i].SearchCondition(db, kDay);
    }
    CPIMDayScheduleData empty;

    CWnd host;
    host.CreateEx(0, nullptr, "timebarbench", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr);
    CPIMTimeBarWindow bar(0, &obj, 0, 8, 20);
    bar.SetCurrentDate(kDay);
    if (!bar.Create(nullptr, "bar", WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &host, 1)) {
        std::fprintf(stderr, "timebarbench: the bar could not be made\n");
        return 1;
    }
    BenchCanvas canvas(kWidth, kHeight);
    auto paint = [&] { bar.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc.m_hDC), PRF_CLIENT); };

    std::vector<double> floor, painted[3], loaded[3];
    int laneSizes[3][5] = {};
    for (int r = 0; r < rounds; ++r) {
        bar.LoadData(&empty);
        floor.push_back(Batch(40, paint));
        for (int i = 0; i < 3; ++i) {
            bar.LoadData(&days[i]);
            painted[i].push_back(Batch(40, paint));
        }
        for (int i = 0; i < 3; ++i) {
            const int count = 2000 / sizes[i] + 2;
            loaded[i].push_back(Batch(count, [&] { bar.LoadData(&days[i]); }));
            for (int l = 0; l < 5; ++l)
                laneSizes[i][l] = bar.lanes[l].GetSize();
        }
    }
    const double f = Median(floor);
    std::printf("time bar %d x %d showing 8-20 (%d pixels an hour), median of %d rounds\n", kWidth, kHeight,
                bar.pixelsPerHour, rounds);
    std::printf("  paint (WM_PRINTCLIENT into a memory context)\n");
    std::printf("    %-40s %9.1f us\n", "floor: the bare bar", f * 1e6);
    for (int i = 0; i < 3; ++i) {
        const double p = Median(painted[i]);
        char label[64];
        std::snprintf(label, sizeof label, "%d items", sizes[i]);
        std::printf("    %-40s %9.1f us  %5.2f x floor\n", label, p * 1e6, p / f);
    }
    std::printf("  LoadData (lanes built again from the schedule data)\n");
    double perItemLog[3];
    for (int i = 0; i < 3; ++i) {
        const double t = Median(loaded[i]);
        const double n = sizes[i];
        perItemLog[i] = t / (n * std::log2(n));
        std::printf("    %5d items %9.1f us  %6.3f us an item  %7.4f us per n log2 n   lanes %d/%d/%d/%d, %d overlaps\n",
                    sizes[i], t * 1e6, t * 1e6 / n, perItemLog[i] * 1e6, laneSizes[i][0], laneSizes[i][1],
                    laneSizes[i][2], laneSizes[i][3], laneSizes[i][4]);
    }
    std::printf("    growth against n log n: 10 -> 100 %.2f, 100 -> 1000 %.2f (1.00: as n log n; above: worse)\n",
                perItemLog[1] / perItemLog[0], perItemLog[2] / perItemLog[1]);
    bar.DestroyWindow();
    host.DestroyWindow();
    return 0;
}
