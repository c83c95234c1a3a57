// Day colours: the ring of day records, the window of months and the colour service.
#include "PIMDColor.h"

#include <cstdio>

#include "CWEXAObj.h"
#include "PartsPortable.h"

namespace {

// The two kinds select the container in every FukuroOpen, FukuroSeek, TipSearch and ReadTip call
// below; holidays and anniversaries are kept apart.
const long kHolidayKind = 0x3007;
const long kAnniversaryKind = 0x3008;
const DWORD kPaletteBlack = 0x2000000;

// Day numbers for comparing dates by their day; an empty time sorts before every date.
long long DayNumber(const CPIMTime& t)
{
    return IsEmptyTime(t) ? -(1LL << 40) : DayNumberOfTime(t);
}

bool SameDay(const CPIMTime& a, const CPIMTime& b)
{
    return IsEmptyTime(a) == IsEmptyTime(b) && DayNumber(a) == DayNumber(b);
}

// Builds a record with position 0, which FillBuffer reads as "no seek position known". Readers
// that know a position set it afterwards.
_dateInfo Record(int holiday, int anniversary, int anniversaryHoliday, const CPIMTime& date)
{
    _dateInfo r;
    r.holiday = holiday;
    r.anniversary = anniversary;
    r.anniversaryHoliday = anniversaryHoliday;
    r.date = date;
    r.position = 0;
    return r;
}

CPIMTime FirstOfMonth(int year, int month)
{
    return CPIMTime(year, month, 1, 0, 0, 0);
}

CPIMTime LastOfMonth(int year, int month)
{
    const CPIMTime first = FirstOfMonth(year, month);
    return CPIMTime(year, month, first.GetDaysInMonth(), 0, 0, 0);
}

// The search texts, the days of anniversaries in a year and the container readers, which
// need nothing of a colour object.

void HolidaySearchText(const CPIMTime& date, char* text)
{
    if (!text)
        return;
    // The buffer must hold 64 bytes. 3 May 2024 becomes the key Z20240503 padded with spaces, and
    // the >= lets the search land on the first holiday on or after that day.
    std::snprintf(text, 64, "((HOL1 ACSString ((>= \"Z%4d%02d%02d      \"))))", date.GetYear(),
                  date.GetMonth(), date.GetDay());
}

void AnniversarySearchText(const CPIMTime& date, char* text, int weekdayKind)
{
    if (!text)
        return;
    // Only the month goes into the key, because anniversaries recur: the same search serves every
    // year, and the readers work out the day in the year they want.
    if (weekdayKind)
        std::snprintf(text, 64, "((ANN2 ACSString ((>= \"Y    %02d    \"))))", date.GetMonth());
    else
        std::snprintf(text, 64, "((ANN1 ACSString ((>= \"Z    %02d        \"))))", date.GetMonth());
}

int DateFromRule(int year, const char* mwd, CPIMTime* out)
{
    int month, week, weekday;
    // The month from the rule is checked before a date is built from it.
    if (!ParseWeekdayRule(mwd, &month, &week, &weekday) || !CPIMTime::CheckDate(year, month, 1))
        return 0;
    const CPIMTime first = FirstOfMonth(year, month);
    // NthWeekdayDay is not given the length of the month, so its result is compared with it here.
    // A rule without a day in this month returns 0 and leaves out untouched.
    const int day = NthWeekdayDay(first.GetDayOfWeek(), week, weekday);
    if (day == 0 || day > first.GetDaysInMonth())
        return 0;
    if (out)
        *out = CPIMTime(year, month, day, 0, 0, 0);
    return 1;
}

int DateFromDate(int year, const CPIMTime& date, CPIMTime* out)
{
    // Moves a recorded month and day into another year. 29 February passes for 2024 but fails
    // CheckDate for 2023, so the anniversary has no day in that year.
    if (IsEmptyTime(date) || !CPIMTime::CheckDate(year, date.GetMonth(), date.GetDay()))
        return 0;
    if (out)
        *out = CPIMTime(year, date.GetMonth(), date.GetDay(), 0, 0, 0);
    return 1;
}

// Loads the tip at the read position: 1, -1 past the last tip, 0 when a call failed.
int ReadNextTip(long db, CWEXAObj* obj, long kind)
{
    if (obj->ReadTip(db, kind, 1) != WEXA_OK)
        return 0;
    long id = 0;
    if (!obj->GetTipID(&id))
        return 0;
    // A successful read with tip ID 0 means the end of the container. Callers rely on -1 being
    // different from 0: the end finishes a loop normally, a failure aborts it.
    return id == 0 ? -1 : 1;
}

int ReadHolidayTip(long db, CWEXAObj* obj, _dateInfo* out)
{
    if (!obj || !out)
        return 0;
    const int read = ReadNextTip(db, obj, kHolidayKind);
    if (read != 1)
        return read;
    CPIMTime date;
    if (!obj->GetDate(&date))
        return 0;
    long position = 0;
    // The position reported here is stored with the holiday, so that a later FillBuffer can seek
    // straight to this neighbourhood instead of searching from the start.
    if (obj->FukuroSeek(db, kHolidayKind, 0, 1, &position) != WEXA_OK)
        return 0;
    *out = Record(1, 0, 0, DayOf(date));
    out->position = position;
    return 1;
}

int ReadAnniversaryTip(long db, CWEXAObj* obj, _dateInfo* out, int year)
{
    if (!obj || !out)
        return 0;
    const int read = ReadNextTip(db, obj, kAnniversaryKind);
    if (read != 1)
        return read;
    int holiday = 0;
    if (!obj->GetHoliday(&holiday))
        return 0;
    CPIMTime date, day;
    int exists;
    // A tip holds either a fixed date or a weekday rule; when GetDate fails, the rule is tried. If
    // the day does not exist in this year, the function still returns 1, with the anniversary flag
    // 0 and an empty date, so the caller can skip the tip and read on.
    if (obj->GetDate(&date)) {
        exists = DateFromDate(year, date, &day);
    } else {
        CString rule;
        if (!obj->GetDayofWeek(&rule))
            return 0;
        exists = DateFromRule(year, rule, &day);
    }
    *out = Record(0, exists ? 1 : 0, holiday, exists ? day : CPIMTime());
    return 1;
}

bool InWindow(const CDateColorInfo& info, const CPIMTime& day)
{
    // With an empty start the window contains nothing. An empty day is also outside, since its day
    // number lies below that of any real start.
    return !IsEmptyTime(info.start) && DayNumber(info.start) <= DayNumber(day) &&
           DayNumber(day) <= DayNumber(info.end);
}

}  // namespace

