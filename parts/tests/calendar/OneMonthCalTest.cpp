// The one-month calendar drawn into a memory canvas and read back at computed cell
// coordinates, its hit testing and its click message.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "DayColourDb.h"
#include "OneMonthCalCtrl.h"
#include "PIMDC.h"
#include "PartsDll.h"
#include "PartsTestHost.h"
#include "PartsWindowTest.h"

namespace {

bool Reddish(COLORREF c) { return GetRValue(c) >= 160 && GetGValue(c) < 110 && GetBValue(c) < 110; }
bool Dark(COLORREF c) { return GetRValue(c) < 110 && GetGValue(c) < 110 && GetBValue(c) < 110; }

// How many pixels of the rectangle pass the test.
template <class Test>
int CountIf(const DibCanvas& canvas, const RECT& r, Test test)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += test(canvas.Pixel(x, y));
    return n;
}

// The colour of a cell's text: 'r' red, 'k' black, ' ' none.
char TextColour(const DibCanvas& canvas, const RECT& cell)
{
    const int red = CountIf(canvas, cell, Reddish);
    const int dark = CountIf(canvas, cell, Dark);
    if (red == 0 && dark == 0)
        return ' ';
    return red > dark ? 'r' : 'k';
}

class OneMonthCalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateTop("calendar host", 400, 300));
        cal.reset(new COneMonthCalCtrl);
        ASSERT_TRUE(cal->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 280, 210), &parent, 100));
        cal->mode = 1;
        cal->headerRect = CRect(0, 0, 280, 30);
        cal->daysRect = CRect(0, 30, 280, 210);   // cells of 40 x 30
        cal->InitCalendar(data.db, &data.obj);
        InitGetHolidayOfMonthCash(data.db, &data.obj);
    }
    void TearDown() override
    {
        cal.reset();
        parent.DestroyWindow();
        CPIMTime::FixTickCount(CPIMTime());
    }

    // The cell rectangle of a day of the current month, from the hit test of its centre
    // computed from the grid rule.
    CRect Cell(int day)
    {
        const CPIMTime first(cal->currentMonth.GetYear(), cal->currentMonth.GetMonth(), 1, 0, 0, 0);
        int lead = first.GetDayOfWeek() - 1 - cal->startDayOfWeek;
        if (lead < 0)
            lead += 7;
        if (lead + first.GetDaysInMonth() <= 35)
            lead += 7;
        const int index = lead + day - 1;
        return CRect(cal->daysRect.left + index % 7 * 40, cal->daysRect.top + index / 7 * 30,
                     cal->daysRect.left + index % 7 * 40 + 40, cal->daysRect.top + index / 7 * 30 + 30);
    }
    CRect HeaderCell(int column)
    {
        const int w = (cal->headerRect.right - cal->headerRect.left) / 7 - 1;
        return CRect(column * w, 0, column * w + w, 30);
    }
    void Draw(DibCanvas& canvas)
    {
        CPIMDC dc(&canvas.dc);
        cal->DrawBaseCalender(&dc);
    }

    CRecordingWnd parent;
    std::unique_ptr<COneMonthCalCtrl> cal;
    DayColourDb data;
};

}  // namespace

TEST_F(OneMonthCalTest, ConstructionAndSettings)
{
    EXPECT_STREQ("日", COneMonthCalCtrl::m_DayOfWeek[0]);
    EXPECT_STREQ("土", COneMonthCalCtrl::m_DayOfWeek[6]);
    EXPECT_EQ(0, cal->startDayOfWeek);
    EXPECT_NE(nullptr, cal->font->GetSafeHandle());   // made for the window's size
    EXPECT_FALSE(cal->today.IsEmpty());
    const int days[][2] = {{3, 3}, {0, 0}, {6, 6}, {7, 0}, {-1, 0}, {100, 0}};
    for (const auto& d : days) {
        cal->SetStartDayOfWeek(d[0]);
        EXPECT_EQ(d[1], cal->startDayOfWeek) << d[0];
    }
    EXPECT_TRUE(cal->IsKindOf(RUNTIME_CLASS(COneMonthCalCtrl)));
}

