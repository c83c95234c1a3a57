// The host's colour settings natively: a table of the tests' own, served to the portable
// day colouring in place of the application object's profile reads.
#include <cstdio>
#include <map>
#include <string>

#include "DayColourDb.h"
#include "PartsPortable.h"

namespace {

std::map<std::string, unsigned long>& Table()
{
    static std::map<std::string, unsigned long> table;
    return table;
}

DWORD Read(const std::string& key, DWORD fallback)
{
    auto it = Table().find(key);
    return it == Table().end() ? fallback : (DWORD)it->second;
}

}  // namespace

void SetColourSetting(const char* key, unsigned long value)
{
    Table()[key] = value;
}

void ClearColourSettings()
{
    Table().clear();
}

// Settings the tests did not set read as 0 (the holiday colour as 255, its default).
DWORD DayColourMonthSetting(int month)
{
    if (month < 1 || month > 12)
        return 0;
    char key[16];
    std::snprintf(key, sizeof key, "MonthColor%02d", month);
    return Read(key, 0);
}

DWORD DayColourWeekdaySetting(int weekday)
{
    if (weekday < 1 || weekday > 7)
        return 0;
    return Read("ColorDayOfWeek" + std::to_string(weekday), 0);
}

DWORD DayColourHolidaySetting()
{
    return Read("HolidayColor", 255);
}
