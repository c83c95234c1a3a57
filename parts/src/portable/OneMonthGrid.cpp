/*
 * Lays a month out as 6 rows of 7 cells and answers both ways: which rectangle a day has, and
 * which day a point hits. The constructor settles the cell size and the empty cells before the
 * 1st; both lookups count cells row by row from these, so they agree. The free functions fit font
 * sizes to a cell or title and test whether a colour entry applies to a day.
 */
#include "OneMonthGrid.h"

#include "PIMDColor.h"
#include "PartsPortable.h"

OneMonthGrid::OneMonthGrid(int areaLeft, int areaTop, int areaRight, int areaBottom, int first,
                           int startDay, int daysInMonth)
    : left(areaLeft), top(areaTop), columnWidth((areaRight - areaLeft) / 7),
      rowHeight((areaBottom - areaTop) / 6), lead(0), days(daysInMonth)
{
    // Sunday the 1st (first 1) in a grid starting on Monday (startDay 1) gives -1, wrapped to 6.
    lead = first - 1 - startDay;
    if (lead < 0)
        lead += 7;
    if (lead + days <= 35)
        lead += 7;
}

bool OneMonthGrid::CellOfDay(int day, int* cellLeft, int* cellTop, int* cellRight,
                             int* cellBottom) const
{
    if (day < 1 || day > days)
        return false;
    const int cell = lead + day - 1;
    *cellLeft = left + (cell % 7) * columnWidth;
    *cellTop = top + (cell / 7) * rowHeight;
    *cellRight = *cellLeft + columnWidth;
    *cellBottom = *cellTop + rowHeight;
    return true;
}

int OneMonthGrid::DayAt(int x, int y) const
{
    // Points left of or above the area must go before the division, which rounds towards zero and
    // would put x = left - 1 in column 0.
    if (columnWidth <= 0 || rowHeight <= 0 || x < left || y < top)
        return 0;
    const int column = (x - left) / columnWidth;
    const int row = (y - top) / rowHeight;
    if (column >= 7 || row >= 6)
        return 0;
    const int day = row * 7 + column - lead + 1;
    return day >= 1 && day <= days ? day : 0;
}

namespace {

int Clamp(int value, int low, int high)
{
    return value > high ? high : value < low ? low : value;
}

}  // namespace

void FitDayFont(int tmHeight, int tmMaxCharWidth, int cellWidth, int cellHeight, int* height,
                int* width)
{
    // The height lies within 6 and 2 pixels under the cell's; never below 1 in a tiny cell.
    int h = Clamp(tmHeight, cellHeight - 6, cellHeight - 2);
    *height = h < 1 ? 1 : h;
    int w = tmMaxCharWidth;
    bool changed = false;
    // Between the two limits the font keeps its own width (0). With w 10, a cell 20 wide gives 8
    // and one 40 wide gives 15.
    if (2 * w + 4 > cellWidth) {
        w = (cellWidth - 4) / 2;
        if (w < 2)
            w = (cellWidth - 2) / 2;
        changed = true;
    }
    if (2 * w + 10 < cellWidth) {
        w = (cellWidth - 10) / 2;
        changed = true;
    }
    *width = !changed || w < 0 ? 0 : w;
}

void FitTitleFont(int tmHeight, int titleWidth, int titleHeight, int* height, int* width)
{
    const int h = Clamp(tmHeight, titleHeight - 6, titleHeight - 2);
    *height = h < 1 ? 1 : h;
    const int w = (titleWidth - 8) / 10;
    *width = w < 0 ? 0 : w;
}

bool DateColourMatches(const MemorialData& entry, int yearly, int year, int month, int day,
                       int first)
{
    if (yearly == 0)
        return entry.year == year && entry.month == month && entry.day == day;
    if (yearly != 1 || entry.holiday != 1 || entry.month != month)
        return false;
    if (entry.weekday == 0)
        return entry.day == day;
    if (entry.weekday < 1 || entry.weekday > 7)
        return false;
    return NthWeekdayDay(first, entry.day, entry.weekday) == day && day != 0;
}