// CDateBuffer

CDateBuffer::CDateBuffer() : head(0), tail(0), count(0), cursor(0) {}

CDateBuffer::CDateBuffer(const CDateBuffer& other) : head(0), tail(0), count(0), cursor(0)
{
    *this = other;
}

CDateBuffer& CDateBuffer::operator=(const CDateBuffer& other)
{
    if (this == &other)
        return *this;
    // Slots are copied index by index, so head, tail and cursor can be taken over unchanged.
    head = other.head;
    tail = other.tail;
    count = other.count;
    cursor = other.cursor;
    for (int i = 0; i < kRecords; ++i)
        records[i] = other.records[i];
    return *this;
}

int CDateBuffer::PutInfo(_dateInfo& info)
{
    // A full ring refuses the record rather than overwriting the oldest; FillBuffer depends on
    // this 0 to cut its window short. PutInfo2 is the variant that makes room.
    if (count >= kRecords)
        return 0;
    records[tail] = info;
    tail = (tail + 1) % kRecords;
    ++count;
    return 1;
}

int CDateBuffer::RemoveInfo(_dateInfo* out)
{
    if (count <= 0)
        return 0;
    // Takes the oldest record. The slot is only released, not cleared, and is reused once tail
    // comes round to it.
    if (out)
        *out = records[head];
    head = (head + 1) % kRecords;
    --count;
    return 1;
}

_dateInfo* CDateBuffer::GetInfoFirst()
{
    cursor = head;
    return count > 0 ? &records[head] : nullptr;
}

_dateInfo* CDateBuffer::GetInfoNext()
{
    // The cursor is the slot of the record handed out last; its distance from head tells
    // how many came before it, also in a full ring, whose head and tail are one slot.
    const int before = ((cursor - head) % kRecords + kRecords) % kRecords;
    // In a ring of 8 with head 5 and cursor 1 the distance is 4, so a fifth record has been handed
    // out. At the last record the cursor stays put and further calls keep returning null.
    // GetInfoFirst must come first to set the cursor.
    if (count <= 0 || before + 1 >= count)
        return nullptr;
    cursor = (cursor + 1) % kRecords;
    return &records[cursor];
}

// Compares whole days, oldest record first, and returns a pointer into the ring. The caller may
// change the record through it, but must not keep it across a removal, a clear or a refill.
_dateInfo* CDateBuffer::Search(CPIMTime date)
{
    const long long day = DayNumber(date);
    for (int i = 0; i < count; ++i) {
        _dateInfo& r = records[(head + i) % kRecords];
        if (DayNumber(r.date) == day && IsEmptyTime(r.date) == IsEmptyTime(date))
            return &r;
    }
    return nullptr;
}

