/*
 * Answers the clock and path questions through Win32 calls, and builds a CPIMTime from a
 * SYSTEMTIME.
 */
#include <windows.h>

#include "CPIMTime.h"
#include "WexaPlatform.h"

void WexaLocalNow(int* year, int* month, int* day, int* hour, int* minute, int* second)
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    *year = st.wYear;
    *month = st.wMonth;
    *day = st.wDay;
    *hour = st.wHour;
    *minute = st.wMinute;
    *second = st.wSecond;
}

bool WexaPathExists(const char* path)
{
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// Delegates to the field constructor; the weekday and milliseconds of st are dropped.
CPIMTime::CPIMTime(const _SYSTEMTIME& st, int dst)
    : CPIMTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, dst)
{
}
