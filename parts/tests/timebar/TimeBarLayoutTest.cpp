// The time bar's arithmetic, without windows: geometry, places of times, the time at a
// point, the hour ranges that follow a range, the wheel, the edges under the mouse, the
// runs of a column, and the lanes of items against the plain rule they stand for.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "CArray.h"
#include "CPIMTime.h"
#include "TimeBarLanes.h"
#include "TimeBarLayout.h"

namespace {

TimeBarScale Laid(int height, int first, int last)
{
    TimeBarScale s = {first, last, 0, 0, 0};
    TimeBarLayOut(0, height, &s);
    return s;
}

CPIMTime At(int hour, int minute = 0) { return CPIMTime(2024, 5, 10, hour, minute, 0); }

}  // namespace

// Hours to pixels: the height less 8 over the hours, at most 60 an hour with the range
// widened about its middle within 0-24, at least one pixel an hour; ranges the bar cannot
// show lay out 8-20.
TEST(TimeBarLayoutTest, Geometry)
{
    struct Case {
        int height, first, last;
        int pixels, shownFirst, shownLast, margin;
    } cases[] = {
        {488, 8, 20, 40, 8, 20, 4},
        {488, 0, 24, 20, 0, 24, 4},
        {1000, 8, 20, 60, 6, 22, 20},     // 16 hours fit
        {1000, 0, 12, 60, 0, 16, 20},     // widened, held at midnight
        {1000, 14, 24, 60, 8, 24, 20},    // widened, held at the day's end
        {1600, 8, 20, 60, 0, 24, 80},     // the whole day at most
        {20, 8, 20, 1, 8, 20, 4},
        {10, 8, 20, 1, 8, 20, -1},        // too low: one pixel an hour
        {0, 8, 20, 1, 8, 20, -6},
        {488, 10, 10, 40, 8, 20, 4},      // empty range
        {488, 20, 8, 40, 8, 20, 4},       // inverted
        {488, -3, 5, 40, 8, 20, 4},
        {488, 0, 25, 40, 8, 20, 4},
    };
    for (const Case& c : cases) {
        const TimeBarScale s = Laid(c.height, c.first, c.last);
        EXPECT_EQ(c.pixels, s.pixelsPerHour) << c.height << " " << c.first << "-" << c.last;
        EXPECT_EQ(c.shownFirst, s.firstHour) << c.height << " " << c.first << "-" << c.last;
        EXPECT_EQ(c.shownLast, s.lastHour) << c.height << " " << c.first << "-" << c.last;
        EXPECT_EQ(c.margin, s.topMargin) << c.height << " " << c.first << "-" << c.last;
        EXPECT_EQ(20, s.scaleWidth);
    }
    EXPECT_TRUE(TimeBarRangeValid(0, 24));
    EXPECT_FALSE(TimeBarRangeValid(5, 5));
}

TEST(TimeBarLayoutTest, PlacesOfTimesAndColumns)
{
    const TimeBarScale s = Laid(488, 8, 20);
    EXPECT_EQ(4, TimeBarY(s, 8, 0));
    EXPECT_EQ(184, TimeBarY(s, 12, 30));
    EXPECT_EQ(484, TimeBarY(s, 20, 0));
    EXPECT_EQ(-36, TimeBarY(s, 7, 0));
    EXPECT_EQ(24, TimeBarColumnX(s, 0));
    EXPECT_EQ(29, TimeBarColumnX(s, 1));
    EXPECT_EQ(39, TimeBarColumnX(s, 3));
}

// The time at a y snaps down to quarter hours, with 00:00 above the day and 23:59 below it.
TEST(TimeBarLayoutTest, TimeAtAPoint)
{
    struct Case {
        int first, last, y, hour, minute;
    } cases[] = {
        {8, 20, 4, 8, 0},     {8, 20, 3, 7, 45},    {8, 20, 14, 8, 15},  {8, 20, 13, 8, 0},
        {8, 20, 183, 12, 15}, {8, 20, 484, 20, 0},  {8, 20, 600, 22, 45}, {8, 20, -400, 0, 0},
        {12, 24, 483, 23, 45}, {12, 24, 484, 23, 59}, {12, 24, 900, 23, 59}, {0, 24, -5, 0, 0},
    };
    for (const Case& c : cases) {
        const TimeBarScale s = Laid(488, c.first, c.last);
        int h = -1, m = -1;
        TimeBarTimeAt(s, c.y, &h, &m);
        EXPECT_EQ(c.hour, h) << c.first << "-" << c.last << " y " << c.y;
        EXPECT_EQ(c.minute, m) << c.first << "-" << c.last << " y " << c.y;
    }
    TimeBarScale flat = {8, 20, 0, 20, 0};   // never divides by zero
    int h, m;
    TimeBarTimeAt(flat, 10, &h, &m);
    EXPECT_EQ(18, h);
}