// Mode 1 replaces the holiday fields, 2 the anniversary fields, 3 both. A day without a record
// gets info stored whole, whatever the mode. The result is 0 for a bad mode, or when the day is
// new and the ring is full.
int CDateBuffer::UpdateInfo(_dateInfo& info, int mode)
{
    if (mode < 1 || mode > 3)
        return 0;
    _dateInfo* r = Search(info.date);
    if (!r)
        return PutInfo(info);
    if (mode != 2) {
        r->holiday = info.holiday;
        r->position = info.position;
    }
    if (mode != 1) {
        r->anniversary = info.anniversary;
        r->anniversaryHoliday = info.anniversaryHoliday;
    }
    return 1;
}

// Like UpdateInfo, but flags are combined: two anniversaries on one day, of which one is a day
// off, leave the day marked as a day off. The position is replaced in every mode.
int CDateBuffer::UpdateOrInfo(_dateInfo& info, int mode)
{
    if (mode < 1 || mode > 3)
        return 0;
    _dateInfo* r = Search(info.date);
    if (!r)
        return PutInfo(info);
    if (mode != 2)
        r->holiday |= info.holiday;
    if (mode != 1) {
        r->anniversary |= info.anniversary;
        r->anniversaryHoliday |= info.anniversaryHoliday;
    }
    r->position = info.position;
    return 1;
}

int CDateBuffer::PutInfo2(_dateInfo& info)
{
    // Mode 3 is valid, so UpdateInfo can fail only when the ring is full and lacks this day.
    // Dropping the oldest record then guarantees the slot for PutInfo.
    if (UpdateInfo(info, 3))
        return 1;
    RemoveInfo(nullptr);
    return PutInfo(info);
}

namespace {

// The holiday record of the buffer that keep accepts and better prefers to every other: 1
// and the record, or 0 and none (a record of the day none, position 0).
template <class Keep, class Better>
int PickHoliday(const CDateBuffer& b, const CPIMTime& none, _dateInfo* out, Keep keep, Better better)
{
    _dateInfo best = Record(0, 0, 0, none);
    bool found = false;
    for (int i = 0; i < b.count; ++i) {
        const _dateInfo& r = b.records[(b.head + i) % CDateBuffer::kRecords];
        // Records without the holiday flag are passed over, so anniversaries never become a
        // result. Of two equally good records the older one stays.
        if (r.holiday && keep(r) && (!found || better(r, best))) {
            best = r;
            found = true;
        }
    }
    if (out)
        *out = best;
    return found ? 1 : 0;
}

bool Later(const _dateInfo& a, const _dateInfo& b)
{
    return DayNumber(a.date) > DayNumber(b.date);
}

bool Earlier(const _dateInfo& a, const _dateInfo& b)
{
    return DayNumber(a.date) < DayNumber(b.date);
}

bool Any(const _dateInfo&)
{
    return true;
}

}  // namespace

int CDateBuffer::GetNearestDate(_dateInfo* out, CPIMTime date)
{
    // Strictly before the date: with holidays on 3 May and 20 July, asking for 1 August gives 20
    // July, and asking for 20 July gives 3 May.
    const long long before = DayNumber(date);
    return PickHoliday(*this, DayRangeLower(), out,
                       [before](const _dateInfo& r) { return DayNumber(r.date) < before; }, Later);
}

int CDateBuffer::GetMaxDateHoliday(_dateInfo* out)
{
    // Without holidays the date is the lower end of the range here and the upper end in
    // GetMinDateHoliday, so the two fallbacks lie at opposite ends.
    return PickHoliday(*this, DayRangeLower(), out, Any, Later);
}

int CDateBuffer::GetMinDateHoliday(_dateInfo* out)
{
    return PickHoliday(*this, DayRangeUpper(), out, Any, Earlier);
}

void CDateBuffer::UpdateLocation(CPIMTime date, int delta)
{
    const long long after = DayNumber(date);
    for (int i = 0; i < count; ++i) {
        _dateInfo& r = records[(head + i) % kRecords];
        // The record of the day itself keeps its position; only later days move by delta.
        if (DayNumber(r.date) > after)
            r.position += delta;
    }
}

void CDateBuffer::ClearBuffer()
{
    head = tail = count = cursor = 0;
    for (_dateInfo& r : records)
        r = _dateInfo();
}

int CDateBuffer::IsEmpty()
{
    return count == 0 ? 1 : 0;
}

int CDateBuffer::GetRestRoom()
{
    return kRecords - count;
}

// CDateColorInfo

CDateColorInfo::CDateColorInfo() : months(1), centred(0) {}

void CDateColorInfo::Init(CPIMTime date, int monthCount, int centredWindow)
{
    // Both settings must be stored first, because StartDate and EndDate compute from them. The day
    // ring is not touched here; InitDateColor clears it itself.
    months = monthCount;
    centred = centredWindow;
    start = StartDate(date);
    end = EndDate(date);
    hints.ClearBuffer();
}

