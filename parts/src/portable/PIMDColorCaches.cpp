// The library-wide holiday caches: the anniversary records of one database and the
// holiday masks of the months.
#include <cstdio>
#include <cstring>

#include "CWEXAObj.h"
#include "PIMDColor.h"
#include "PartsPortable.h"

CPtrArray nMemorialAry;
unsigned int m_DllHolidayFgTbl[200][12];
long m_HolidayDBid = 0;

namespace {

const long kHolidayKind = 0x3007;
const long kAnniversaryKind = 0x3008;
const unsigned short kAnniversaryFlag = 0x204;
const unsigned short kDatedHolidayFlag = 0x203;
const unsigned int kComputed = 0x80000000u;

// Which database nMemorialAry holds, so that a mask is never computed for one database
// from the records of another (GetHolidayOfMonth reloads the array for any database).
struct MemorialOwner {
    long db = 0;
    bool valid = false;
} memorialOwner;

void Append(int year, int month, int day, int weekday, const CString& name)
{
    MemorialData* m = new MemorialData;
    m->year = year;
    m->month = month;
    m->day = day;
    m->weekday = weekday;
    m->name = name;
    m->holiday = 1;
    nMemorialAry.Add(m);
}

// Reads the holiday anniversaries of the open container 0x3008; false on a failed read.
bool ReadAnniversaries(long db, CWEXAObj* obj, long size)
{
    for (long i = 0; i < size; ++i) {
        long id = 0;
        if (obj->ReadTip(db, kAnniversaryKind, 1) != WEXA_OK || !obj->GetTipID(&id))
            return false;
        if (id == 0)
            continue;
        unsigned short flag = 0;
        if (!obj->GetTipFlag(&flag) || flag != kAnniversaryFlag)
            continue;
        CString name;
        if (!obj->GetMemo(&name))
            return false;
        CPIMTime date;
        int month = 0, day = 0, weekday = 0;
        if (obj->GetDate(&date)) {
            month = date.GetMonth();
            day = date.GetDay();
        } else {
            CString rule;
            if (!obj->GetDayofWeek(&rule))
                return false;
            if (!ParseWeekdayRule(rule, &month, &day, &weekday))
                continue;   // a rule that names no day of any month
        }
        int holiday = 0;
        if (!obj->GetHoliday(&holiday))
            return false;
        if (holiday == 1)
            Append(0, month, day, weekday, name);
    }
    return true;
}

// Reads the dated holidays of the open container 0x3007 up to its end (the tip id 0 that
// a read past the last tip gives); false on a failed read.
bool ReadDatedHolidays(long db, CWEXAObj* obj, long size, bool sizeKnown)
{
    for (long read = 0; !sizeKnown || read <= size; ++read) {
        long id = 0;
        if (obj->ReadTip(db, kHolidayKind, 1) != WEXA_OK)
            return false;
        if (!obj->GetTipID(&id) || id == 0)
            return true;
        unsigned short flag = 0;
        CPIMTime date;
        if (obj->GetTipFlag(&flag) && flag == kDatedHolidayFlag && obj->GetDate(&date))
            Append(date.GetYear(), date.GetMonth() - 1, date.GetDay(), 0, CString());
    }
    return true;
}

// The years of the mask table, January 1901 to December 2100.
bool InMaskYears(int year)
{
    return year >= 1901 && year <= 2100;
}

// The bits of a month's weekly holidays and, with records, of its holiday anniversaries;
// bit n - 1 for day n (days past the month's end included).
unsigned int WeeklyAndAnniversaryBits(long db, CWEXAObj* obj, int year, int month, bool records)
{
    const int first = WeekdayOfDay(year, month, 1);
    unsigned int word = 0;
    for (UINT w = 1; w <= 7; ++w) {
        if (HolidayOfWeekSetting(db, obj, w) != 1)
            continue;
        for (int d = FirstWeekdayDay(first, (int)w); d <= 31; d += 7)
            word |= 1u << (d - 1);
    }
    for (int i = 0; records && i < nMemorialAry.GetSize(); ++i) {
        const MemorialData* m = static_cast<const MemorialData*>(nMemorialAry.GetAt(i));
        if (m->year != 0 || m->month != month)
            continue;
        const int d = m->weekday ? NthWeekdayDay(first, m->day, m->weekday) : m->day;
        if (d >= 1 && d <= 31)
            word |= 1u << (d - 1);
    }
    return word;
}

// The month's mask without bit 31: a dated holiday toggles its day, so that a weekly
// holiday or holiday anniversary becomes a working day and an ordinary day a holiday.
unsigned int ComputeMask(long db, CWEXAObj* obj, int year, int month)
{
    unsigned int word = WeeklyAndAnniversaryBits(db, obj, year, month, true);
    for (int i = 0; i < nMemorialAry.GetSize(); ++i) {
        const MemorialData* m = static_cast<const MemorialData*>(nMemorialAry.GetAt(i));
        if (m->year == year && m->month == month - 1 && m->holiday == 1 && m->day >= 1 &&
            m->day <= 31)
            word ^= 1u << (m->day - 1);
    }
    return word;
}

}  // namespace

