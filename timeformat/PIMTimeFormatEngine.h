// The date formatter's token engine, free of the date type so that every library that
// formats dates with the suite's tokens shares one table.
#pragma once

#include "CString.h"

struct PIMTimeFields {
    int year;
    int month;     // 1-12
    int day;
    int hour;      // 0-23
    int minute;
    int second;
    int weekday;   // 1 = Sunday ... 7 = Saturday
};

// timeMode 2 is the 12-hour clock of "%PIMTIME" and "%PIMHOUR"; any other value the
// 24-hour clock. A month or weekday out of range gives empty names.
CString PIMTimeFormatFields(const char* format, const PIMTimeFields& time, int timeMode);