namespace {

// A month count carried into the year (either way) and held within January 1901 to
// December 2099.
void HoldMonth(int* year, int* month)
{
    // Months are counted from year 0, so a month of 0 or below borrows from the year: month 0 of
    // 2024 gives 24287, which is year 2023, month 12. The negative branch rounds down, not towards
    // zero, to keep the month within 1 to 12.
    const int index = *year * 12 + (*month - 1);
    int y = index >= 0 ? index / 12 : -((-index + 11) / 12);
    int m = index - y * 12 + 1;
    // Beyond the range the result is its first or last month, not the same month in the nearest
    // year.
    if (y < 1901) {
        y = 1901;
        m = 1;
    } else if (y > 2099) {
        y = 2099;
        m = 12;
    }
    *year = y;
    *month = m;
}

}  // namespace

CPIMTime CDateColorInfo::StartDate(CPIMTime date)
{
    int year = date.GetYear();
    // With months 3 and a date in May, a plain window runs from May to July. A centred one runs
    // from February to October: one block of three before the date's own block and one after it.
    int month = date.GetMonth() - (centred ? months : 0);
    HoldMonth(&year, &month);
    return FirstOfMonth(year, month);
}

CPIMTime CDateColorInfo::EndDate(CPIMTime date)
{
    int year = date.GetYear();
    int month = date.GetMonth() + (centred ? 2 * months - 1 : months - 1);
    HoldMonth(&year, &month);
    return LastOfMonth(year, month);
}

CPIMTime CDateColorInfo::ShiftDate(CPIMTime date, int direction)
{
    int year = date.GetYear();
    // The half is an integer division: 3 months shift by 1, and a window of 1 month does not shift
    // at all.
    int month = date.GetMonth() + (months * direction) / 2;
    HoldMonth(&year, &month);
    return FirstOfMonth(year, month);
}

void CDateColorInfo::FillNext(long db, CWEXAObj* obj, CPIMTime date)
{
    // The time of day is dropped first, so that the window is compared by whole days.
    date = DayOf(date);
    if (InWindow(*this, date))
        return;
    CPIMTime newStart = StartDate(date);
    CPIMTime newEnd = EndDate(date);
    // One step on: the new window overlaps the old one by moving half a window back.
    if (!IsEmptyTime(start) && SameDay(newStart, AddDays(end, 1))) {
        // With a plain window of 4 months, January to April, a request for May would give May to
        // August. The shift by 2 gives March to June instead, which still holds May.
        date = ShiftDate(date, -1);
        newStart = StartDate(date);
        newEnd = EndDate(date);
    } else if (!IsEmptyTime(start) && SameDay(newEnd, AddDays(start, -1))) {
        date = ShiftDate(date, +1);
        newStart = StartDate(date);
        newEnd = EndDate(date);
    }
    // Without holiday records the two stay at the range's ends with position 0; as records
    // without the holiday flag they are never taken as a seek hint.
    _dateInfo earliest, latest;
    // The outermost holidays must be taken before days is cleared below; their positions are what
    // survives of the old window.
    days.GetMinDateHoliday(&earliest);
    days.GetMaxDateHoliday(&latest);
    hints.PutInfo2(earliest);
    // A window with a single holiday yields it as both earliest and latest, and it is entered
    // once.
    if (!SameDay(latest.date, earliest.date))
        hints.PutInfo2(latest);
    days.ClearBuffer();
    // FillBuffer reads start and end, so the new window has to be in place before the call.
    start = newStart;
    end = newEnd;
    FillBuffer(db, obj);
}

