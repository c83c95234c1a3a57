// The day arithmetic the portable parts share (PartsPortable.h).
#include "PartsPortable.h"

#include "CSelectTips.h"
#include "PIMCivilDays.h"

namespace {

const long long kSecondsPerDay = 86400;

long long FloorDiv(long long a, long long b)
{
    const long long q = a / b;
    // Division truncates toward zero, so an inexact quotient of mixed signs is lowered by one: -1
    // second gives day -1, not day 0.
    return a % b != 0 && (a < 0) != (b < 0) ? q - 1 : q;
}

}  // namespace

bool IsEmptyTime(const CPIMTime& t) { return t.GetYear() < 1; }

long long DayNumberOfTime(const CPIMTime& t) { return PIMDaysFromCivil(t.GetYear(), t.GetMonth(), t.GetDay()); }

long long SecondsOfTime(const CPIMTime& t)
{
    // The long long day count makes the whole sum 64-bit; dates late in the range exceed a 32-bit
    // count of seconds.
    return DayNumberOfTime(t) * kSecondsPerDay + t.GetHour() * 3600 + t.GetMinute() * 60 + t.GetSecond();
}

CPIMTime TimeOfSeconds(long long seconds)
{
    const long long days = FloorDiv(seconds, kSecondsPerDay);
    // Because the division floors, the rest is 0 to 86399 even before 1970: -1 second leaves
    // 86399, which is 23:59:59 of the day before.
    const long long rest = seconds - days * kSecondsPerDay;
    int year, month, day;
    PIMCivilFromDays(days, &year, &month, &day);
    return CPIMTime(year, month, day, (int)(rest / 3600), (int)(rest / 60 % 60), (int)(rest % 60));
}

void AddTips(CSelectTips* to, const CSelectTips& from)
{
    for (int i = 0; i < from.GetCount(); ++i)
        to->Add(from.GetAt(i));
}

int FindTip(const CSelectTips& tips, long id)
{
    for (int i = 0; i < tips.GetCount(); ++i)
        if (tips.GetAt(i) == id)
            return i;
    return -1;
}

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
    if (IsEmptyTime(date))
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
        // The second digit is read only when the first is not the terminator, so a short text is
        // never read past its end.
        const char b = a ? text[2 * i + 1] : 0;
        if (a < '0' || a > '9' || b < '0' || b > '9')
            return false;
        v[i] = (a - '0') * 10 + (b - '0');
    }
    // Six digits are certain here, so text[6] exists. The outputs are written only after this
    // test: "110402" gives month 11, week 4, weekday 2, and a refused text leaves them untouched.
    if (text[6] != '\0' || v[0] < 1 || v[0] > 12 || v[1] < 1 || v[1] > 5 || v[2] < 1 || v[2] > 7)
        return false;
    *month = v[0];
    *week = v[1];
    *weekday = v[2];
    return true;
}

int FirstWeekdayDay(int first, int weekday)
{
    // With the 1st a Thursday (5), Monday (2) gives (2 - 5 + 7) % 7 + 1 = 5.
    return (weekday - first + 7) % 7 + 1;
}

int NthWeekdayDay(int first, int week, int weekday)
{
    int shift = weekday - first;
    if (shift < 0)
        shift += 7;
    const int offset = (week - 1) * 7 + shift;
    // Only 31 days are assumed, not the month's real length. With first 5 and weekday 2, week 5
    // gives offset 32 and so 0.
    return offset >= 0 && offset <= 30 ? offset + 1 : 0;
}

int WeekdayOfDay(int year, int month, int day)
{
    // 1970-01-01 was a Thursday.
    const long long days = PIMDaysFromCivil(year, month, day);
    // Adding 7 lifts a negative remainder and 4 stands for Thursday: day 0 gives 5, day -1 gives 4
    // (Wednesday).
    return (int)(((days % 7) + 7 + 4) % 7) + 1;
}
