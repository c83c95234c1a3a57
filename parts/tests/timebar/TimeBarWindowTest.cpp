// The time bar's window: its geometry, its items from the schedule data, its painting read
// back at computed coordinates, the current tip and the hours that follow it.
#include "TimeBarTestSupport.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "PIMTimeBarItem.h"

namespace {

using TimeBarWindowTest = TimeBarFixture;

const COLORREF kAm = RGB(0xFF, 0xFF, 0x99), kPm = RGB(0xFF, 0xCC, 0xFF), kRed = RGB(255, 0, 0);

}  // namespace

// A window 488 pixels high shows 8-20 at 40 pixels an hour with a margin of 4; a higher one
// shows more hours; a very low one still has a pixel an hour; ranges it cannot show are
// refused.
TEST_F(TimeBarWindowTest, Geometry)
{
    Make(100, 488);
    EXPECT_EQ(40, bar->pixelsPerHour);
    EXPECT_EQ(4, bar->topMargin);
    EXPECT_EQ(20, bar->scaleWidth);
    EXPECT_EQ(CRect(0, 0, 20, 488), bar->scaleRect);
    EXPECT_EQ(CRect(21, 0, 100, 488), bar->barRect);
    EXPECT_EQ(CPoint(0, 184), bar->CalculateTimeToPosition(At(12, 30)));
    EXPECT_EQ(CRect(23, 44, 25, 104), bar->TimebarRect(At(10, 30), At(9), 0));
    EXPECT_EQ(CPoint(39, 0), bar->BarOffset(3));
    EXPECT_EQ(At(8, 15), bar->CalculatePositionToTime(CPoint(30, 14)));

    bar->SetTimeRange(10, 10);
    bar->SetTimeRange(22, 6);
    EXPECT_EQ(8, bar->firstHour);
    EXPECT_EQ(20, bar->lastHour);

    bar->MoveWindow(0, 0, 100, 1000);
    EXPECT_EQ(60, bar->pixelsPerHour);
    EXPECT_EQ(6, bar->firstHour);
    EXPECT_EQ(22, bar->lastHour);

    bar->MoveWindow(0, 0, 100, 6);
    EXPECT_EQ(1, bar->pixelsPerHour);
    DibCanvas canvas(100, 6);
    Paint(canvas);   // nothing divides by zero
    bar->DragTimeBar(DRAG_TIME_HOVER, CPoint(50, 3));
    EXPECT_EQ(23, bar->CalculatePositionToTime(CPoint(50, 1000)).GetHour());

    CPIMTimeBarWindow odd(0, nullptr, 0, 12, 12);
    EXPECT_EQ(8, odd.firstHour);
    EXPECT_EQ(20, odd.lastHour);
}

// The day's timed schedules, placed in their columns: what is left out (whole-day, another
// day, hidden in filter mode 1), overlaps, a schedule past midnight.
TEST_F(TimeBarWindowTest, ItemsOfTheDay)
{
    const long a = data.Put(At(9), At(12), 1);
    const long b = data.Put(At(10), At(12), 2);
    const long c = data.Put(At(10, 30), At(13), 3);
    const long d = data.Put(At(11), At(14));
    const long e = data.Put(At(10, 45), At(13, 30));
    const long hidden = data.Put(At(15), At(16), 0, 1);
    data.Put(At(0), At(0), 0, 0, 0x201);   // a whole day
    data.Put(At(9, 0, 11), At(10, 0, 11));  // the next day
    const long night = data.Put(At(22), At(1, 0, 11));
    Make(100, 488, 8, 20, 1);
    EXPECT_EQ(1, Load());
    auto ids = [&](int lane) {
        std::vector<long> v;
        for (int i = 0; i < bar->lanes[lane].GetSize(); ++i)
            v.push_back(static_cast<CPIMTimeBarItem*>(bar->lanes[lane][i])->tipId);
        return v;
    };
    EXPECT_EQ((std::vector<long>{a, night}), ids(0));
    EXPECT_EQ((std::vector<long>{b}), ids(1));
    EXPECT_EQ((std::vector<long>{c}), ids(2));
    EXPECT_EQ((std::vector<long>{e, d}), ids(3));   // in start order
    ASSERT_EQ(1, bar->lanes[4].GetSize());
    const CPIMTimeBarItem* overlap = static_cast<CPIMTimeBarItem*>(bar->lanes[4][0]);
    EXPECT_EQ(At(11), overlap->start);
    EXPECT_EQ(At(13, 30), overlap->end);
    EXPECT_EQ(255u, overlap->colour);

    // Filter mode 2 shows the hidden schedule too.
    CPIMDayScheduleData day;
    day.Create(&data.obj);
    day.SearchCondition(data.db, At(0));
    EXPECT_EQ(1, bar->ChangeMode(2, &day));
    EXPECT_EQ((std::vector<long>{a, hidden, night}), ids(0));
    EXPECT_EQ(1, bar->ChangeMode(0, nullptr));   // only repaints
    EXPECT_EQ(3, bar->lanes[0].GetSize());

    // Without schedule data the bar reads the day itself; another day has other items.
    EXPECT_EQ(1, bar->InitData(At(0, 0, 11), nullptr));
    EXPECT_EQ(1, bar->lanes[0].GetSize());
    EXPECT_EQ(1, bar->SetWEXADBID(data.db, At(8)));
    EXPECT_EQ(3, bar->lanes[0].GetSize());
    EXPECT_EQ(1, bar->LoadData(nullptr));
    EXPECT_EQ(0, bar->lanes[0].GetSize());
    int lane = -1;
    EXPECT_EQ(1, bar->AddData(At(9), At(10), 0x2000000, 7, &lane));
    EXPECT_EQ(0, lane);
    EXPECT_EQ(1, bar->AddData(At(9), At(10), 0x2000000, 0, &lane));
    EXPECT_EQ(3, lane);
}