void CDateColorInfo::FillBuffer(long db, CWEXAObj* obj)
{
    // Fills days for the window, holidays first and then anniversaries merged into the same
    // records. It may move end back when the ring is full, so callers must not assume the window
    // still has the length they set.
    if (!obj || IsEmptyTime(start))
        return;
    long size = 0;
    long position = 0;
    if (obj->FukuroOpen(db, kHolidayKind) == WEXA_OK) {
        if (obj->GetFukuroSize(db, kHolidayKind, &size) == WEXA_OK && size > 0) {
            _dateInfo hint;
            // The nearest known holiday before start gives a point to seek to before the text
            // search. Without one, position 0 skips the seek. If the seek itself fails, go turns
            // false and no holidays are read.
            hints.GetNearestDate(&hint, start);
            bool go = hint.position <= 0 ||
                      obj->FukuroSeek(db, kHolidayKind, hint.position, 0, &position) == WEXA_OK;
            char text[64];
            HolidaySearchText(start, text);
            go = go && obj->TipSearch(db, kHolidayKind, text, 1) == WEXA_OK;
            _dateInfo r;
            // Holidays come in date order, so the first one past end finishes the loop. Mode 1
            // below leaves the anniversary fields alone.
            while (go && ReadHolidayTip(db, obj, &r) == 1 &&
                   DayNumber(start) <= DayNumber(r.date) && DayNumber(r.date) <= DayNumber(end)) {
                if (!days.UpdateInfo(r, 1)) {
                    // The window is cut to the day before the one that found no room. A later
                    // request for that day then falls outside and triggers a new fill, instead of
                    // being coloured as if it had no record.
                    end = AddDays(r.date, -1);
                    break;
                }
            }
        }
        obj->FukuroClose(db, kHolidayKind);
    }
    if (obj->FukuroOpen(db, kAnniversaryKind) != WEXA_OK)
        return;
    // The first pass reads weekday rules, the second fixed dates; in between the read position
    // goes back to the start. A failure in the first pass leaves out the second, while a full ring
    // returns 1 and lets it run with the shorter window.
    if (obj->GetFukuroSize(db, kAnniversaryKind, &size) == WEXA_OK && size > 0 &&
        UpdateBufferByAnniversaryFukuro(db, obj, 1) == 1 &&
        obj->FukuroSeek(db, kAnniversaryKind, 0, 0, &position) == WEXA_OK)
        UpdateBufferByAnniversaryFukuro(db, obj, 0);
    obj->FukuroClose(db, kAnniversaryKind);
}

int CDateColorInfo::UpdateBufferByAnniversaryFukuro(long db, CWEXAObj* obj, int weekdayKind)
{
    if (!obj || IsEmptyTime(start))
        return 0;
    // One calendar year of the window at a time; a full buffer moves end and so ends the
    // years still to come as well.
    for (int year = start.GetYear(); year <= end.GetYear(); ++year) {
        // Cuts the window to one year's part: November 2023 to February 2024 is read as 1 November
        // to 31 December, then 1 January to the end of February.
        CPIMTime spanStart = year == start.GetYear() ? start : FirstOfMonth(year, 1);
        const CPIMTime spanEnd = year == end.GetYear() ? end : LastOfMonth(year, 12);
        if (DayNumber(spanStart) > DayNumber(spanEnd))
            break;
        char text[64];
        AnniversarySearchText(spanStart, text, weekdayKind);
        // The search is repeated for each year because the same tips are read again, with their
        // days worked out for that year.
        if (obj->TipSearch(db, kAnniversaryKind, text, 1) != WEXA_OK)
            return 0;
        for (;;) {
            _dateInfo r;
            const int read = ReadAnniversaryTip(db, obj, &r, year);
            if (read == 0)
                return 0;
            // Past the last tip only this year is done; the outer loop goes on with the next.
            if (read < 0)
                break;
            // The anniversary has no day in this year, such as 29 February in 2023. Its record has
            // an empty date, so it must be skipped before the range check, which would end the
            // year's reading.
            if (!r.anniversary)
                continue;
            if (DayNumber(r.date) < DayNumber(spanStart) || DayNumber(r.date) > DayNumber(spanEnd))
                break;
            // Mode 2 with combined flags keeps a holiday already entered for the day and adds this
            // anniversary to any earlier one.
            if (!days.UpdateOrInfo(r, 2)) {
                end = AddDays(r.date, -1);
                return 1;
            }
        }
    }
    return 1;
}

void CDateColorInfo::UpdateLocationByToggleHoliday(CPIMTime date, int delta)
{
    // The hints hold positions taken from earlier windows and have to move along with the current
    // records, or the next seek would start from an outdated place.
    days.UpdateLocation(date, delta);
    hints.UpdateLocation(date, delta);
}

// CPIMDColor

CPIMDColor::CPIMDColor() : initialised(0) {}

CPIMDColor::~CPIMDColor() = default;

DWORD CPIMDColor::GetMonthColor(int month)
{
    return DayColourMonthSetting(month);
}

int CPIMDColor::RoundRGBValue(int value)
{
    // Raises a value to the next of the levels 0, 49, 99, 156, 206 and 255: 49 stays, 50 becomes
    // 99, 157 becomes 206. Values above 255, which GetMonthFrameColor can pass, end at 255.
    if (value > 206)
        return 255;
    if (value > 156)
        return 206;
    if (value > 99)
        return 156;
    if (value > 49)
        return 99;
    if (value < 1)
        return 0;
    return 49;
}

DWORD CPIMDColor::GetMonthFrameColor(int month)
{
    const DWORD c = GetMonthColor(month);
    // Each channel is lightened by 50 and then raised to a level, so 0 becomes 99 and 100 becomes
    // 156. The channel order is red in the lowest byte, then green, then blue.
    const DWORD r = (DWORD)RoundRGBValue((int)(c & 0xFF) + 50);
    const DWORD g = (DWORD)RoundRGBValue((int)((c >> 8) & 0xFF) + 50);
    const DWORD b = (DWORD)RoundRGBValue((int)((c >> 16) & 0xFF) + 50);
    return 0x02000000 | r | (g << 8) | (b << 16);
}

