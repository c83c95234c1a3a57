// The day arithmetic the portable parts share (PartsPortable.h).
#include "PartsPortable.h"

const CPIMTime& DayRangeLower()
{
    static const CPIMTime lower(1901, 1, 1, 0, 0, 0);
    return lower;
}

const CPIMTime& DayRangeUpper()
{
    // 2100-01-01 lies past the data-access library's own dates: one day after its last.
    static const CPIMTime upper = CPIMTime(2099, 12, 31, 0, 0, 0) + CPIMTimeSpan(1, 0, 0, 0);
    return upper;
}

bool InDayRange(const CPIMTime& date)
{
    return DayRangeLower() <= date && date < DayRangeUpper();
}

CPIMTime DayOf(const CPIMTime& date)
{
    if (date.IsEmpty())
        return date;
    return date - CPIMTimeSpan(0, date.GetHour(), date.GetMinute(), date.GetSecond());
}

CPIMTime AddDays(const CPIMTime& date, long days)
{
    return date + CPIMTimeSpan(days, 0, 0, 0);
}

bool ParseWeekdayRule(const char* text, int* month, int* week, int* weekday)
{
    if (!text)
        return false;
    int v[3];
    for (int i = 0; i < 3; ++i) {
        const char a = text[2 * i];
        const char b = a ? text[2 * i + 1] : 0;
        if (a < '0' || a > '9' || b < '0' || b > '9')
            return false;
        v[i] = (a - '0') * 10 + (b - '0');
    }
    if (text[6] != '\0' || v[0] < 1 || v[0] > 12 || v[1] < 1 || v[1] > 5 || v[2] < 1 || v[2] > 7)
        return false;
    *month = v[0];
    *week = v[1];
    *weekday = v[2];
    return true;
}

int FirstWeekdayDay(int first, int weekday)
{
    return (weekday - first + 7) % 7 + 1;
}

int NthWeekdayDay(int first, int week, int weekday)
{
    int shift = weekday - first;
    if (shift < 0)
        shift += 7;
    const int offset = (week - 1) * 7 + shift;
    return offset >= 0 && offset <= 30 ? offset + 1 : 0;
}

int WeekdayOfDay(int year, int month, int day)
{
    // Days since 1970-01-01 (a Thursday), counted in 400-year eras from 1 March.
    const long long y = year - (month <= 2 ? 1 : 0);
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yearOfEra = y - era * 400;
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const long long days = era * 146097 + dayOfEra - 719468;
    return (int)(((days % 7) + 7 + 4) % 7) + 1;
}