// The range follows the hours lo-hi by whole hours, stopping where the preferred edge shows,
// and never leaves the day.
TEST(TimeBarLayoutTest, KeepingARangeVisible)
{
    struct Case {
        int lo, hi;
        bool stopEarlier, stopLater;
        int first, last;
        int newFirst, newLast, moved;
    } cases[] = {
        {9, 12, false, false, 8, 20, 8, 20, 0},
        {5, 7, false, false, 8, 20, 5, 17, -3},
        {22, 23, false, false, 8, 20, 11, 23, 3},
        {0, 24, false, false, 8, 20, 12, 24, 4},     // earlier to 0, then later to 24
        {0, 24, true, false, 8, 20, 12, 24, 4},      // hi past the end stops the move up; then down to 24
        {3, 23, true, true, 8, 20, 8, 20, 0},        // both stopped at once
        {3, 23, false, true, 8, 20, 3, 15, -5},
        {-5, 30, false, false, 8, 20, 12, 24, 4},    // out of the day: held at its ends
    };
    for (const Case& c : cases) {
        int first = c.first, last = c.last;
        const int moved = TimeBarKeepVisible(c.lo, c.hi, c.stopEarlier, c.stopLater, &first, &last);
        EXPECT_EQ(c.newFirst, first) << c.lo << "-" << c.hi;
        EXPECT_EQ(c.newLast, last) << c.lo << "-" << c.hi;
        EXPECT_EQ(c.moved, moved) << c.lo << "-" << c.hi;
    }
    EXPECT_EQ(13, TimeBarHourAbove(12, 1));
    EXPECT_EQ(12, TimeBarHourAbove(12, 0));
}

TEST(TimeBarLayoutTest, WheelAndScaleDrag)
{
    struct Wheel {
        int first, last;
        short delta;
        int newFirst, newLast;
    } wheels[] = {
        {8, 20, 120, 9, 21}, {8, 20, -120, 7, 19}, {8, 20, 0, 8, 20}, {0, 12, -1, 0, 12},
        {12, 24, 1, 12, 24}, {0, 16, -120, 0, 12}, {10, 24, 120, 12, 24},
    };
    for (const Wheel& w : wheels) {
        int first = w.first, last = w.last;
        TimeBarWheel(w.delta, &first, &last);
        EXPECT_EQ(w.newFirst, first) << w.first << "-" << w.last << " " << w.delta;
        EXPECT_EQ(w.newLast, last) << w.first << "-" << w.last << " " << w.delta;
    }
    struct Drag {
        int pressY, y, pixels, first, last;
    } drags[] = {
        {100, 20, 40, 10, 22}, {100, 180, 40, 6, 18}, {100, 139, 40, 8, 20}, {100, 61, 40, 8, 20},
        {100, -300, 40, 12, 24}, {100, 500, 40, 0, 12}, {100, 90, 0, 12, 24},   // no pixels an hour: taken as one
    };
    for (const Drag& d : drags) {
        int first = 0, last = 0;
        TimeBarScrollTo(8, 20, d.pressY, d.y, d.pixels, &first, &last);
        EXPECT_EQ(d.first, first) << d.y << " at " << d.pixels;
        EXPECT_EQ(d.last, last) << d.y << " at " << d.pixels;
    }
}