// Weekly holidays (Sunday, Saturday), a holiday anniversary and a dated holiday in red,
// other days black, today's cell filled, a day colour of the host's own, for both first
// days of the week.
TEST_F(OneMonthCalTest, DaysInTheirColours)
{
    data.Weekly(1, 1);
    data.Weekly(7, 1);
    data.Holiday(2024, 5, 3);               // a Friday
    data.Holiday(2024, 5, 4);               // a Saturday, toggled off
    data.RuleAnniversary("050202", 1);      // second Monday: the 13th
    data.Anniversary(1980, 5, 22, 0);       // no holiday
    InitGetHolidayOfMonthCash(data.db, &data.obj);
    MemorialData own = {2024, 5, 15, 0, "", 0};
    cal->SetDateColor(own, RGB(255, 0, 0), 0);
    cal->today = CPIMTime(2024, 5, 9, 8, 0, 0);
    cal->SetCurrentMonth(CPIMTime(2024, 5, 20, 0, 0, 0));
    for (int start : {0, 1}) {
        cal->SetStartDayOfWeek(start);
        DibCanvas canvas(280, 210, RGB(10, 20, 30));
        Draw(canvas);
        for (int day = 1; day <= 31; ++day) {
            const int weekday = CPIMTime(2024, 5, day, 0, 0, 0).GetDayOfWeek();
            const bool red = ((weekday == 1 || weekday == 7) && day != 4) || day == 3 || day == 13 || day == 15;
            EXPECT_EQ(red ? 'r' : 'k', TextColour(canvas, Cell(day))) << "day " << day << " start " << start;
        }
        // Today's fill, at the cell's corner away from the number.
        const CRect t = Cell(9);
        EXPECT_EQ(RGB(0x9C, 0xCE, 0xFF), canvas.Pixel(t.left + 1, t.top + 1));
        EXPECT_EQ(RGB(255, 255, 255), canvas.Pixel(Cell(10).left + 1, Cell(10).top + 1));
        // May 2024 fits five rows: the first row stays empty and white.
        EXPECT_EQ(' ', TextColour(canvas, CRect(0, 30, 280, 60)));
        // The header: white, the weekly holidays' names red wherever their column is.
        const int sunday = (7 - start) % 7, saturday = (6 - start + 7) % 7;
        for (int column = 0; column < 7; ++column) {
            const bool redName = column == sunday || column == saturday;
            EXPECT_EQ(redName ? 'r' : 'k', TextColour(canvas, HeaderCell(column))) << column << " start " << start;
        }
        EXPECT_EQ(RGB(255, 255, 255), canvas.Pixel(1, 1));
    }
}

// A 28-day February from the first column is drawn in rows 2 to 5; a 31-day month from the
// last column takes all six.
TEST_F(OneMonthCalTest, RowsOfShortAndLongMonths)
{
    cal->SetCurrentMonth(CPIMTime(2015, 2, 1, 0, 0, 0));
    {
        DibCanvas canvas(280, 210);
        Draw(canvas);
        EXPECT_EQ(' ', TextColour(canvas, CRect(0, 30, 280, 60)));     // row 1
        EXPECT_NE(' ', TextColour(canvas, CRect(0, 60, 40, 90)));      // the 1st
        EXPECT_NE(' ', TextColour(canvas, CRect(240, 150, 280, 180))); // the 28th, row 5
        EXPECT_EQ(' ', TextColour(canvas, CRect(0, 180, 280, 210)));   // row 6
        EXPECT_EQ(CRect(0, 60, 40, 90), Cell(1));
    }
    cal->SetCurrentMonth(CPIMTime(2015, 8, 1, 0, 0, 0));
    {
        DibCanvas canvas(280, 210);
        Draw(canvas);
        EXPECT_NE(' ', TextColour(canvas, CRect(240, 30, 280, 60)));   // the 1st, last column
        EXPECT_NE(' ', TextColour(canvas, CRect(0, 180, 80, 210)));    // 30 and 31 in row 6
        EXPECT_EQ(' ', TextColour(canvas, CRect(0, 30, 240, 60)));
    }
}

TEST_F(OneMonthCalTest, HitTestingAtCellEdges)
{
    cal->SetCurrentMonth(CPIMTime(2015, 2, 10, 0, 0, 0));
    struct Case {
        int x, y, day;
    } cases[] = {
        {0, 60, 1}, {39, 89, 1}, {40, 60, 2}, {0, 90, 8}, {279, 179, 28},
        {0, 59, 0}, {0, 180, 0}, {280, 100, 0}, {100, 10, 0},
    };
    for (const Case& c : cases) {
        CRect cell;
        CPIMTime date;
        const int hit = cal->GetPosOfRect(CPoint(c.x, c.y), &cell, &date);
        EXPECT_EQ(c.day != 0, hit == 1) << c.x << "," << c.y;
        if (hit) {
            EXPECT_EQ(CPIMTime(2015, 2, c.day, 0, 0, 0), date) << c.x << "," << c.y;
            EXPECT_EQ(Cell(c.day), cell);
        }
    }
}