DWORD CPIMDColor::GetInvertColor(DWORD color)
{
    // The top byte carries the colour type and stays: 0x02FF0000 becomes 0x0200FFFF.
    return (color & 0xFF000000) | (~color & 0x00FFFFFF);
}

DWORD CPIMDColor::GetWeekColor(int index)
{
    // Indexes here run from 0 for Sunday to 6, while the settings count from 1.
    return DayColourWeekdaySetting(index + 1);
}

int CPIMDColor::GetWeeklyHolidayStatus(long db, CWEXAObj* obj, int index)
{
    // The range is tested before the cast, which would turn a negative index into a huge one. Any
    // setting other than 1 counts as a working day.
    return index >= 0 && index <= 6 && HolidayOfWeekSetting(db, obj, (UINT)index + 1) == 1 ? 1 : 0;
}

DWORD CPIMDColor::GetHolidayColor()
{
    return DayColourHolidaySetting();
}

DWORD CPIMDColor::GetAnniversaryColor()
{
    return kPaletteBlack;
}

DWORD CPIMDColor::DEF_DATECOLOR(long db, CWEXAObj* obj, _dateInfo* info)
{
    if (!info)
        return 0;
    const int w = info->date.GetDayOfWeek() - 1;
    const DWORD week = GetWeekColor(w);
    // A day is off by itself when its weekday is a weekly holiday or it has an anniversary marked
    // as a day off. The holiday flag then reverses this: it makes a working day a holiday and a
    // day off a working day.
    const bool base = GetWeeklyHolidayStatus(db, obj, w) == 1 ||
                      (info->anniversary && info->anniversaryHoliday);
    if (!base)
        return info->holiday ? GetHolidayColor() : week;
    if (!info->holiday)
        return GetHolidayColor();
    // The holiday list makes the base holiday a working day.
    return week == GetHolidayColor() ? kPaletteBlack : week;
}

void CPIMDColor::InitDateColor(long db, CWEXAObj* obj, CPIMTime date, int monthCount)
{
    // Only the first call has an effect; later ones do not change the window length or position.
    // Moving the window is left to FillNext.
    if (initialised)
        return;
    info.days.ClearBuffer();
    info.Init(DayOf(date), monthCount, 0);
    info.FillBuffer(db, obj);
    initialised = 1;
}

DWORD CPIMDColor::GetDateColor(long db, CWEXAObj* obj, CPIMTime date)
{
    date = DayOf(date);
    if (!InDayRange(date))
        return 0;
    // Without an earlier InitDateColor the window takes the length already in info, which is 1
    // month after construction.
    if (!initialised)
        InitDateColor(db, obj, date, info.months);
    if (!InWindow(info, date))
        info.FillNext(db, obj, date);
    _dateInfo* r = info.days.Search(date);
    // A day in the window without a record is an ordinary one; a temporary record lets it go
    // through the same colour rules, so weekly holidays still show.
    if (r)
        return DEF_DATECOLOR(db, obj, r);
    _dateInfo plain = Record(0, 0, 0, date);
    return DEF_DATECOLOR(db, obj, &plain);
}

namespace {

// Enters an anniversary into the window for every year of it in which the day exists.
template <class DayInYear>
void EnterAnniversary(CDateColorInfo& info, int flag, int holiday, DayInYear dayInYear)
{
    if (IsEmptyTime(info.start))
        return;
    for (int year = info.start.GetYear(); year <= info.end.GetYear(); ++year) {
        CPIMTime day;
        // Years in which the day does not exist, and days outside the window, are passed over
        // without ending the loop: the next year may still have one.
        if (!dayInYear(year, &day) || !InWindow(info, day))
            continue;
        _dateInfo* r = info.days.Search(day);
        if (r) {
            // The values are assigned, not combined, so a flag of 0 takes the anniversary away
            // again. The holiday flag and position of the record stay.
            r->anniversary = flag;
            r->anniversaryHoliday = holiday;
        } else {
            _dateInfo fresh = Record(0, flag, holiday, day);
            info.days.PutInfo(fresh);
        }
    }
}

}  // namespace

void CPIMDColor::SetDateColorAnniversary(CPIMTime date, int flag, int holiday)
{
    // Only the month and day of date count; the year is replaced by each year of the window.
    EnterAnniversary(info, flag, holiday,
                     [&date](int year, CPIMTime* day) { return DateFromDate(year, date, day); });
}