TEST(TimeBarLayoutTest, EdgesOfTheTipUnderTheMouse)
{
    struct Case {
        CPIMTime start, end, t;
        TimeBarSpot spot;
    } cases[] = {
        {At(10), At(12), At(9, 30), TIMEBAR_NEAR_START},  {At(10), At(12), At(10, 30), TIMEBAR_NEAR_START},
        {At(10), At(12), At(10, 31), TIMEBAR_INSIDE},     {At(10), At(12), At(11, 29), TIMEBAR_INSIDE},
        {At(10), At(12), At(11, 30), TIMEBAR_NEAR_END},   {At(10), At(12), At(12, 30), TIMEBAR_NEAR_END},
        {At(10), At(12), At(12, 31), TIMEBAR_ELSEWHERE},  {At(10), At(12), At(9, 29), TIMEBAR_ELSEWHERE},
        {At(10), At(10, 30), At(10, 15), TIMEBAR_NEAR_START},   // a tie goes to the start
        {At(10), At(10, 30), At(10, 16), TIMEBAR_NEAR_END},
        {At(10), At(11), At(10, 30), TIMEBAR_NEAR_START},       // never inside a short tip
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.spot, TimeBarSpotOf(c.t, c.start, c.end)) << c.t.Format("%H:%M").GetString();
    EXPECT_EQ(-600, TimeBarLimitShift(-700, 600, 660));
    EXPECT_EQ(779, TimeBarLimitShift(900, 600, 660));
    EXPECT_EQ(30, TimeBarLimitShift(30, 660, 600));
    EXPECT_EQ(0, TimeBarLimitShift(5, 0, 1439));
}

TEST(TimeBarLayoutTest, RunsOfAColumn)
{
    const unsigned long a = 0x2FF0000, b = 0x20000FF;
    std::vector<TimeBarStrip> runs;
    TimeBarColumnRuns({{0, 10, a}, {5, 15, b}, {20, 25, a}, {25, 30, a}, {12, 12, a}, {40, 35, b}}, 2, 28, &runs);
    ASSERT_EQ(3u, runs.size());
    EXPECT_EQ(2, runs[0].top);
    EXPECT_EQ(5, runs[0].bottom);
    EXPECT_EQ(a, runs[0].colour);
    EXPECT_EQ(5, runs[1].top);
    EXPECT_EQ(15, runs[1].bottom);
    EXPECT_EQ(b, runs[1].colour);
    EXPECT_EQ(20, runs[2].top);
    EXPECT_EQ(28, runs[2].bottom);
    TimeBarColumnRuns({{0, 10, a}}, 10, 5, &runs);
    EXPECT_TRUE(runs.empty());
}

namespace {

// The bar's five lanes with their index.
struct Lanes {
    CPtrArray lane[5];
    TimeBarLanes index{lane};

    int Add(CPIMTime start, CPIMTime end, long tip)
    {
        int column = -1;
        EXPECT_TRUE(index.Add(start, end, 0x2FF0000, tip, 255, &column));
        return column;
    }
    const CPIMTimeBarItem& Item(int l, int i) { return *static_cast<CPIMTimeBarItem*>(lane[l][i]); }
};

// The plain rule: every column searched item by item, one overlap segment per overlapping
// pair of column 3.
struct PlainLanes {
    struct Item {
        long long s, e;
        long tip;
    };
    std::vector<Item> lane[5];

    static bool Overlap(const Item& a, const Item& b) { return a.s < b.e && a.e > b.s; }
    int Add(long long s, long long e, long tip)
    {
        const Item it = {s, e, tip};
        if (tip > 0) {
            for (int c = 0; c < 3; ++c) {
                bool fits = true;
                for (const Item& o : lane[c])
                    fits = fits && !Overlap(it, o);
                if (fits) {
                    lane[c].push_back(it);
                    return c;
                }
            }
            for (const Item& o : lane[3])
                if (Overlap(it, o))
                    lane[4].push_back({std::max(it.s, o.s), std::min(it.e, o.e), 0});
        }
        lane[3].push_back(it);
        return 3;
    }
};

// The minutes a lane's bars paint (each bar from its smaller to its larger time).
std::set<long long> Painted(const std::vector<std::pair<long long, long long>>& bars)
{
    std::set<long long> minutes;
    for (const auto& b : bars)
        for (long long m = std::min(b.first, b.second); m < std::max(b.first, b.second); m += 60)
            minutes.insert(m);
    return minutes;
}

}  // namespace