// Date colour entries: a missing fifth weekday does not stop the entries after it.
TEST_F(OneMonthCalTest, DateColourEntries)
{
    MemorialData fifthMonday = {0, 6, 5, 2, "", 1};   // June 2024 has four Mondays
    MemorialData fixed = {0, 6, 3, 0, "", 1};
    MemorialData once = {2024, 6, 20, 0, "", 0};
    cal->SetDateColor(fifthMonday, RGB(1, 1, 1), 1);
    cal->SetDateColor(fixed, RGB(2, 2, 2), 1);
    cal->SetDateColor(once, RGB(3, 3, 3), 0);
    EXPECT_EQ(RGB(2, 2, 2), cal->CheckColorDate(CPIMTime(2024, 6, 3, 0, 0, 0)));
    EXPECT_EQ(RGB(2, 2, 2), cal->CheckColorDate(CPIMTime(2031, 6, 3, 0, 0, 0)));
    EXPECT_EQ(RGB(3, 3, 3), cal->CheckColorDate(CPIMTime(2024, 6, 20, 0, 0, 0)));
    EXPECT_EQ(0u, cal->CheckColorDate(CPIMTime(2025, 6, 20, 0, 0, 0)));
    EXPECT_EQ(RGB(1, 1, 1), cal->CheckColorDate(CPIMTime(2026, 6, 29, 0, 0, 0)));   // 2026 has five
    // Removing compares all but the name.
    MemorialData other = fixed;
    other.name = "another name";
    other.holiday = 0;
    EXPECT_EQ(0, cal->UnSetDateColor(other, 1));
    other.holiday = 1;
    EXPECT_EQ(0, cal->UnSetDateColor(other, 0));
    EXPECT_EQ(1, cal->UnSetDateColor(other, 1));
    EXPECT_EQ(0u, cal->CheckColorDate(CPIMTime(2024, 6, 3, 0, 0, 0)));
    EXPECT_EQ(0, cal->UnSetDateColor(other, 1));
}

// A click is reported to the parent before the default handling, with the control and the
// point; posted as the user's click arrives.
TEST_F(OneMonthCalTest, ClickIsReportedToTheParent)
{
    struct Seen {
        WPARAM control;
        CPoint point;
        int count = 0;
    };
    static Seen seen;
    seen = Seen();
    class Parent : public CRecordingWnd {
    protected:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == static_cast<UINT>(MsgId[0])) {
                seen.control = wParam;
                seen.point = *reinterpret_cast<CPoint*>(lParam);
                ++seen.count;
                return 0;
            }
            return CRecordingWnd::WindowProc(message, wParam, lParam);
        }
    } host;
    ASSERT_TRUE(host.CreateTop("click host"));
    COneMonthCalCtrl clicked;
    ASSERT_TRUE(clicked.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &host, 7));
    clicked.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(33, 44));
    PumpMessages();
    EXPECT_EQ(1, seen.count);
    EXPECT_EQ(reinterpret_cast<WPARAM>(&clicked), seen.control);
    EXPECT_EQ(CPoint(33, 44), seen.point);
    clicked.DestroyWindow();
    host.DestroyWindow();
}

TEST_F(OneMonthCalTest, FittedFontFollowsTheSize)
{
    cal->MoveWindow(0, 0, 160, 140);   // cells of 160 / 8 - 2 by 140 / 7 - 2
    LOGFONTA lf = {};
    ASSERT_NE(0, GetObjectA(cal->font->GetSafeHandle(), sizeof lf, &lf));
    EXPECT_LE(-16, lf.lfHeight);
    EXPECT_GE(-12, lf.lfHeight);
    EXPECT_EQ(SHIFTJIS_CHARSET, lf.lfCharSet);
    EXPECT_EQ(FW_NORMAL, lf.lfWeight);
    EXPECT_STREQ("ＭＳ Ｐゴシック", lf.lfFaceName);
    cal->MoveWindow(0, 0, 20, 10);   // a tiny calendar still gets a font of some height
    ASSERT_NE(0, GetObjectA(cal->font->GetSafeHandle(), sizeof lf, &lf));
    EXPECT_EQ(-1, lf.lfHeight);
}
