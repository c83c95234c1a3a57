// The arithmetic of the one-month calendar: its 6 x 7 grid of days, the fitted font sizes
// and the matching of its own date colours. Drawing and hit-testing use the same grid.
#pragma once

#include "ClassLibApi.h"

struct MemorialData;

struct OneMonthGrid {
    int left, top;           // of the area of the week rows
    int columnWidth;         // area width / 7
    int rowHeight;           // area height / 6
    int lead;                // empty cells before the 1st
    int days;                // days of the month

    // first: weekday of the 1st (1-7, 1 = Sunday); startDay: weekday index 0-6 of the first
    // column. A month that fits in five rows (or four) starts in the second row.
    OneMonthGrid(int areaLeft, int areaTop, int areaRight, int areaBottom, int first, int startDay,
                 int daysInMonth);

    // The cell of day 1 to days; false for another day.
    bool CellOfDay(int day, int* cellLeft, int* cellTop, int* cellRight, int* cellBottom) const;
    // The day whose cell holds the point (right and bottom edges excluded); 0 for none.
    int DayAt(int x, int y) const;
};

// Font sizes for a cell (or the title) from the metrics of the font in use: the height, and
// the width (0: the font's own).
void FitDayFont(int tmHeight, int tmMaxCharWidth, int cellWidth, int cellHeight, int* height,
                int* width);
void FitTitleFont(int tmHeight, int titleWidth, int titleHeight, int* height, int* width);

// Whether a date colour entry names the day year-month-day (first: weekday of the month's
// 1st): yearly 0 by its year, month and day; yearly 1 with holiday 1 every year, by month
// and day or by its week-number rule. An entry of no day that month matches nothing.
bool DateColourMatches(const MemorialData& entry, int yearly, int year, int month, int day,
                       int first);
