// CTime (an absolute time: seconds since 1970-01-01 00:00:00 UTC, shown in local time) and
// CTimeSpan (a signed number of seconds). A CTime of 0 stands for "no time" as far as the
// caller wants it to; the library gives it no special meaning.
#pragma once

#include "ClassLibApi.h"
#include "CString.h"

// The platform headers define GetCurrentTime as a macro; CTime has a member of that name.
#ifdef GetCurrentTime
#  undef GetCurrentTime
#endif

struct tm;
#if defined(_WIN32)
struct _SYSTEMTIME;
struct _FILETIME;
#endif

class CLASSLIB_API CTimeSpan {
public:
    CTimeSpan() : m_timeSpan(0) {}
    CTimeSpan(long long seconds) : m_timeSpan(seconds) {}
    CTimeSpan(long lDays, int nHours, int nMins, int nSecs)
        : m_timeSpan(((static_cast<long long>(lDays) * 24 + nHours) * 60 + nMins) * 60 + nSecs) {}

    long long GetDays() const { return m_timeSpan / 86400; }
    long long GetTotalHours() const { return m_timeSpan / 3600; }
    int GetHours() const { return static_cast<int>(GetTotalHours() - GetDays() * 24); }
    long long GetTotalMinutes() const { return m_timeSpan / 60; }
    int GetMinutes() const { return static_cast<int>(GetTotalMinutes() - GetTotalHours() * 60); }
    long long GetTotalSeconds() const { return m_timeSpan; }
    int GetSeconds() const { return static_cast<int>(m_timeSpan - GetTotalMinutes() * 60); }

    CTimeSpan operator+(CTimeSpan other) const { return CTimeSpan(m_timeSpan + other.m_timeSpan); }
    CTimeSpan operator-(CTimeSpan other) const { return CTimeSpan(m_timeSpan - other.m_timeSpan); }
    CTimeSpan& operator+=(CTimeSpan other) { m_timeSpan += other.m_timeSpan; return *this; }
    CTimeSpan& operator-=(CTimeSpan other) { m_timeSpan -= other.m_timeSpan; return *this; }
    bool operator==(CTimeSpan o) const { return m_timeSpan == o.m_timeSpan; }
    bool operator!=(CTimeSpan o) const { return m_timeSpan != o.m_timeSpan; }
    bool operator<(CTimeSpan o) const { return m_timeSpan < o.m_timeSpan; }
    bool operator>(CTimeSpan o) const { return m_timeSpan > o.m_timeSpan; }
    bool operator<=(CTimeSpan o) const { return m_timeSpan <= o.m_timeSpan; }
    bool operator>=(CTimeSpan o) const { return m_timeSpan >= o.m_timeSpan; }

private:
    long long m_timeSpan;
};

class CLASSLIB_API CTime {
public:
    static CTime GetCurrentTime();

    CTime() : m_time(0) {}
    explicit CTime(long long time) : m_time(time) {}
    // Local time; nDST < 0 lets the C library decide whether daylight time applies. Fields
    // out of their ranges are carried over (month 13 is January of the next year).
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
#if defined(_WIN32)
    CTime(const _SYSTEMTIME& st, int nDST = -1);
    CTime(const _FILETIME& ft, int nDST = -1);
    BOOL GetAsSystemTime(_SYSTEMTIME& st) const;
#endif

    long long GetTime() const { return m_time; }

    // Broken-down local (or UTC) time; FALSE when the C library cannot convert the value.
    BOOL GetLocalTm(struct tm* ptm) const;
    BOOL GetGmtTm(struct tm* ptm) const;

    int GetYear() const;
    int GetMonth() const;       // 1 to 12
    int GetDay() const;         // 1 to 31
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;   // 1 = Sunday to 7 = Saturday

    // strftime rules, local time; an empty text when the value cannot be converted.
    CString Format(const char* pFormat) const;
    CString FormatGmt(const char* pFormat) const;

    CTime operator+(CTimeSpan span) const { return CTime(m_time + span.GetTotalSeconds()); }
    CTime operator-(CTimeSpan span) const { return CTime(m_time - span.GetTotalSeconds()); }
    CTimeSpan operator-(CTime other) const { return CTimeSpan(m_time - other.m_time); }
    CTime& operator+=(CTimeSpan span) { m_time += span.GetTotalSeconds(); return *this; }
    CTime& operator-=(CTimeSpan span) { m_time -= span.GetTotalSeconds(); return *this; }
    bool operator==(CTime o) const { return m_time == o.m_time; }
    bool operator!=(CTime o) const { return m_time != o.m_time; }
    bool operator<(CTime o) const { return m_time < o.m_time; }
    bool operator>(CTime o) const { return m_time > o.m_time; }
    bool operator<=(CTime o) const { return m_time <= o.m_time; }
    bool operator>=(CTime o) const { return m_time >= o.m_time; }

private:
    int Field(int which) const;

    long long m_time;
};