// Morning and afternoon grounds, the hour lines, the items in their columns with the overlap
// in red over column 3, a schedule past midnight down to the bottom edge, and the current
// tip framed in black on top.
TEST_F(TimeBarWindowTest, Painting)
{
    data.Put(At(9), At(12), 1);
    data.Put(At(10), At(12), 2);
    data.Put(At(10, 30), At(13), 3);
    data.Put(At(11), At(14));
    data.Put(At(10, 45), At(13, 30));
    data.Put(At(14, 30), At(2, 0, 11), 4);   // past midnight
    Make(100, 488);
    ASSERT_EQ(1, Load());
    DibCanvas canvas(100, 488, RGB(1, 2, 3));
    Paint(canvas);
    EXPECT_EQ(kAm, canvas.Pixel(60, Y(9, 30)));
    EXPECT_EQ(kAm, canvas.Pixel(60, Y(11, 30)));
    EXPECT_EQ(kPm, canvas.Pixel(60, Y(12, 30)));
    EXPECT_EQ(RGB(0, 0, 0), canvas.Pixel(60, Y(13)));    // an hour line
    EXPECT_EQ(RGB(0, 0, 0), canvas.Pixel(20, 300));      // the scale's edge
    EXPECT_EQ(kAm, canvas.Pixel(10, Y(8, 30)));          // the scale between its labels

    struct Sample {
        int column, hour, minute;
        COLORREF colour;
    } samples[] = {
        {0, 9, 30, Shown(0x20080FF)}, {1, 10, 30, Shown(0x200A000)}, {2, 12, 30, Shown(0x2C04080)},
        {3, 10, 50, Shown(0x2FF9933)},   // column 3, one item only
        {3, 12, 0, kRed},                // column 3, two items
        {3, 13, 45, Shown(0x2FF9933)},
        {0, 19, 0, Shown(0x2808080)},    // the evening schedule
    };
    for (const Sample& s : samples) {
        const int y = Y(s.hour, s.minute);
        EXPECT_EQ(s.colour, canvas.Pixel(X(s.column) - 1, y)) << s.column << " " << s.hour << ":" << s.minute;
        EXPECT_EQ(s.colour, canvas.Pixel(X(s.column), y)) << s.column << " " << s.hour << ":" << s.minute;
        EXPECT_NE(s.colour, canvas.Pixel(X(s.column) + 1, y));   // two pixels wide
    }
    EXPECT_EQ(Shown(0x2808080), canvas.Pixel(X(0), 487));      // down to the bottom edge
    EXPECT_EQ(kAm, canvas.Pixel(X(1), Y(9, 30)));              // nothing there

    // The current tip, over its own item, framed.
    CPIMTime s = At(15), e = At(16);
    bar->SetCurrentTip(99, &s, &e, 0x2FF0000);
    EXPECT_EQ(1, bar->hasTip);
    EXPECT_EQ(1, bar->tipLane);   // column 0 holds the evening, column 1 is free
    DibCanvas tip(100, 488, RGB(1, 2, 3));
    Paint(tip);
    const int x = X(1), mid = Y(15, 30);
    EXPECT_EQ(RGB(0, 0, 255), tip.Pixel(x - 1, mid));
    EXPECT_EQ(RGB(0, 0, 255), tip.Pixel(x, mid));
    EXPECT_EQ(RGB(0, 0, 0), tip.Pixel(x - 2, mid));
    EXPECT_EQ(RGB(0, 0, 0), tip.Pixel(x + 1, mid));
    EXPECT_EQ(RGB(0, 0, 0), tip.Pixel(x, Y(15)));       // the frame's top
    EXPECT_EQ(kPm, tip.Pixel(x + 2, mid));
}