void CPIMDColor::SetDateColorAnniversary(char* mwd, int flag, int holiday)
{
    if (!mwd)
        return;
    // Turned into a CString once, and used by the lambda for every year while this function runs.
    const CString rule(mwd);
    EnterAnniversary(info, flag, holiday,
                     [&rule](int year, CPIMTime* day) { return DateFromRule(year, rule, day); });
}

void CPIMDColor::ClearInfoBuffer(CPIMTime month)
{
    const CPIMTime first = FirstOfMonth(month.GetYear(), month.GetMonth());
    // All 31 slots get a date, also in shorter months, where the last ones run on into the next
    // month. The dates matter, because DEF_DATECOLOR takes the weekday from them.
    // FirstReadMonthInfo only adds flags, so this call has to come before it for a new month.
    for (int i = 0; i < 31; ++i)
        monthDays[i] = Record(0, 0, 0, IsEmptyTime(first) ? first : AddDays(first, i));
}

void CPIMDColor::FirstReadMonthInfo(long db, CWEXAObj* obj, CPIMTime month, CPIMTime last)
{
    const int n = last.GetDay();
    const int year = month.GetYear();
    const int mon = month.GetMonth();
    const CPIMTime first = FirstOfMonth(year, mon);
    if (!obj || n <= 0 || IsEmptyTime(first))
        return;
    // Only the day number of last is used, and it is held to the length of the month.
    const int daysToRead = n < first.GetDaysInMonth() ? n : first.GetDaysInMonth();
    char text[64];
    long size = 0;
    long position = 0;
    // Holidays: from the 1st in date order, to the last day to read.
    if (obj->FukuroOpen(db, kHolidayKind) == WEXA_OK) {
        if (obj->GetFukuroSize(db, kHolidayKind, &size) == WEXA_OK && size > 0) {
            HolidaySearchText(first, text);
            obj->TipSearch(db, kHolidayKind, text, 1);
            _dateInfo h;
            while (ReadHolidayTip(db, obj, &h) == 1 && h.date.GetYear() == year &&
                   h.date.GetMonth() == mon && h.date.GetDay() <= daysToRead) {
                // Slot 0 is the 1st. The record is changed in place, so anniversary fields already
                // set stay.
                _dateInfo& r = monthDays[h.date.GetDay() - 1];
                r.date = h.date;
                r.holiday = 1;
                r.position = h.position;
            }
        }
        obj->FukuroClose(db, kHolidayKind);
    }

    if (obj->FukuroOpen(db, kAnniversaryKind) != WEXA_OK)
        return;
    if (obj->GetFukuroSize(db, kAnniversaryKind, &size) != WEXA_OK || size <= 0) {
        // Each way out after a successful open has to close the container.
        obj->FukuroClose(db, kAnniversaryKind);
        return;
    }
    // Weekday rules of the month, in the order of their rules.
    AnniversarySearchText(first, text, 1);
    bool go = obj->TipSearch(db, kAnniversaryKind, text, 1) == WEXA_OK;
    // Both the end of the container and a failed read finish the loop; what has been entered by
    // then stays.
    for (int read; go && (read = ReadNextTip(db, obj, kAnniversaryKind)) == 1;) {
        int h = 0;
        CString rule;
        int ruleMonth, week, weekday;
        if (!obj->GetHoliday(&h))
            break;
        if (!obj->GetDayofWeek(&rule) || !ParseWeekdayRule(rule, &ruleMonth, &week, &weekday))
            continue;   // a fixed date, or a rule that cannot be read
        // Rules of earlier months are skipped, but the first rule of a later month ends the loop.
        // This works only while the container delivers rules in month order.
        if (ruleMonth < mon)
            continue;
        if (ruleMonth > mon)
            break;
        CPIMTime date;
        // A rule without a day in this month, or with one after the last day to read, leaves its
        // slot as it was.
        if (DateFromRule(year, rule, &date) && date.GetDay() <= daysToRead) {
            _dateInfo& r = monthDays[date.GetDay() - 1];
            r.date = date;
            r.anniversary = 1;
            r.anniversaryHoliday = h;
            r.position = 0;
        }
    }
    // Fixed dates of the month, in the order of month and day; a holiday anniversary every
    // year, any other only in its own year.
    if (obj->FukuroSeek(db, kAnniversaryKind, 0, 0, &position) == WEXA_OK) {
        AnniversarySearchText(first, text, 0);
        go = obj->TipSearch(db, kAnniversaryKind, text, 1) == WEXA_OK;
        for (int read; go && (read = ReadNextTip(db, obj, kAnniversaryKind)) == 1;) {
            int h = 0;
            if (!obj->GetHoliday(&h))
                break;
            CPIMTime date;
            if (!obj->GetDate(&date))
                continue;   // a weekday rule
            if (date.GetMonth() < mon)
                continue;
            if (date.GetMonth() > mon)
                break;
            if (h != 1 && date.GetYear() != year)
                continue;
            CPIMTime day;
            // The day is rebuilt in the displayed year, so a day-off anniversary recorded on 29
            // February is left out of a common year.
            if (DateFromDate(year, date, &day) && day.GetDay() <= daysToRead) {
                _dateInfo& r = monthDays[day.GetDay() - 1];
                r.date = day;
                r.anniversary = 1;
                r.anniversaryHoliday = h == 1 ? 1 : 0;
                r.position = 0;
            }
        }
    }
    obj->FukuroClose(db, kAnniversaryKind);
}

