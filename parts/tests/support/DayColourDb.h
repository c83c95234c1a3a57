// A database of the data-access stand-in with holidays, anniversaries and weekly holidays,
// and the host's colour settings (each test folder serves them its own way), for the tests
// of the day colouring and the calendars.
#pragma once

#include "CPIMTime.h"
#include "CWEXAObj.h"

class DayColourDb {
public:
    DayColourDb();
    ~DayColourDb();

    // A dated holiday (container 0x3007, tip flag 0x203).
    void Holiday(int year, int month, int day, unsigned short flag = 0x203);
    // An anniversary (container 0x3008, tip flag 0x204) on a fixed date or by a weekday
    // rule MMNNWW.
    void Anniversary(int year, int month, int day, int holiday, const char* name = "a",
                     unsigned short flag = 0x204);
    void RuleAnniversary(const char* rule, int holiday, const char* name = "r",
                         unsigned short flag = 0x204);
    // "HolidayOfWeek<weekday>": 1 a weekly holiday, 2 not.
    void Weekly(int weekday, long value);

    CWEXAObj obj;
    long db;

private:
    void Put(long kind);
};

// The colour settings of the host's profile, section "Main" ("HolidayColor",
// "ColorDayOfWeek1" ..., "MonthColor01" ...); cleared: the defaults.
void SetColourSetting(const char* key, unsigned long value);
void ClearColourSettings();

inline CPIMTime Day(int y, int m, int d) { return CPIMTime(y, m, d, 0, 0, 0); }
