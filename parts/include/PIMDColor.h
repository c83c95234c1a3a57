// The day colouring of the calendar parts and its holiday and anniversary caches.
//
// A day's colour follows from its weekday's colour, the database's weekly holidays, its
// holiday list (container 0x3007, one tip a dated day) and its anniversaries (container
// 0x3008) that are marked as holidays. A date listed as a holiday toggles: an ordinary day
// becomes a holiday, a weekly holiday (or a holiday anniversary) a working day.
//
// Three caches keep the slow container reads down:
//  - CPIMDColor: a service object of the host's that buffers the holiday and anniversary
//    records of a window of months around the dates asked for, plus one month of day
//    records for a month pop-up;
//  - nMemorialAry: the holiday anniversaries and dated holidays of one database
//    (GetMemorialData);
//  - m_DllHolidayFgTbl: one holiday mask per month, January 1901 to December 2100, for
//    the database m_HolidayDBid (GetHolidayOfMonthBit).
//
// Dates run from 1901-01-01 up to, not including, 2100-01-01; dates are compared by their
// day, whatever their time of day. Colours are palette-relative (0x02 in the top byte).
// Host user-interface thread only; nothing here has a lock.
//
// Portable: no windows.h. The colour settings are the host's profile (section "Main"),
// read through the application object; the weekly holidays are the database's settings
// "HolidayOfWeek1" to "HolidayOfWeek7" of section "Main" (1: a holiday).
#pragma once

#include "CArray.h"
#include "CObject.h"
#include "CPIMTime.h"
#include "CString.h"
#include "PartsApi.h"

class CWEXAObj;

// One anniversary or dated holiday; the element of nMemorialAry, which owns it.
struct MemorialData {
    int year;        // 0: an anniversary, every year; else the holiday's year
    int month;       // anniversary: 1-12; dated holiday: 0-11
    int day;         // day of the month, or the week 1-5 of a weekday anniversary
    int weekday;     // 0: a fixed date; else 1-7, 1 = Sunday
    CString name;    // the anniversary's text (empty for a dated holiday)
    int holiday;     // 1: the day is a holiday
};

// One day of a colour buffer.
struct _dateInfo {
    int holiday = 0;              // listed in the holiday container (toggles, see above)
    int anniversary = 0;          // an anniversary falls on the date in the year at hand
    int anniversaryHoliday = 0;   // that anniversary is marked as a holiday
    CPIMTime date;                // the day
    long position = 0;            // read position in the holiday container after the
                                  // record (a seek hint); 0: none
};

// A ring of 190 day records, oldest first.
class PARTS_API CDateBuffer {
public:
    enum { kRecords = 190 };

    CDateBuffer();
    CDateBuffer(const CDateBuffer& other);
    CDateBuffer& operator=(const CDateBuffer& other);

    int PutInfo(_dateInfo& info);            // 1: stored at the end; 0: the ring is full
    int RemoveInfo(_dateInfo* out);          // takes the oldest out (out may be NULL); 0: empty
    _dateInfo* GetInfoFirst();               // the oldest record, NULL when empty
    _dateInfo* GetInfoNext();                // the following ones in order, then NULL
    _dateInfo* Search(CPIMTime date);        // the record of that day, or NULL
    // The record of info's day takes, by mode, 1: holiday and position, 2: anniversary and
    // anniversaryHoliday, 3: all four; a day without a record is stored as new. 0 for
    // another mode or a full ring.
    int UpdateInfo(_dateInfo& info, int mode);
    // The same with the flags ORed in; position is taken in every mode.
    int UpdateOrInfo(_dateInfo& info, int mode);
    // UpdateInfo(info, 3), dropping the oldest record when the ring is full.
    int PutInfo2(_dateInfo& info);
    // The holiday record of the latest day before date / the latest / the earliest: 1 and
    // the record; 0 and {lower bound, position 0} (the upper bound for the earliest).
    int GetNearestDate(_dateInfo* out, CPIMTime date);
    int GetMaxDateHoliday(_dateInfo* out);
    int GetMinDateHoliday(_dateInfo* out);
    // Adds delta to the position of every record of a day after date.
    void UpdateLocation(CPIMTime date, int delta);
    void ClearBuffer();                      // empty, every record zeroed
    int IsEmpty();
    int GetRestRoom();                       // free records

    int head;     // the oldest record
    int tail;     // the next free slot
    int count;    // records held, 0-190
    int cursor;   // the slot of the record GetInfoFirst / GetInfoNext handed out last
    _dateInfo records[kRecords];
};

// The records of a window of months and what is remembered of earlier windows.
class PARTS_API CDateColorInfo {
public:
    CDateColorInfo();

    // Stores the window size and kind, sets start and end for date, clears hints only.
    void Init(CPIMTime date, int months, int centred);
    CPIMTime StartDate(CPIMTime date);       // the 1st of the window's first month
    CPIMTime EndDate(CPIMTime date);         // the last day of its last month
    // The 1st of the month half a window (times direction) from date's.
    CPIMTime ShiftDate(CPIMTime date, int direction);
    // Reads the holidays and anniversaries of start to end into days.
    void FillBuffer(long db, CWEXAObj* obj);
    // Moves the window to hold date (nothing when it does) and fills it again.
    void FillNext(long db, CWEXAObj* obj, CPIMTime date);
    // Merges the anniversaries of the window into days, weekdayKind 1: the weekday rules,
    // 0: the fixed dates. 0 when a search or the last read failed.
    int UpdateBufferByAnniversaryFukuro(long db, CWEXAObj* obj, int weekdayKind);
    // After a holiday tip was added (+1) or removed (-1) on date.
    void UpdateLocationByToggleHoliday(CPIMTime date, int delta);

