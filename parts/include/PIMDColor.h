// The day colouring of the calendar parts and its holiday and anniversary caches.
#pragma once

#include "CString.h"

// One anniversary or dated holiday; the element of nMemorialAry (PartsDll.h), which owns it.
struct MemorialData {
    int year;        // 0: an anniversary, every year; else the holiday's year
    int month;       // anniversary: 1-12; dated holiday: 0-11
    int day;         // day of the month, or the week 1-5 of a weekday anniversary
    int weekday;     // 0: a fixed date; else 1-7, 1 = Sunday
    CString name;    // the anniversary's text (empty for a dated holiday)
    int holiday;     // 1: the day is a holiday
};
