// CTime conversions from and to the platform's time records.
#include <windows.h>

#include <ctime>

#include "CTime.h"

// The day of the week and the milliseconds of the record are not used.
CTime::CTime(const _SYSTEMTIME& st, int nDST)
    : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST)
{
}

CTime::CTime(const _FILETIME& ft, int nDST) : m_time(0)
{
    // A FILETIME counts in UTC while the fields CTime takes are local; if either conversion fails,
    // the time stays 0.
    FILETIME local;
    SYSTEMTIME st;
    if (::FileTimeToLocalFileTime(&ft, &local) && ::FileTimeToSystemTime(&local, &st))
        *this = CTime(st, nDST);
}

BOOL CTime::GetAsSystemTime(_SYSTEMTIME& st) const
{
    struct tm t;
    if (!GetLocalTm(&t))
        return FALSE;
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    st.wYear = static_cast<WORD>(t.tm_year + 1900);
    st.wMonth = static_cast<WORD>(t.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(t.tm_wday);
    st.wDay = static_cast<WORD>(t.tm_mday);
    st.wHour = static_cast<WORD>(t.tm_hour);
    st.wMinute = static_cast<WORD>(t.tm_min);
    st.wSecond = static_cast<WORD>(t.tm_sec);
    st.wMilliseconds = 0;
    return TRUE;
}