// With 8 pixels an hour only the even hours are labelled; with 9 every hour.
TEST_F(TimeBarWindowTest, HourLabels)
{
    for (int pixels : {8, 9}) {
        Make(100, pixels * 12 + 8);
        ASSERT_EQ(pixels, bar->pixelsPerHour);
        DibCanvas canvas(100, pixels * 12 + 8, RGB(1, 2, 3));
        Paint(canvas);
        auto inked = [&](int hour) {
            const int y = Y(hour);
            int n = 0;
            for (int yy = y - 1; yy <= y + 1; ++yy)
                for (int xx = 1; xx < 19; ++xx)
                    n += canvas.Pixel(xx, yy) != kAm && canvas.Pixel(xx, yy) != kPm;
            return n;
        };
        EXPECT_GT(inked(10), 0) << pixels;
        if (pixels == 8)
            EXPECT_EQ(0, inked(11));
        else
            EXPECT_GT(inked(11), 0);
        bar->DestroyWindow();
    }
}

// The current tip: read once from the database, its column as placed, the hours following
// whatever changed, and what GetCurrentTip hands back.
TEST_F(TimeBarWindowTest, CurrentTip)
{
    const long stored = data.Put(At(6), At(7));
    Make(100, 488);
    CPIMTime *s = nullptr, *e = nullptr;
    DWORD colour = 0;
    EXPECT_EQ(0, bar->GetCurrentTip(&s, &e, &colour));
    EXPECT_EQ(nullptr, s);

    // Earlier than the hours shown: they move up to it.
    CPIMTime start = At(6, 30), end = At(7, 15);
    bar->SetCurrentTip(stored, &start, &end, 0x2FF0000);
    EXPECT_EQ(At(6), bar->tipFirstStart);   // as stored
    EXPECT_EQ(At(7), bar->tipFirstEnd);
    EXPECT_EQ(6, bar->firstHour);
    EXPECT_EQ(18, bar->lastHour);
    EXPECT_EQ(stored, bar->GetCurrentTip(&s, &e, &colour));
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(start, *s);
    EXPECT_EQ(&bar->tipStart, s);
    EXPECT_EQ(0x2FF0000u, colour);
    EXPECT_EQ(0, bar->tipLane);
    EXPECT_EQ(1, bar->lanes[0].GetSize());

    // Only the end moves past the last hour: the range moves down to it.
    end = At(19, 30);
    bar->SetCurrentTip(stored, &start, &end, 0x2FF0000);
    EXPECT_EQ(At(19, 30), bar->tipFirstEnd);   // the given times from now on
    EXPECT_EQ(8, bar->firstHour);
    EXPECT_EQ(20, bar->lastHour);
    end = At(17, 30);
    start = At(4);
    bar->SetCurrentTip(stored, &start, &end, 0x2FF0000);
    EXPECT_EQ(4, bar->firstHour);
    EXPECT_EQ(1, bar->lanes[0].GetSize());   // the same item, changed in place
    EXPECT_EQ(At(4), static_cast<CPIMTimeBarItem*>(bar->lanes[0][0])->start);

    // An end before the start, as stored too: no end.
    CPIMTime late = At(23), early = At(22);
    bar->SetCurrentTip(stored, &late, &early, 0x2FF0000);
    EXPECT_EQ(bar->noTime, bar->tipEnd);
    EXPECT_EQ(nullptr, (bar->GetCurrentTip(&s, &e, &colour), e));

    // A tip that is not among the items stays in the column it was placed in.
    CPIMTimeBarWindow fresh(data.db, &data.obj, 0, 8, 20);
    fresh.SetCurrentDate(At(0));
    fresh.AddData(At(9), At(11), 0x2000000, 50);
    CPIMTime ns = At(10), ne = At(10, 30);
    fresh.SetCurrentTip(60, &ns, &ne, 0x2000000);
    EXPECT_EQ(1, fresh.tipLane);
    EXPECT_EQ(1, fresh.dragLane);
    fresh.SetCurrentTip(60, &ns, nullptr, 0x2000000);
    EXPECT_EQ(fresh.noTime, fresh.tipEnd);
    EXPECT_EQ(1, fresh.hasTip);
}

