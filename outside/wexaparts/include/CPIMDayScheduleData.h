// CPIMDayScheduleData: the schedule-data library's schedules of one day, read from a
// database of the data-access library.
//
// A schedule is a tip of the schedule container (0x3003). Its tip flag says what it holds:
// 0x202 a schedule with times of day (start and end time), 0x201 a schedule of whole days
// (its start and end times count as dates only; an absent end means one day). Tips with
// any other flag are not schedules and are left out.
//
// Filling one day: Create(db) binds the object to a database object, DataInit(dbId, day)
// empties it and takes the day, SearchCondition(dbId, day) reads the day's schedules: every
// schedule that touches the day (it starts on the day, or started earlier and ends on the
// day or later), ordered by start and then by tip identifier. Each becomes one record with
// its start and end and their kinds, its colour (by its priority, see below), its tip
// identifier and whether it is hidden (its secret word is 1). The records are a copy: the
// database may change afterwards without touching them.
//
// Used on one thread at a time.
//
// What the parts library calls: the constructor and destructor of a temporary object,
// Create, DataInit and SearchCondition (the day passed by value), GetSize (const, as a
// collection's size is) and the record operator[] (not const); the record's fields are
// read in place. GetDay and the colours are this stand-in's own, for its tests.
#pragma once

#include <vector>

#include "CPIMTime.h"
#include "WexaPartsApi.h"

class CWEXAObj;

// The kinds of a record's start and end time.
enum {
    PIMSCHEDULE_TIME_NONE = 0,   // absent
    PIMSCHEDULE_TIME_DATE = 1,   // a date; its time of day means nothing
    PIMSCHEDULE_TIME_SET = 2,    // a date and a time of day
};

// One schedule of the day.
struct CPIMScheduleRecord {
    CPIMTime m_StartTime;
    int m_nStartKind;            // PIMSCHEDULE_TIME_*
    CPIMTime m_EndTime;
    int m_nEndKind;
    unsigned long m_dwColor;     // palette-relative colour (0x02 in the top byte)
    long m_nTipID;
    int m_bHidden;               // 1: a secret schedule
};

// The colours of schedules by priority: none (0), 1 (urgent) to 4.
enum { PIMSCHEDULE_COLOR_COUNT = 5 };
extern WEXAPARTS_API const unsigned long PimScheduleColors[PIMSCHEDULE_COLOR_COUNT];

class WEXAPARTS_API CPIMDayScheduleData {
public:
    CPIMDayScheduleData();
    virtual ~CPIMDayScheduleData();
    CPIMDayScheduleData(const CPIMDayScheduleData&) = delete;
    CPIMDayScheduleData& operator=(const CPIMDayScheduleData&) = delete;

    // Binds the object to a database object (not owned); non-zero on success, 0 for NULL.
    int Create(CWEXAObj* db);
    // Empties the records and takes the database and the day (its time of day is
    // ignored). Non-zero on success; 0 before Create or for an empty day.
    int DataInit(long dbId, CPIMTime day);
    // Reads the day's schedules into the records (replacing any). Non-zero on success; 0
    // before Create, for an empty day or when the schedule container cannot be listed
    // (the records are then empty).
    int SearchCondition(long dbId, CPIMTime day);

    int GetSize() const;
    // Record index 0 to GetSize() - 1; any other index stops the process, as the class
    // library's collections do.
    CPIMScheduleRecord& operator[](int index);
    const CPIMScheduleRecord& operator[](int index) const;

    // The day of the records (00:00), empty before DataInit.
    CPIMTime GetDay() const;

private:
    CWEXAObj* m_pDB;
    long m_nDBID;
    CPIMTime m_Day;
    std::vector<CPIMScheduleRecord> m_Records;
};
