// The calendar's grid, its fitted font sizes and the matching of its date colours.
#include <gtest/gtest.h>

#include "CPIMTime.h"
#include "OneMonthGrid.h"
#include "PIMDColor.h"

namespace {

OneMonthGrid Month(int year, int month, int startDay, int width = 140, int height = 120)
{
    const CPIMTime first(year, month, 1, 0, 0, 0);
    return OneMonthGrid(10, 20, 10 + width, 20 + height, first.GetDayOfWeek(), startDay,
                        first.GetDaysInMonth());
}

int RowOf(const OneMonthGrid& g, int day)
{
    int l, t, r, b;
    EXPECT_TRUE(g.CellOfDay(day, &l, &t, &r, &b));
    return (t - g.top) / g.rowHeight;
}

int ColumnOf(const OneMonthGrid& g, int day)
{
    int l, t, r, b;
    EXPECT_TRUE(g.CellOfDay(day, &l, &t, &r, &b));
    return (l - g.left) / g.columnWidth;
}

MemorialData Entry(int year, int month, int day, int weekday, int holiday)
{
    MemorialData m;
    m.year = year;
    m.month = month;
    m.day = day;
    m.weekday = weekday;
    m.holiday = holiday;
    return m;
}

}  // namespace

// Which rows a month takes, and where its 1st lands, for both first days of the week.
TEST(OneMonthGridTest, RowsAndColumns)
{
    struct Case {
        int year, month, startDay;
        int firstRow, firstColumn, lastRow;
    } cases[] = {
        {2015, 2, 0, 1, 0, 4},   // 28 days from a Sunday: rows 2 to 5
        {2015, 2, 1, 1, 6, 5},   // the same February from Monday: the Sunday 1st last
        {2015, 8, 0, 0, 6, 5},   // 31 days from a Saturday: all six rows
        {2015, 8, 1, 0, 5, 5},
        {2024, 9, 0, 1, 0, 5},   // 30 days from a Sunday: fits five rows, starts in the second
        {2024, 6, 6, 1, 0, 5},   // start on Saturday, June 2024 begins on one
        {2021, 2, 1, 1, 0, 4},   // February 2021 from Monday: four rows, in the second row
    };
    for (const Case& c : cases) {
        const OneMonthGrid g = Month(c.year, c.month, c.startDay);
        EXPECT_EQ(c.firstRow, RowOf(g, 1)) << c.year << "-" << c.month << " start " << c.startDay;
        EXPECT_EQ(c.firstColumn, ColumnOf(g, 1)) << c.year << "-" << c.month;
        EXPECT_EQ(c.lastRow, RowOf(g, g.days)) << c.year << "-" << c.month;
    }
    int l, t, r, b;
    const OneMonthGrid g = Month(2015, 2, 0);
    EXPECT_FALSE(g.CellOfDay(0, &l, &t, &r, &b));
    EXPECT_FALSE(g.CellOfDay(29, &l, &t, &r, &b));
    ASSERT_TRUE(g.CellOfDay(1, &l, &t, &r, &b));
    EXPECT_EQ(10, l);
    EXPECT_EQ(40, t);   // rows of 120 / 6 = 20
    EXPECT_EQ(30, r);   // columns of 140 / 7 = 20
    EXPECT_EQ(60, b);
}

// Hit testing at the edges of cells: left and top edges belong to the cell, right and
// bottom to the next one; empty cells and points outside give no day.
TEST(OneMonthGridTest, HitTestingAtCellEdges)
{
    const OneMonthGrid g = Month(2015, 2, 0);   // day 1 at (10, 40)-(30, 60)
    struct Case {
        int x, y, day;
    } cases[] = {
        {10, 40, 1}, {29, 59, 1}, {30, 40, 2}, {10, 60, 8}, {29, 60, 8},
        {9, 40, 0}, {10, 39, 0}, {20, 30, 0},                        // left of, above, row 1
        {149, 119, 28}, {150, 119, 0}, {149, 120, 0}, {10, 120, 0},  // the last cell; outside
        {10, 139, 0},                                                // row 6: empty
        {-5, -5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.day, g.DayAt(c.x, c.y)) << c.x << "," << c.y;
    const OneMonthGrid none(0, 0, 5, 5, 1, 0, 28);   // cells of no width
    EXPECT_EQ(0, none.DayAt(0, 0));
}

TEST(OneMonthGridTest, FittedFontSizes)
{
    struct Case {
        int tmHeight, tmWidth, cellWidth, cellHeight, height, width;
    } cases[] = {
        {16, 8, 20, 16, 14, 0},    // too tall: cell height - 2; width fits as it is
        {6, 8, 20, 16, 10, 0},     // too small: cell height - 6
        {12, 8, 20, 16, 12, 0},
        {12, 10, 20, 16, 12, 8},   // too wide: (20 - 4) / 2
        {12, 10, 6, 16, 12, 2},    // (6 - 4) / 2 = 1, below 2: (6 - 2) / 2
        {12, 4, 40, 16, 12, 15},   // narrow in a wide cell: (40 - 10) / 2
        {12, 8, 3, 3, 1, 0},       // a tiny cell: at least 1 high, never a negative width
        {12, 8, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        int h = -1, w = -1;
        FitDayFont(c.tmHeight, c.tmWidth, c.cellWidth, c.cellHeight, &h, &w);
        EXPECT_EQ(c.height, h) << c.tmHeight << " " << c.tmWidth << " " << c.cellWidth << "x" << c.cellHeight;
        EXPECT_EQ(c.width, w) << c.tmHeight << " " << c.tmWidth << " " << c.cellWidth << "x" << c.cellHeight;
    }
    int h, w;
    FitTitleFont(16, 75, 12, &h, &w);
    EXPECT_EQ(10, h);
    EXPECT_EQ(6, w);
    FitTitleFont(16, 4, 2, &h, &w);
    EXPECT_EQ(1, h);
    EXPECT_EQ(0, w);
}

TEST(OneMonthGridTest, DateColourEntries)
{
    // June 2024 begins on a Saturday (weekday 7).
    const int first = 7;
    struct Case {
        MemorialData entry;
        int yearly, day;
        bool match;
    } cases[] = {
        {Entry(2024, 6, 12, 0, 0), 0, 12, true},
        {Entry(2023, 6, 12, 0, 0), 0, 12, false},    // another year
        {Entry(2023, 6, 12, 0, 1), 1, 12, true},     // every year as a holiday
        {Entry(2023, 6, 12, 0, 0), 1, 12, false},    // yearly but no holiday: never
        {Entry(0, 6, 1, 7, 1), 1, 1, true},          // first Saturday: the 1st itself
        {Entry(0, 6, 1, 1, 1), 1, 2, true},          // first Sunday
        {Entry(0, 6, 5, 1, 1), 1, 30, true},         // fifth Sunday
        {Entry(0, 6, 5, 2, 1), 1, 31, true},         // fifth Monday would be day 31: no such date
        {Entry(0, 6, 6, 2, 1), 1, 30, false},        // no sixth week
        {Entry(0, 6, 1, 9, 1), 1, 3, false},         // no such weekday
        {Entry(0, 5, 1, 7, 1), 1, 1, false},         // another month
        {Entry(2024, 6, 12, 0, 0), 2, 12, false},    // another kind of entry
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.match, DateColourMatches(c.entry, c.yearly, 2024, 6, c.day, first))
            << c.entry.year << "-" << c.entry.month << " " << c.entry.day << "/" << c.entry.weekday;
}
