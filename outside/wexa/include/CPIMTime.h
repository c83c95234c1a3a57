// CPIMTime and CPIMTimeSpan: the data-access library's date-time value and time span.
//
// A CPIMTime is either empty or a wall-clock date and time held as a signed 64-bit count of
// seconds since 1970-01-01 00:00:00 (no time zone: the count is the local time itself).
// The library's dates run from 1901-01-01 to 2099-12-31: CheckDate and the constructor
// from year to second refuse anything outside (the constructor then gives an empty time),
// CalculateDate and CalculateMonth refuse to leave the range; adding a span is exact.
// Building from the count 0 or assigning the long 0 gives the empty time. An empty time
// compares equal to another empty time and lower than every date; its getters give 0 and
// arithmetic on it keeps it empty.
//
// What the suite's libraries call, as they take the library's operations: the
// constructors (empty, year to second with the daylight flag, SYSTEMTIME, 64-bit count),
// assigning a long, the six comparisons, the getters, CheckDate, CalculateDate,
// CalculateMonth, Format, GetTickCount, and adding or subtracting a span as operator+ and
// operator- that take the span by const reference and give a new time. IsEmpty, GetTime,
// the difference of two times and the compound operators += and -= are this stand-in's
// own, for its tests and the other stand-ins: another build of the library need not give
// them, so the libraries tell an empty time and measure times by the fields instead.
// CPIMTimeSpan: its constructors and operators are the library's (the libraries build
// spans from days, hours, minutes and seconds), the seven accessors each library's own
// (WexaApi.h).
#pragma once

#include "WexaApi.h"
#include "CString.h"

struct _SYSTEMTIME;

class CPIMTimeSpan {
public:
    WEXA_API CPIMTimeSpan();
    WEXA_API CPIMTimeSpan(long long seconds);
    WEXA_API CPIMTimeSpan(long days, int hours, int minutes, int seconds);

    // Compiled and exported by the libraries that use this header (see WexaApi.h).
    WEXA_RECORD_API long long GetDays() const;
    WEXA_RECORD_API long long GetTotalHours() const;
    WEXA_RECORD_API int GetHours() const;
    WEXA_RECORD_API long long GetTotalMinutes() const;
    WEXA_RECORD_API int GetMinutes() const;
    WEXA_RECORD_API long long GetTotalSeconds() const;
    WEXA_RECORD_API int GetSeconds() const;

    WEXA_API CPIMTimeSpan operator+(const CPIMTimeSpan& other) const;
    WEXA_API CPIMTimeSpan operator-(const CPIMTimeSpan& other) const;
    WEXA_API CPIMTimeSpan operator-() const;
    WEXA_API CPIMTimeSpan& operator+=(const CPIMTimeSpan& other);
    WEXA_API CPIMTimeSpan& operator-=(const CPIMTimeSpan& other);
    WEXA_API bool operator==(const CPIMTimeSpan& other) const;
    WEXA_API bool operator!=(const CPIMTimeSpan& other) const;
    WEXA_API bool operator<(const CPIMTimeSpan& other) const;
    WEXA_API bool operator>(const CPIMTimeSpan& other) const;
    WEXA_API bool operator<=(const CPIMTimeSpan& other) const;
    WEXA_API bool operator>=(const CPIMTimeSpan& other) const;

    long long m_timeSpan;   // seconds, signed
};

class CPIMTime {
public:
    WEXA_API CPIMTime();                                   // empty
    // dst: daylight-saving flag, kept but not used (-1 unknown, 0 no, 1 yes).
    WEXA_API CPIMTime(int year, int month, int day, int hour, int minute, int second,
                      int dst = -1);
    WEXA_API CPIMTime(const _SYSTEMTIME& time, int dst = -1);
    WEXA_API CPIMTime(long long count);                      // seconds since 1970-01-01;
                                                           // 0 makes the time empty

    WEXA_API CPIMTime& operator=(long count);              // 0 makes the time empty

    WEXA_API bool IsEmpty() const;
    WEXA_API long long GetTime() const;                      // the count; 0 when empty

    WEXA_API bool operator==(const CPIMTime& other) const;
    WEXA_API bool operator!=(const CPIMTime& other) const;
    WEXA_API bool operator<(const CPIMTime& other) const;
    WEXA_API bool operator>(const CPIMTime& other) const;
    WEXA_API bool operator<=(const CPIMTime& other) const;
    WEXA_API bool operator>=(const CPIMTime& other) const;

    WEXA_API int GetYear() const;
    WEXA_API int GetMonth() const;          // 1-12
    WEXA_API int GetDay() const;            // 1-31
    WEXA_API int GetHour() const;           // 0-23
    WEXA_API int GetMinute() const;
    WEXA_API int GetSecond() const;
    WEXA_API int GetDayOfWeek() const;      // 1 = Sunday ... 7 = Saturday
    WEXA_API int GetDaysInMonth() const;    // of the time's month

    // Non-zero when the date exists and lies within 1901-01-01 to 2099-12-31.
    WEXA_API static int CheckDate(int year, int month, int day);

    // Moves the time by whole days or months (the day is cut to the target month's last
    // day), keeping the time of day. Non-zero on success; a result outside the range, or
    // an empty time, fails and leaves the time unchanged.
    WEXA_API int CalculateDate(long days);
    WEXA_API int CalculateMonth(long months);

    WEXA_API CPIMTime operator+(const CPIMTimeSpan& span) const;
    WEXA_API CPIMTime operator-(const CPIMTimeSpan& span) const;
    WEXA_API CPIMTimeSpan operator-(const CPIMTime& other) const;   // 0 when either is empty
    WEXA_API CPIMTime& operator+=(const CPIMTimeSpan& span);
    WEXA_API CPIMTime& operator-=(const CPIMTimeSpan& span);

    // The date formatter's tokens ("%Y", "%PIMDATE", ...); "%PIMTIME" and "%PIMHOUR" use
    // the 24-hour clock here. An empty time gives an empty text.
    WEXA_API CString Format(const char* format) const;

    // The local date and time now, or the time given to FixTickCount.
    WEXA_API static CPIMTime GetTickCount();
    // Added to what the suite's callers use: makes GetTickCount answer that time from now
    // on, for tests and pictures that need a known "today"; an empty time gives the clock
    // back.
    WEXA_API static void FixTickCount(const CPIMTime& now);

private:
    long long m_count;
    int m_status;        // 0 empty, 1 valid
    int m_dst;
    char m_reserved[56]; // the record is 72 bytes, as callers lay it out
};