    CDateBuffer days;    // the current window's records
    CPIMTime start;      // its first day
    CPIMTime end;        // its last day
    int months;          // window size in months, 1 after construction
    int centred;         // 1: the window lies around the date, 0: starts at its month
    CDateBuffer hints;   // holiday records of earlier windows, for their positions
};

// The colour service of a host: colours of days through the window cache, and one month
// of day records for a month pop-up.
class PARTS_API CPIMDColor : public CObject {
public:
    CPIMDColor();
    ~CPIMDColor() override;

    // Colours.
    DWORD GetMonthColor(int month);                    // "MonthColor01" to "MonthColor12"
    int RoundRGBValue(int value);                      // up to 0, 49, 99, 156, 206 or 255
    DWORD GetMonthFrameColor(int month);               // the month colour lightened
    DWORD GetInvertColor(DWORD color);                 // colour bits inverted, top byte kept
    DWORD GetWeekColor(int index);                     // weekday index + 1, 0 = Sunday
    int GetWeeklyHolidayStatus(long db, CWEXAObj* obj, int index);   // 1: a weekly holiday
    DWORD GetHolidayColor();                           // "HolidayColor"
    DWORD GetAnniversaryColor();                       // palette black

    // The colour rule for one record, and colours of dates through the window cache (0 for
    // a date outside the range).
    DWORD DEF_DATECOLOR(long db, CWEXAObj* obj, _dateInfo* info);
    void InitDateColor(long db, CWEXAObj* obj, CPIMTime date, int months);
    DWORD GetDateColor(long db, CWEXAObj* obj, CPIMTime date);

    // Anniversaries entered into the window directly: a fixed date, or a weekday rule as
    // six digits MMNNWW (month, week 1-5, weekday 1-7).
    void SetDateColorAnniversary(CPIMTime date, int flag, int holiday);
    void SetDateColorAnniversary(char* mwd, int flag, int holiday);

    // The month pop-up's records (monthDays[i] is day i + 1 of the month).
    void ClearInfoBuffer(CPIMTime month);
    void FirstReadMonthInfo(long db, CWEXAObj* obj, CPIMTime month, CPIMTime last);
    DWORD GetMonthPopupDateColor(long db, CWEXAObj* obj, CPIMTime date);
    int GetDateHolidayFlag(CPIMTime date);
    // A holiday added (flag 1) or removed (0) on date by the host.
    void SetDateHolidayFlag(CPIMTime date, int flag);
    // After the host added (+1) or removed (-1) a holiday tip on date.
    void InvalidatePopDate(CPIMTime date, int delta);

    // Date helpers and the container readers.
    CPIMTime GetNextDate(CPIMTime date);               // held within the range
    CPIMTime GetPrevDate(CPIMTime date);
    // The searches, into a caller's buffer of at least 64 bytes.
    void MakeSearchHolidayString(CPIMTime& date, char* text);
    void MakeSearchAnniversaryString(CPIMTime& date, char* text, int weekdayKind);
    // The day of a weekday rule / of a fixed date in a year: 1 and *out, or 0 when the day
    // does not exist that year (or the rule is malformed).
    int MakeDateFromMWD(int year, CString mwd, CPIMTime* out);
    int MakeDateFromDate(int year, CPIMTime& date, CPIMTime* out);
    // The tip at the current read position: 1 read, -1 no more tips, 0 failed.
    int GetInfoFromHolidayFukuro(long db, CWEXAObj* obj, _dateInfo* out);
    int GetInfoFromAnniversaryFukuro(long db, CWEXAObj* obj, _dateInfo* out, int year);

    int initialised;               // 0 until the window was first filled
    CDateColorInfo info;
    _dateInfo monthDays[31];
};

// Reloads nMemorialAry: the holiday anniversaries (tip flag 0x204, holiday set) and the
// dated holidays (tip flag 0x203) of the database. 1, or 0 when a read failed (what was
// read so far stays).
PARTS_API int GetMemorialData(long db, CWEXAObj* obj);
// days[n - 1] = 1 for each holiday n of the month (anniversaries and weekly holidays; dated
// holidays are not applied); 31 bytes, no cache.
PARTS_API void GetHolidayOfMonth(long db, CWEXAObj* obj, int year, int month, BYTE* days);
// Reloads nMemorialAry for db and empties the mask table: 1, or 0 with the table kept.
PARTS_API UINT InitGetHolidayOfMonthCash(long db, CWEXAObj* obj);
// The month's holiday mask, bit n - 1 for day n, bit 31 set; 0 for a month outside 1-12
// or a year outside 1901-2100.
PARTS_API UINT GetHolidayOfMonthBit(long db, CWEXAObj* obj, int year, int month);

// The caches: the anniversary records (MemorialData*, owned), one holiday mask per month
// from January 1901 ([year - 1901][month - 1]) and the database they were filled for.
extern PARTS_API CPtrArray nMemorialAry;
extern PARTS_API unsigned int m_DllHolidayFgTbl[200][12];
extern PARTS_API long m_HolidayDBid;