DWORD CPIMDColor::GetMonthPopupDateColor(long db, CWEXAObj* obj, CPIMTime date)
{
    // The lookup goes by day number alone, so ClearInfoBuffer and FirstReadMonthInfo must have
    // prepared the month that date belongs to.
    const int day = date.GetDay();
    if (day < 1 || day > 31)
        return 0;
    return DEF_DATECOLOR(db, obj, &monthDays[day - 1]);
}

int CPIMDColor::GetDateHolidayFlag(CPIMTime date)
{
    const int day = date.GetDay();
    return day >= 1 && day <= 31 ? monthDays[day - 1].holiday : 0;
}

void CPIMDColor::SetDateHolidayFlag(CPIMTime date, int flag)
{
    const CPIMTime day = DayOf(date);
    // The flag is kept in two places, the window for GetDateColor and the month array for the
    // popup. Both are changed here so that they show the same without reading the container again.
    if (InWindow(info, day)) {
        // A day with a record (an anniversary, a holiday read before) takes the new flag
        // too, so that its colour follows the change before the next refill.
        _dateInfo* r = info.days.Search(day);
        if (r) {
            r->holiday = flag;
        } else {
            _dateInfo fresh = Record(flag, 0, 0, day);
            info.days.PutInfo(fresh);
        }
    }
    // The month array is indexed by day only; date is taken to lie in the month last prepared.
    const int d = day.GetDay();
    if (d >= 1 && d <= 31)
        monthDays[d - 1].holiday = flag;
}

void CPIMDColor::InvalidatePopDate(CPIMTime date, int delta)
{
    // Corrects the stored positions after an entry for date came or went, with delta as the
    // change. A date outside the window changes nothing.
    if (InWindow(info, DayOf(date)))
        info.UpdateLocationByToggleHoliday(DayOf(date), delta);
}

CPIMTime CPIMDColor::GetNextDate(CPIMTime date)
{
    if (IsEmptyTime(date))
        return DayRangeLower();
    const CPIMTime next = AddDays(date, 1);
    // The result is held within the day range at both ends, so stepping on from the last day gives
    // the last day again, and a date far below the range jumps to its first day.
    if (next < DayRangeLower())
        return DayRangeLower();
    return next < DayRangeUpper() ? next : DayRangeUpper();
}

CPIMTime CPIMDColor::GetPrevDate(CPIMTime date)
{
    if (IsEmptyTime(date))
        return DayRangeLower();
    // Mirrors GetNextDate: the first day is its own previous day. An empty date also gives the
    // first day, so a caller always gets a usable date.
    const CPIMTime prev = AddDays(date, -1);
    if (prev < DayRangeLower())
        return DayRangeLower();
    return prev < DayRangeUpper() ? prev : DayRangeUpper();
}

void CPIMDColor::MakeSearchHolidayString(CPIMTime& date, char* text)
{
    // The members from here on only pass their arguments to the file's own helpers, so callers
    // outside get the same keys and date rules that the fills use.
    HolidaySearchText(date, text);
}

void CPIMDColor::MakeSearchAnniversaryString(CPIMTime& date, char* text, int weekdayKind)
{
    AnniversarySearchText(date, text, weekdayKind);
}

int CPIMDColor::MakeDateFromMWD(int year, CString mwd, CPIMTime* out)
{
    return DateFromRule(year, mwd, out);
}

int CPIMDColor::MakeDateFromDate(int year, CPIMTime& date, CPIMTime* out)
{
    return DateFromDate(year, date, out);
}

int CPIMDColor::GetInfoFromHolidayFukuro(long db, CWEXAObj* obj, _dateInfo* out)
{
    // Returns 1 with a record, -1 past the last tip and 0 on failure, and reads from wherever the
    // last search or read left the container.
    return ReadHolidayTip(db, obj, out);
}

int CPIMDColor::GetInfoFromAnniversaryFukuro(long db, CWEXAObj* obj, _dateInfo* out, int year)
{
    return ReadAnniversaryTip(db, obj, out, year);
}
