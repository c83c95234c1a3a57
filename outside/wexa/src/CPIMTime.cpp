/*
 * Implements calendar times and time spans as 64-bit counts of seconds, with no time zone
 * conversion. A time also carries a status: 0 means empty, and the getters, comparisons and
 * arithmetic test it before they use the count. Fields are not stored; Split works them out of the
 * count each time, and the constructor from fields and CalculateMonth go the other way through
 * PIMDaysFromCivil. Dates built from fields or moved by days or months must lie in 1901 to 2099,
 * while adding a span makes no such check.
 */
#include "CPIMTime.h"

#include "PIMCivilDays.h"
#include "PIMTimeFormatEngine.h"
#include "WexaPlatform.h"

static_assert(sizeof(CPIMTime) == 72, "CPIMTime is a 72-byte record");
static_assert(sizeof(CPIMTimeSpan) == 8, "CPIMTimeSpan is a 64-bit count");

namespace {

const long long kSecondsPerDay = 86400;

// Rounds towards minus infinity where C++ division truncates towards zero, so times before 1970
// fall on the right day. FloorDiv(-1, 86400) truncates to 0, sees a remainder and opposite signs,
// and gives -1.
long long FloorDiv(long long a, long long b)
{
    long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Gives 0 for a month outside 1 to 12, which lets InRange reject a bad month through its day test
// alone.
int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12)
        return 0;
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

bool InRange(int y, int m, int d)
{
    return y >= 1901 && y <= 2099 && d >= 1 && d <= DaysInMonth(y, m);
}

}  // namespace

// CPIMTimeSpan: constructors and operators (the accessors live in the libraries that use it).

CPIMTimeSpan::CPIMTimeSpan() : m_timeSpan(0) {}
CPIMTimeSpan::CPIMTimeSpan(long long seconds) : m_timeSpan(seconds) {}
// Days are widened before the multiplication, because 32-bit arithmetic would overflow: 30000 days
// are already 2592000000 seconds.
CPIMTimeSpan::CPIMTimeSpan(long days, int hours, int minutes, int seconds)
    : m_timeSpan(((long long)days * 24 + hours) * 3600 + (long long)minutes * 60 + seconds)
{
}
CPIMTimeSpan CPIMTimeSpan::operator+(const CPIMTimeSpan& o) const { return CPIMTimeSpan(m_timeSpan + o.m_timeSpan); }
CPIMTimeSpan CPIMTimeSpan::operator-(const CPIMTimeSpan& o) const { return CPIMTimeSpan(m_timeSpan - o.m_timeSpan); }
CPIMTimeSpan CPIMTimeSpan::operator-() const { return CPIMTimeSpan(-m_timeSpan); }
CPIMTimeSpan& CPIMTimeSpan::operator+=(const CPIMTimeSpan& o) { m_timeSpan += o.m_timeSpan; return *this; }
CPIMTimeSpan& CPIMTimeSpan::operator-=(const CPIMTimeSpan& o) { m_timeSpan -= o.m_timeSpan; return *this; }
bool CPIMTimeSpan::operator==(const CPIMTimeSpan& o) const { return m_timeSpan == o.m_timeSpan; }
bool CPIMTimeSpan::operator!=(const CPIMTimeSpan& o) const { return m_timeSpan != o.m_timeSpan; }
bool CPIMTimeSpan::operator<(const CPIMTimeSpan& o) const { return m_timeSpan < o.m_timeSpan; }
bool CPIMTimeSpan::operator>(const CPIMTimeSpan& o) const { return m_timeSpan > o.m_timeSpan; }
bool CPIMTimeSpan::operator<=(const CPIMTimeSpan& o) const { return m_timeSpan <= o.m_timeSpan; }
bool CPIMTimeSpan::operator>=(const CPIMTimeSpan& o) const { return m_timeSpan >= o.m_timeSpan; }

// CPIMTime

CPIMTime::CPIMTime() : m_count(0), m_status(0), m_dst(-1), m_reserved() {}