// The wheel moves the hours one at a time and stops at the day's ends.
TEST_F(TimeBarWindowTest, Wheel)
{
    Make(100, 488, 1, 13);
    EXPECT_EQ(1, bar->wheelScroll(-120));
    EXPECT_EQ(0, bar->firstHour);
    bar->wheelScroll(-120);
    EXPECT_EQ(0, bar->firstHour);
    EXPECT_EQ(12, bar->lastHour);
    for (int i = 0; i < 15; ++i)
        bar->wheelScroll(120);
    EXPECT_EQ(12, bar->firstHour);
    EXPECT_EQ(24, bar->lastHour);
}

// Hosts make the bar in room its members add up to and read them where they lie: nothing
// of the library's own may lie among them.
namespace {

struct TimeBarByMembers : CWnd {
    CPIMTime currentDate;
    CWEXAObj* db;
    long dbId;
    int filterMode;
    RECT clientRect, scaleRect, barRect;
    int firstHour, lastHour, savedFirstHour, savedLastHour;
    COLORREF amColour, pmColour, overlapColour;
    int pixelsPerHour, scaleWidth, topMargin;
    CPtrArray lanes[5];
    CPIMTime noTime;
    int hasTip;
    long tipId;
    CPIMTime tipStart, tipEnd;
    DWORD tipColour;
    int tipLane;
    int dragState;
    CPIMTime anchorTime, movingTime;
    DWORD dragColour;
    int dragLane;
    POINT pressPoint;
    int moved, buttonDown;
    CPIMBalloon* balloon;
    int cursorZone;
    HCURSOR cursors[2];
    CPIMTime tipFirstStart, tipFirstEnd;
};

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
TEST(TimeBarObjects, LaidOutByTheirMembers)
{
    EXPECT_EQ(sizeof(TimeBarByMembers), sizeof(CPIMTimeBarWindow));
    EXPECT_EQ(offsetof(TimeBarByMembers, currentDate), offsetof(CPIMTimeBarWindow, currentDate));
    EXPECT_EQ(offsetof(TimeBarByMembers, firstHour), offsetof(CPIMTimeBarWindow, firstHour));
    EXPECT_EQ(offsetof(TimeBarByMembers, lanes), offsetof(CPIMTimeBarWindow, lanes));
    EXPECT_EQ(offsetof(TimeBarByMembers, tipId), offsetof(CPIMTimeBarWindow, tipId));
    EXPECT_EQ(offsetof(TimeBarByMembers, anchorTime), offsetof(CPIMTimeBarWindow, anchorTime));
    EXPECT_EQ(offsetof(TimeBarByMembers, moved), offsetof(CPIMTimeBarWindow, moved));
    EXPECT_EQ(offsetof(TimeBarByMembers, balloon), offsetof(CPIMTimeBarWindow, balloon));
    EXPECT_EQ(offsetof(TimeBarByMembers, tipFirstEnd), offsetof(CPIMTimeBarWindow, tipFirstEnd));
    EXPECT_EQ(sizeof(CPIMTime) * 2 + sizeof(DWORD) + sizeof(long), sizeof(CPIMTimeBarItem));
}
#pragma GCC diagnostic pop

// Two bars keep their items apart, and a bar made in a host's own room, with as many bytes
// as its members, loads, paints and lets go of its items without writing past them.
TEST_F(TimeBarWindowTest, BarsInTheirOwnRoom)
{
    data.Put(At(9), At(10));
    data.Put(At(9, 30), At(11));
    struct Room {
        alignas(8) unsigned char bytes[sizeof(TimeBarByMembers)];
        unsigned char guard[64];
    };
    auto room = std::make_unique<Room>();
    memset(room->guard, 0xA5, sizeof room->guard);
    auto* own = new (room->bytes) CPIMTimeBarWindow(data.db, &data.obj, 0, 8, 20);
    ASSERT_TRUE(own->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 488), &parent, 2));
    EXPECT_EQ(1, own->InitData(At(0), nullptr));
    Make(100, 488);
    EXPECT_EQ(1, bar->InitData(At(0, 0, 11), nullptr));   // a day without schedules
    EXPECT_EQ(2, own->lanes[0].GetSize() + own->lanes[1].GetSize());
    EXPECT_EQ(0, bar->lanes[0].GetSize());
    DibCanvas canvas(60, 488);
    own->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc.GetSafeHdc()), PRF_CLIENT);
    own->DestroyWindow();
    own->~CPIMTimeBarWindow();
    for (unsigned char b : room->guard)
        ASSERT_EQ(0xA5, b);
}
