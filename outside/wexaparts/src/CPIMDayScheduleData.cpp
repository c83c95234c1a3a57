// The schedules of one day (see CPIMDayScheduleData.h).
#include "CPIMDayScheduleData.h"

#include <algorithm>

#include "CObject.h"
#include "CSelectTips.h"
#include "CWEXAObj.h"

namespace {

const long kSchedules = 0x3003;
const unsigned short kTimedSchedule = 0x202;
const unsigned short kDaySchedule = 0x201;

// Cuts a time to 00:00 of its day, so 10 May 15:45 becomes 10 May 00:00. An empty time stays
// empty, and its fields are not read.
CPIMTime DayOf(const CPIMTime& t)
{
    return t.IsEmpty() ? CPIMTime() : CPIMTime(t.GetYear(), t.GetMonth(), t.GetDay(), 0, 0, 0);
}

}  // namespace

// Azure, orange, green, purple and grey, as palette-relative colours.
const unsigned long PimScheduleColors[PIMSCHEDULE_COLOR_COUNT] = {0x2FF9933, 0x20080FF, 0x200A000, 0x2C04080,
                                                                  0x2808080};

CPIMDayScheduleData::CPIMDayScheduleData() : m_pDB(nullptr), m_nDBID(0) {}

CPIMDayScheduleData::~CPIMDayScheduleData() {}

// A null pointer is stored too: it unbinds the object, and later calls return 0.
int CPIMDayScheduleData::Create(CWEXAObj* db)
{
    m_pDB = db;
    m_Records.clear();
    return db != nullptr;
}

int CPIMDayScheduleData::DataInit(long dbId, CPIMTime day)
{
    // Cleared before the checks, so a refused call also leaves no records; the day and database of
    // the last successful call stay.
    m_Records.clear();
    if (!m_pDB || day.IsEmpty())
        return 0;
    m_nDBID = dbId;
    m_Day = DayOf(day);
    return 1;
}

int CPIMDayScheduleData::SearchCondition(long dbId, CPIMTime day)
{
    if (!DataInit(dbId, day))
        return 0;
    // The day runs from m_Day up to, but not including, next: for 10 May, a start at 11 May 00:00
    // is already outside.
    const CPIMTime next = m_Day + CPIMTimeSpan(1, 0, 0, 0);
    CSelectTips ids;
    if (m_pDB->GetTipList(dbId, kSchedules, &ids) != WEXA_OK)
        return 0;
    // Each GetTip replaces the current tip of the shared database object, and the getters below
    // read that tip. A caller's own current tip is therefore lost during a search.
    for (int i = 0; i < ids.GetCount(); ++i) {
        // Any container: the identifier is the schedule container's, and the lookup by
        // identifier alone does not walk the container's list.
        if (m_pDB->GetTip(dbId, 0, ids.GetAt(i)) != WEXA_OK)
            continue;
        unsigned short flag = 0;
        if (!m_pDB->GetTipFlag(&flag) || (flag != kTimedSchedule && flag != kDaySchedule))
            continue;
        CPIMScheduleRecord r = {};
        if (!m_pDB->GetStartTime(&r.m_StartTime) || r.m_StartTime.IsEmpty())
            continue;
        const bool timed = flag == kTimedSchedule;
        r.m_nStartKind = timed ? PIMSCHEDULE_TIME_SET : PIMSCHEDULE_TIME_DATE;
        if (m_pDB->GetEndTime(&r.m_EndTime) && !r.m_EndTime.IsEmpty()) {
            r.m_nEndKind = timed ? PIMSCHEDULE_TIME_SET : PIMSCHEDULE_TIME_DATE;
        } else {
            r.m_EndTime = CPIMTime();
            r.m_nEndKind = PIMSCHEDULE_TIME_NONE;
        }
        // Days count whole for a day schedule; a timed one without an end is a moment.
        CPIMTime first = timed ? r.m_StartTime : DayOf(r.m_StartTime);
        // Without an end the start serves as the end, so a timed schedule at 12:00 on 10 May
        // touches that day alone.
        CPIMTime last = r.m_EndTime.IsEmpty() ? r.m_StartTime : r.m_EndTime;
        if (!timed)
            last = DayOf(last);
        // From 9 May 22:00 to 10 May 01:00 counts for 10 May, since it starts before 11 May and
        // ends after 10 May 00:00. An end at exactly 00:00 of the day still counts.
        if (first >= next || last < m_Day)
            continue;
        int priority = 0;
        m_pDB->GetPriority(&priority);
        // The priority is checked before it is used as an index: 4 picks the last colour, while 9
        // or a negative value falls back to entry 0.
        r.m_dwColor = PimScheduleColors[priority >= 1 && priority < PIMSCHEDULE_COLOR_COUNT ? priority : 0];
        m_pDB->GetTipID(&r.m_nTipID);
        int secret = 0;
        m_pDB->GetSecret(&secret);
        r.m_bHidden = secret == 1;
        m_Records.push_back(r);
    }
    // Equal starts are ordered by identifier, so the result does not depend on the order of the
    // container's list.
    std::stable_sort(m_Records.begin(), m_Records.end(), [](const CPIMScheduleRecord& a, const CPIMScheduleRecord& b) {
        if (a.m_StartTime != b.m_StartTime)
            return a.m_StartTime < b.m_StartTime;
        return a.m_nTipID < b.m_nTipID;
    });
    return 1;
}

int CPIMDayScheduleData::GetSize() const { return static_cast<int>(m_Records.size()); }

// The reference points into the record vector, so it is valid only until the next Create, DataInit
// or SearchCondition.
CPIMScheduleRecord& CPIMDayScheduleData::operator[](int index)
{
    if (index < 0 || index >= GetSize())
        ClassLibIndexFault();
    return m_Records[index];
}

const CPIMScheduleRecord& CPIMDayScheduleData::operator[](int index) const
{
    if (index < 0 || index >= GetSize())
        ClassLibIndexFault();
    return m_Records[index];
}

CPIMTime CPIMDayScheduleData::GetDay() const { return m_Day; }