// Invalid fields leave the time empty instead of raising an error, so a caller has to ask IsEmpty.
// dst is kept but does not shift the count.
CPIMTime::CPIMTime(int year, int month, int day, int hour, int minute, int second, int dst)
    : m_count(0), m_status(0), m_dst(dst), m_reserved()
{
    if (!InRange(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return;
    m_count = PIMDaysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
    m_status = 1;
}

// A count of 0 means empty here, whereas the constructor from fields gives midnight of 1970-01-01
// the count 0 with status 1.
CPIMTime::CPIMTime(long long count)
    : m_count(count), m_status(count != 0), m_dst(-1), m_reserved()
{
}

CPIMTime& CPIMTime::operator=(long count)
{
    m_count = count;
    m_status = count != 0;
    if (!m_status)
        m_count = 0;
    return *this;
}

bool CPIMTime::IsEmpty() const { return m_status == 0; }
long long CPIMTime::GetTime() const { return m_status ? m_count : 0; }

bool CPIMTime::operator==(const CPIMTime& o) const { return m_status == o.m_status && GetTime() == o.GetTime(); }
bool CPIMTime::operator!=(const CPIMTime& o) const { return !(*this == o); }
bool CPIMTime::operator<(const CPIMTime& o) const
{
    // An empty time sorts before a set one, whatever the counts.
    if (m_status != o.m_status)
        return m_status < o.m_status;
    return GetTime() < o.GetTime();
}
bool CPIMTime::operator>(const CPIMTime& o) const { return o < *this; }
bool CPIMTime::operator<=(const CPIMTime& o) const { return !(o < *this); }
bool CPIMTime::operator>=(const CPIMTime& o) const { return !(*this < o); }

namespace {
struct Broken { int y, m, d, hh, mm, ss, wday; };
// Count -1 gives day -1 and 86399 seconds, which is 23:59:59 on 1969-12-31, a Wednesday (weekday
// 4).
Broken Split(long long count)
{
    Broken b;
    const long long days = FloorDiv(count, kSecondsPerDay);
    const long long secs = count - days * kSecondsPerDay;
    PIMCivilFromDays(days, &b.y, &b.m, &b.d);
    b.hh = (int)(secs / 3600);
    b.mm = (int)(secs / 60 % 60);
    b.ss = (int)(secs % 60);
    // 1970-01-01 was a Thursday (weekday 5).
    b.wday = (int)(((days + 4) % 7 + 7) % 7) + 1;
    return b;
}
}  // namespace

int CPIMTime::GetYear() const { return m_status ? Split(m_count).y : 0; }
int CPIMTime::GetMonth() const { return m_status ? Split(m_count).m : 0; }
int CPIMTime::GetDay() const { return m_status ? Split(m_count).d : 0; }
int CPIMTime::GetHour() const { return m_status ? Split(m_count).hh : 0; }
int CPIMTime::GetMinute() const { return m_status ? Split(m_count).mm : 0; }
int CPIMTime::GetSecond() const { return m_status ? Split(m_count).ss : 0; }
int CPIMTime::GetDayOfWeek() const { return m_status ? Split(m_count).wday : 0; }
int CPIMTime::GetDaysInMonth() const
{
    if (!m_status)
        return 0;
    Broken b = Split(m_count);
    return DaysInMonth(b.y, b.m);
}

int CPIMTime::CheckDate(int year, int month, int day) { return InRange(year, month, day) ? 1 : 0; }

// Moves the date by whole days and keeps the time of day. The moved count is checked first, so a
// result outside 1901 to 2099 returns 0 and leaves the time as it was.
int CPIMTime::CalculateDate(long days)
{
    if (!m_status)
        return 0;
    const long long moved = m_count + (long long)days * kSecondsPerDay;
    Broken b = Split(moved);
    if (!InRange(b.y, b.m, b.d))
        return 0;
    m_count = moved;
    return 1;
}

int CPIMTime::CalculateMonth(long months)
{
    if (!m_status)
        return 0;
    Broken b = Split(m_count);
    // Months are counted from year 0 so that a step may cross years either way. January 2023 minus
    // one month is index 24275, which gives year 2022 and month 12.
    const long long index = (long long)b.y * 12 + (b.m - 1) + months;
    const long long y = FloorDiv(index, 12);
    if (y < 1901 || y > 2099)
        return 0;
    const int m = (int)(index - y * 12) + 1;
    int d = b.d;
    // The day is cut to the length of the target month: 31 January 2023 plus one month becomes 28
    // February.
    if (d > DaysInMonth((int)y, m))
        d = DaysInMonth((int)y, m);
    m_count = PIMDaysFromCivil((int)y, m, d) * kSecondsPerDay + b.hh * 3600 + b.mm * 60 + b.ss;
    return 1;
}

CPIMTime CPIMTime::operator+(const CPIMTimeSpan& span) const
{
    CPIMTime t(*this);
    t += span;
    return t;
}
CPIMTime CPIMTime::operator-(const CPIMTimeSpan& span) const
{
    CPIMTime t(*this);
    t -= span;
    return t;
}
CPIMTimeSpan CPIMTime::operator-(const CPIMTime& other) const
{
    // A difference with an empty time is a zero span.
    if (!m_status || !other.m_status)
        return CPIMTimeSpan();
    return CPIMTimeSpan(m_count - other.m_count);
}
CPIMTime& CPIMTime::operator+=(const CPIMTimeSpan& span)
{
    if (m_status)
        m_count += span.m_timeSpan;
    return *this;
}
CPIMTime& CPIMTime::operator-=(const CPIMTimeSpan& span)
{
    if (m_status)
        m_count -= span.m_timeSpan;
    return *this;
}

CString CPIMTime::Format(const char* format) const
{
    if (!m_status)
        return CString();
    Broken b = Split(m_count);
    PIMTimeFields f = {b.y, b.m, b.d, b.hh, b.mm, b.ss, b.wday};
    return PIMTimeFormatFields(format, f, 1);
}

namespace {
CPIMTime fixedNow;   // empty: the clock
}  // namespace

// A time set by FixTickCount takes the place of the clock until an empty time is set again.
CPIMTime CPIMTime::GetTickCount()
{
    if (!fixedNow.IsEmpty())
        return fixedNow;
    int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
    WexaLocalNow(&y, &m, &d, &hh, &mm, &ss);
    return CPIMTime(y, m, d, hh, mm, ss);
}

void CPIMTime::FixTickCount(const CPIMTime& now)
{
    fixedNow = now;
}