void FreeMemorialRecords()
{
    for (int i = 0; i < nMemorialAry.GetSize(); ++i)
        delete static_cast<MemorialData*>(nMemorialAry.GetAt(i));
    nMemorialAry.RemoveAll();
    memorialOwner.valid = false;
}

UINT HolidayOfWeekSetting(long db, CWEXAObj* obj, UINT weekday)
{
    if (weekday < 1 || weekday > 7)
        return 0;
    long value = weekday == 1 ? 1 : 2;
    if (obj) {
        // The call stores the setting or, failing that, the default: its value is the answer.
        char key[32];
        std::snprintf(key, sizeof key, "HolidayOfWeek%u", weekday);
        obj->EstFileReadLong(db, "Main", key, value, &value);
    }
    return (UINT)value;
}

int GetMemorialData(long db, CWEXAObj* obj)
{
    FreeMemorialRecords();
    if (!obj)
        return 0;
    long size = 0;
    long position = 0;
    if (obj->FukuroOpen(db, kAnniversaryKind) != WEXA_OK)
        return 0;
    if (obj->GetFukuroSize(db, kAnniversaryKind, &size) != WEXA_OK ||
        obj->FukuroSeek(db, kAnniversaryKind, 0, 0, &position) != WEXA_OK ||
        !ReadAnniversaries(db, obj, size)) {
        obj->FukuroClose(db, kAnniversaryKind);
        return 0;
    }
    if (obj->FukuroClose(db, kAnniversaryKind) != WEXA_OK)
        return 0;
    if (obj->FukuroOpen(db, kHolidayKind) != WEXA_OK)
        return 0;
    bool ok = obj->FukuroSeek(db, kHolidayKind, 0, 0, &position) == WEXA_OK;
    const bool sizeKnown = ok && obj->GetFukuroSize(db, kHolidayKind, &size) == WEXA_OK;
    ok = ok && ReadDatedHolidays(db, obj, size, sizeKnown);
    obj->FukuroClose(db, kHolidayKind);
    if (!ok)
        return 0;
    memorialOwner.db = db;
    memorialOwner.valid = true;
    return 1;
}

void GetHolidayOfMonth(long db, CWEXAObj* obj, int year, int month, BYTE* days)
{
    if (!days)
        return;
    std::memset(days, 0, 31);
    if (month < 1 || month > 12 || !InMaskYears(year))
        return;
    if (obj && !GetMemorialData(db, obj))
        return;
    const unsigned int word = WeeklyAndAnniversaryBits(db, obj, year, month, obj != nullptr);
    for (int d = 0; d < 31; ++d)
        days[d] = (word >> d) & 1;
}

UINT InitGetHolidayOfMonthCash(long db, CWEXAObj* obj)
{
    if (!GetMemorialData(db, obj))
        return 0;
    std::memset(m_DllHolidayFgTbl, 0, sizeof m_DllHolidayFgTbl);
    m_HolidayDBid = db;
    return 1;
}

UINT GetHolidayOfMonthBit(long db, CWEXAObj* obj, int year, int month)
{
    if (month < 1 || month > 12 || !InMaskYears(year))
        return 0;
    unsigned int& cached = m_DllHolidayFgTbl[year - 1901][month - 1];
    if ((cached & kComputed) && db == m_HolidayDBid)
        return cached;
    // The table is the cache of m_HolidayDBid: a word is kept only when it was computed
    // for that database from that database's records.
    bool keep = true;
    if (db != m_HolidayDBid)
        keep = obj && InitGetHolidayOfMonthCash(db, obj);
    else if (obj && !(memorialOwner.valid && memorialOwner.db == db))
        keep = GetMemorialData(db, obj) == 1;
    unsigned int word = kComputed;
    if (obj)
        word |= ComputeMask(db, obj, year, month);
    if (keep)
        cached = word;
    return word;
}
