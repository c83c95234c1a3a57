/*
 * Turns a 64-bit count of seconds into calendar fields or text, and calendar fields back into
 * seconds. m_time is the only state: getters and formatters break it down afresh through ToTm on
 * each call, so nothing is cached. Field and Format use local time, FormatGmt uses UTC.
 */
#include "CTime.h"

#include <ctime>
#include <cstring>

namespace {

// The platform's C library on Windows keeps a 32-bit time_t: use its 64-bit functions so
// that times after 2038 work.
bool ToTm(long long t, struct tm* out, bool local)
{
#if defined(_WIN32)
    __time64_t tt = t;
    errno_t rc = local ? _localtime64_s(out, &tt) : _gmtime64_s(out, &tt);
    return rc == 0;
#else
    std::time_t tt = static_cast<std::time_t>(t);
    // A round trip catches a narrower time_t: with 32 bits, 4294967296 would come back as 0 and is
    // refused.
    if (static_cast<long long>(tt) != t)
        return false;
    return (local ? localtime_r(&tt, out) : gmtime_r(&tt, out)) != nullptr;
#endif
}

// Tries buffers of 128, 512, 2048 and 8192 bytes; a result that fits none of them comes back
// empty.
CString FormatTm(const struct tm& t, const char* format)
{
    if (!format || !*format)
        return CString();
    // strftime gives 0 both for "too small" and for an empty result: grow a few times.
    for (size_t size = 128; size <= 16384; size *= 4) {
        CString out;
        char* buf = out.GetBuffer(static_cast<int>(size));
        size_t n = std::strftime(buf, size, format, &t);
        if (n > 0) {
            out.ReleaseBuffer(static_cast<int>(n));
            return out;
        }
        out.ReleaseBuffer(0);
    }
    return CString();
}

}  // namespace

CTime CTime::GetCurrentTime()
{
#if defined(_WIN32)
    return CTime(static_cast<long long>(_time64(nullptr)));
#else
    return CTime(static_cast<long long>(std::time(nullptr)));
#endif
}

// Takes local time. mktime normalises fields out of range, so January 32 becomes February 1. A
// negative nDST lets the C library decide whether summer time applies.
CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST) : m_time(0)
{
    struct tm t;
    std::memset(&t, 0, sizeof t);
    t.tm_year = nYear - 1900;
    t.tm_mon = nMonth - 1;
    t.tm_mday = nDay;
    t.tm_hour = nHour;
    t.tm_min = nMin;
    t.tm_sec = nSec;
    t.tm_isdst = nDST;
#if defined(_WIN32)
    long long tt = _mktime64(&t);
#else
    long long tt = static_cast<long long>(std::mktime(&t));
#endif
    // mktime reports failure as -1, which is stored as 0.
    m_time = (tt == -1) ? 0 : tt;
}

BOOL CTime::GetLocalTm(struct tm* ptm) const { return ptm && ToTm(m_time, ptm, true); }
BOOL CTime::GetGmtTm(struct tm* ptm) const { return ptm && ToTm(m_time, ptm, false); }

// Selectors 0 to 5 run from year to second; others give the weekday, with Sunday as 1. A failed
// conversion gives 0.
int CTime::Field(int which) const
{
    struct tm t;
    if (!ToTm(m_time, &t, true))
        return 0;
    switch (which) {
    case 0: return t.tm_year + 1900;
    case 1: return t.tm_mon + 1;
    case 2: return t.tm_mday;
    case 3: return t.tm_hour;
    case 4: return t.tm_min;
    case 5: return t.tm_sec;
    default: return t.tm_wday + 1;
    }
}

int CTime::GetYear() const { return Field(0); }
int CTime::GetMonth() const { return Field(1); }
int CTime::GetDay() const { return Field(2); }
int CTime::GetHour() const { return Field(3); }
int CTime::GetMinute() const { return Field(4); }
int CTime::GetSecond() const { return Field(5); }
int CTime::GetDayOfWeek() const { return Field(6); }

CString CTime::Format(const char* pFormat) const
{
    struct tm t;
    return ToTm(m_time, &t, true) ? FormatTm(t, pFormat) : CString();
}

CString CTime::FormatGmt(const char* pFormat) const
{
    struct tm t;
    return ToTm(m_time, &t, false) ? FormatTm(t, pFormat) : CString();
}