// Three overlapping items fill columns 0-2, a fourth goes to column 3, and two overlapping
// items in column 3 give an overlap segment from the later start to the earlier end.
TEST(TimeBarLanesTest, OverlappingItems)
{
    Lanes l;
    EXPECT_EQ(0, l.Add(At(9), At(12), 1));
    EXPECT_EQ(1, l.Add(At(10), At(12), 2));
    EXPECT_EQ(2, l.Add(At(10, 30), At(13), 3));
    EXPECT_EQ(3, l.Add(At(11), At(14), 4));
    EXPECT_EQ(0, l.lane[4].GetSize());
    EXPECT_EQ(3, l.Add(At(10, 45), At(13, 30), 5));
    ASSERT_EQ(1, l.lane[4].GetSize());
    EXPECT_EQ(At(11), l.Item(4, 0).start);
    EXPECT_EQ(At(13, 30), l.Item(4, 0).end);
    EXPECT_EQ(255u, l.Item(4, 0).colour);
    EXPECT_EQ(0, l.Item(4, 0).tipId);
    // Touching is no overlap: column 0 takes the afternoon.
    EXPECT_EQ(0, l.Add(At(12), At(16), 6));
    // No tip: column 3 at once, without a segment.
    EXPECT_EQ(3, l.Add(At(8), At(9, 30), 0));
    EXPECT_EQ(1, l.lane[4].GetSize());
    int column = -1;
    EXPECT_EQ(&l.Item(1, 0), l.index.Find(2, &column));
    EXPECT_EQ(1, column);
    EXPECT_EQ(nullptr, l.index.Find(99, &column));
    l.index.DeleteAll();
    for (auto& lane : l.lane)
        EXPECT_EQ(0, lane.GetSize());
    EXPECT_EQ(0, l.Add(At(10), At(11), 7));
}

// Random days, items changed in place among them: the same columns as the plain rule, and
// overlap segments that paint the same minutes.
TEST(TimeBarLanesTest, SameAsThePlainRule)
{
    std::mt19937 random(14);
    const long long day = At(0).GetTime();
    for (int round = 0; round < 60; ++round) {
        Lanes l;
        PlainLanes plain;
        const int count = 5 + round * 3;
        for (int i = 0; i < count; ++i) {
            long long s = day + 60 * static_cast<long long>(random() % 1440);
            long long e = s + 60 * static_cast<long long>(random() % 180);
            if (random() % 10 == 0)
                std::swap(s, e);        // ends before it starts
            const long tip = random() % 8 == 0 ? 0 : i + 1;
            ASSERT_EQ(plain.Add(s, e, tip), l.Add(CPIMTime(s), CPIMTime(e), tip)) << round << " " << i;
            if (i % 7 == 6) {
                // An item of some column takes new times, as the current tip does.
                const int c = static_cast<int>(random() % 4);
                if (!plain.lane[c].empty()) {
                    const size_t k = random() % plain.lane[c].size();
                    const long long ns = day + 60 * static_cast<long long>(random() % 1440);
                    const long long ne = ns + 60 * static_cast<long long>(random() % 120);
                    plain.lane[c][k].s = ns;
                    plain.lane[c][k].e = ne;
                    CPIMTimeBarItem* item = static_cast<CPIMTimeBarItem*>(l.lane[c][static_cast<int>(k)]);
                    l.index.Change(item, c, CPIMTime(ns), CPIMTime(ne), item->colour);
                }
            }
        }
        std::vector<std::pair<long long, long long>> mine, theirs;
        for (int i = 0; i < l.lane[4].GetSize(); ++i)
            mine.push_back({l.Item(4, i).start.GetTime(), l.Item(4, i).end.GetTime()});
        for (const auto& it : plain.lane[4])
            theirs.push_back({it.s, it.e});
        EXPECT_EQ(Painted(theirs), Painted(mine)) << round;
        // What painting reads matches the items, changed ones included.
        for (int lane = 0; lane < 5; ++lane) {
            const std::vector<TimeBarPlaced>& placed = l.index.Placed(lane);
            ASSERT_EQ(static_cast<size_t>(l.lane[lane].GetSize()), placed.size());
            for (size_t i = 0; i < placed.size(); ++i) {
                const CPIMTimeBarItem& item = l.Item(lane, static_cast<int>(i));
                EXPECT_EQ(TimeBarLanes::Key(item.start), placed[i].startKey);
                EXPECT_EQ(TimeBarLanes::Key(item.end), placed[i].endKey);
                EXPECT_EQ(item.end.GetHour() * 60 + item.end.GetMinute(), placed[i].endMinute);
                EXPECT_EQ(item.tipId, placed[i].tipId);
            }
        }
        EXPECT_LE(static_cast<size_t>(l.lane[4].GetSize()), 2 * static_cast<size_t>(count));
    }
}
