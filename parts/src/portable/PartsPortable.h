// What the parts library's portable sources share among themselves and with its Windows
// sources. Not exported.
#pragma once

#include "CPIMTime.h"
#include "CString.h"

class CSelectTips;
class CWEXAObj;

// Colour settings of the host's profile, section "Main". In the library they are read
// through the application object (DayColourSettings.cpp); the native tests serve their own.
DWORD DayColourMonthSetting(int month);        // "MonthColor01" to "MonthColor12"
DWORD DayColourWeekdaySetting(int weekday);    // "ColorDayOfWeek1" to "ColorDayOfWeek7"
DWORD DayColourHolidaySetting();               // "HolidayColor"
// "StartDayOfWeek" (1-7 when valid, 1 = Sunday); read by the calendars' Windows code only.
UINT StartDayOfWeekSetting();

// The database's weekly-holiday setting of a weekday 1-7 ("HolidayOfWeek<n>", section
// "Main"): 1 a holiday, 2 not; by default Sunday only. 0 for another weekday. Without a
// database object the default, and nothing is asked.
UINT HolidayOfWeekSetting(long db, CWEXAObj* obj, UINT weekday);

// The data library's times read by their fields alone. The empty time has no year (0):
// every other lies in or next to the library's years 1901 to 2099.
bool IsEmptyTime(const CPIMTime& t);
// Days since 1970-01-01 of a time's date, and seconds since 1970-01-01 00:00 of the time
// (of a time that is not empty); the time of such a count of seconds (empty outside the
// library's dates).
long long DayNumberOfTime(const CPIMTime& t);
long long SecondsOfTime(const CPIMTime& t);
CPIMTime TimeOfSeconds(long long seconds);

// Sets of tip identifiers through the set's plain operations (Add, GetCount, GetAt): every
// identifier of one added to another, in order; the index of an identifier, or -1.
void AddTips(CSelectTips* to, const CSelectTips& from);
int FindTip(const CSelectTips& tips, long id);

// The range of the calendar parts: 1901-01-01 00:00 up to, not including, 2100-01-01.
const CPIMTime& DayRangeLower();
const CPIMTime& DayRangeUpper();
bool InDayRange(const CPIMTime& date);
// The date at 00:00 of its day (an empty time stays empty).
CPIMTime DayOf(const CPIMTime& date);
CPIMTime AddDays(const CPIMTime& date, long days);

// A weekday rule "MMNNWW": month 1-12, week 1-5, weekday 1-7; false for anything else
// than six such digits.
bool ParseWeekdayRule(const char* text, int* month, int* week, int* weekday);
// Day numbers in a month whose 1st is weekday first (1-7, 1 = Sunday): the week-th
// occurrence of weekday, 0 when it has no day 1-31; and the first occurrence.
int NthWeekdayDay(int first, int week, int weekday);
int FirstWeekdayDay(int first, int weekday);
// The weekday (1-7, 1 = Sunday) of a day of the Gregorian calendar, of any year: the month
// masks run to December 2100, past the data library's last date.
int WeekdayOfDay(int year, int month, int day);

// Frees every record of nMemorialAry and empties it.
void FreeMemorialRecords();
