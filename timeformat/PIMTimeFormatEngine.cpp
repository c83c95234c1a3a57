/*
 * Expands a format string into date text in one pass from left to right. The scanner copies
 * ordinary bytes, looks up what follows a percent sign in the token table, and appends the text
 * made for that token from the caller's fields. A token's position in the table is also its case
 * number in the switch, so the two must be changed together. Doubled percent signs stay doubled
 * until the pass ends.
 */
#include "PIMTimeFormatEngine.h"

#include <cstring>

namespace {

// The weekday tables start at Sunday because weekday 1 is Sunday.
const char* const kWeekdayAbbr[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kWeekdayName[] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                    "Thursday", "Friday", "Saturday"};
const char* const kMonthAbbr[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonthName[] = {"January", "February", "March", "April", "May", "June",
                                  "July", "August", "September", "October", "November",
                                  "December"};
const char* const kWeekdayJa[] = {"日", "月", "火", "水", "木", "金", "土"};

// Tried from the last entry to the first, so that the longer "PIM" tokens win.
const char* const kTokens[] = {
    "a", "A", "b", "B", "c", "d", "H", "I", "m", "M", "p", "S", "x", "X", "y", "Y",
    "PIMDATE", "PIMDATEONLY", "PIMDATELONG", "PIMDATESHORT", "PIMMONTH", "PIMDAYOFWEEK",
    "PIMTIME", "PIMHOUR", "PIMYEAR",
};
const int kTokenCount = sizeof(kTokens) / sizeof(kTokens[0]);

const char* Pick(const char* const* names, int count, int oneBased)
{
    return oneBased >= 1 && oneBased <= count ? names[oneBased - 1] : "";
}

CString TokenText(int index, bool alt, const PIMTimeFields& t, int timeMode)
{
    const char* wdayAbbr = Pick(kWeekdayAbbr, 7, t.weekday);
    const char* wdayName = Pick(kWeekdayName, 7, t.weekday);
    const char* wdayJa = Pick(kWeekdayJa, 7, t.weekday);
    const char* monAbbr = Pick(kMonthAbbr, 12, t.month);
    const char* monName = Pick(kMonthName, 12, t.month);
    const int yy = t.year % 100;
    const char* ampm = t.hour < 12 ? "AM" : "PM";
    const bool twelve = timeMode == 2;
    CString s;
    switch (index) {
    case 0: s = wdayAbbr; break;
    case 1: s = wdayName; break;
    case 2: s = monAbbr; break;
    case 3: s = monName; break;
    case 4:
        if (alt)
            s.Format("%s, %s, %02d, %04d, %02d, %02d, %02d", wdayName, monName, t.day, t.year,
                     t.hour, t.minute, t.second);
        else
            s.Format("%02d/%02d/%02d %02d:%02d:%02d", t.month, t.day, yy, t.hour, t.minute,
                     t.second);
        break;
    // The # flag drops the padding here: day 5 prints as 5 instead of 05.
    case 5: s.Format(alt ? "%d" : "%02d", t.day); break;
    case 6: s.Format(alt ? "%d" : "%02d", t.hour); break;
    // The hour runs from 0 to 11, so both midnight and noon print 00, and 13 prints 01.
    case 7: s.Format(alt ? "%d" : "%02d", t.hour % 12); break;
    case 8: s.Format(alt ? "%d" : "%02d", t.month); break;
    case 9: s.Format(alt ? "%d" : "%02d", t.minute); break;
    case 10: s = ampm; break;
    case 11: s.Format("%02d", t.second); break;
    case 12:
        if (alt)
            s.Format("%s, %s, %04d", wdayName, monName, t.year);
        else
            s.Format("%02d/%02d/%02d", t.month, t.day, yy);
        break;
    case 13: s.Format("%02d:%02d:%02d", t.hour, t.minute, t.second); break;
    case 14: s.Format("%02d", yy); break;
    // The width is only a minimum, so 2024 prints in full.
    case 15: s.Format("%02d", t.year); break;
    case 16:
        // Here # pads with spaces instead of zeros, so the text keeps its width: month 5 becomes "
        // 5".
        s.Format(alt ? "%4d年%2d月%2d日(%s)" : "%04d年%02d月%02d日(%s)", t.year, t.month, t.day,
                 wdayJa);
        break;
    case 17: s.Format(alt ? "%4d年%2d月%2d日" : "%04d年%02d月%02d日", t.year, t.month, t.day); break;
    case 18: s.Format(alt ? "%04d/%2d/%2d" : "%04d/%02d/%02d", t.year, t.month, t.day); break;
    case 19: s.Format(alt ? "%02d/%2d/%2d" : "%02d/%02d/%02d", yy, t.month, t.day); break;
    case 20: s.Format("%d月", t.month); break;
    case 21: s = wdayJa; break;
    case 22:
        // At 15:05 this gives 03:05PM, or " 3:05PM" with #.
        if (twelve)
            s.Format(alt ? "%2d:%02d%s" : "%02d:%02d%s", t.hour % 12, t.minute, ampm);
        else
            s.Format(alt ? "%2d:%02d" : "%02d:%02d", t.hour, t.minute);
        break;
    case 23: s.Format(alt ? "%2d" : "%02d", twelve ? t.hour % 12 : t.hour); break;
    case 24: s.Format("%4d年", t.year); break;
    }
    return s;
}

}  // namespace

CString PIMTimeFormatFields(const char* format, const PIMTimeFields& time, int timeMode)
{
    CString out;
    if (!format)
        return out;
    const int length = (int)std::strlen(format);
    int i = 0;
    while (i < length) {
        // A percent sign that ends the format has no token after it and is copied as text.
        if (format[i] != '%' || i + 1 == length) {
            out += format[i++];
            continue;
        }
        // Stepping over both signs keeps the second from opening a token: "%%d" ends as the text
        // "%d", not as a day.
        if (format[i + 1] == '%') {
            out += "%%";
            i += 2;
            continue;
        }
        int start = i + 1;
        bool alt = false;
        if (format[start] == '#') {
            alt = true;
            ++start;
        }
        int found = -1;
        for (int k = kTokenCount - 1; k >= 0; --k) {
            const int n = (int)std::strlen(kTokens[k]);
            // The length test keeps the comparison inside the string. A token needs no delimiter
            // after it, so "%day" on the 3rd gives "03ay".
            if (start + n <= length && std::memcmp(format + start, kTokens[k], n) == 0) {
                found = k;
                break;
            }
        }
        // Only the percent sign is consumed, so an unknown token such as "%q", or a # flag with no
        // token, comes out unchanged.
        if (found < 0) {
            out += '%';
            ++i;
            continue;
        }
        out += TokenText(found, alt, time, timeMode);
        i = start + (int)std::strlen(kTokens[found]);
    }
    // Runs over the finished text, turning each kept pair into one sign and leaving single signs
    // alone.
    out.Replace("%%", "%");
    return out;
}
