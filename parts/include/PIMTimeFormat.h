// Text about dates: the date formatter with the suite's tokens and the readers of dates
// typed by the user. Stateless; they run on the caller's thread.
#pragma once

#include <windows.h>

#include "CArray.h"
#include "CPIMTime.h"
#include "CString.h"
#include "PartsApi.h"

// The time formatted with strftime-like tokens ("%Y", "%m", "%d", "%a", "%p", ...) and the
// suite's own ("%PIMDATE", "%PIMDATEONLY", "%PIMDATELONG", "%PIMDATESHORT", "%PIMMONTH",
// "%PIMDAYOFWEEK", "%PIMTIME", "%PIMHOUR", "%PIMYEAR"); "%#" before a token selects its
// unpadded form, "%%" gives "%", and a "%" before no token is copied. "%PIMTIME" and
// "%PIMHOUR" follow the application's time mode (2: 12-hour clock; 2 as well before the
// application object exists).
PARTS_API CString PIMTimeFormat(const char* format, const CPIMTime& time);

// A date typed as year/month/day ("1999/3/5"; a missing month or day counts as 1). date,
// when given, is cleared first and receives the date at 00:00:00 on success. TRUE when the
// text is a date of the data-access library's range.
PARTS_API BOOL IsDataString(CString& text, CPIMTime* date);

// The date field of the date combo: year, month and day separated by "/" or the full-width
// "／", in ASCII or full-width digits, at most four digits a number; a missing month or day
// is taken from date, which holds the current date. TRUE and date set to the day at
// 00:00:00 on success; a text shorter than 8 bytes clears date and gives FALSE; any other
// failure leaves date unchanged.
PARTS_API BOOL SetDataString(const char* text, CPIMTime* date);

// Flattens multi-line texts for one line: in every element each CR LF pair becomes one
// space, and so does a CR as the very last character; everything else stays.
PARTS_API void CrLfToSpc(CStringArray& lines);
