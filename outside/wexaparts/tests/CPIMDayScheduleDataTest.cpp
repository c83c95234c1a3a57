// The schedules of one day, from a database of the data-access stand-in.
#include "CPIMDayScheduleData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CWEXAObj.h"
#include "ScheduleTips.h"

namespace {

const long kSchedules = 0x3003;

class DayScheduleTest : public ::testing::Test {
protected:
    void SetUp() override { db = obj.CreateDB("schedules"); }

    long Put(unsigned short flag, CPIMTime start, CPIMTime end, int priority = 0, int secret = 0)
    {
        return PutSchedule(obj, db, flag, start, end, priority, secret);
    }
    std::vector<long> Ids(const CPIMDayScheduleData& data)
    {
        std::vector<long> ids;
        for (int i = 0; i < data.GetSize(); ++i)
            ids.push_back(data[i].m_nTipID);
        return ids;
    }

    CWEXAObj obj;
    long db = 0;
};

CPIMTime At(int day, int hour, int minute = 0) { return CPIMTime(2024, 5, day, hour, minute, 0); }

}  // namespace

// What belongs to 10 May: timed and whole-day schedules that touch the day, in start order;
// the kinds, colours by priority and secret flags of their records.
TEST_F(DayScheduleTest, TheSchedulesOfADay)
{
    const long late = Put(0x202, At(10, 18), At(10, 19, 30), 2);
    const long early = Put(0x202, At(10, 9), At(10, 10), 1, 1);
    const long overnight = Put(0x202, At(9, 22), At(10, 1));         // started the day before
    const long allDay = Put(0x201, At(10, 0), CPIMTime(), 9);          // no end: one day; priority out of range
    const long week = Put(0x201, At(6, 0), At(12, 0), 4);             // a day schedule over the week
    const long moment = Put(0x202, At(10, 12), CPIMTime(), 3);        // no end
    Put(0x202, At(9, 8), At(9, 9));                                    // the day before
    Put(0x202, At(11, 0), At(11, 1));                                  // the day after
    Put(0x300, At(10, 8), At(10, 9));                                  // not a schedule
    Put(0x202, CPIMTime(), At(10, 9));                                 // no start

    CPIMDayScheduleData data;
    ASSERT_NE(0, data.Create(&obj));
    ASSERT_NE(0, data.DataInit(db, At(10, 15, 45)));
    EXPECT_EQ(0, data.GetSize());
    ASSERT_NE(0, data.SearchCondition(db, At(10, 15, 45)));
    EXPECT_EQ(At(10, 0), data.GetDay());
    EXPECT_EQ((std::vector<long>{week, overnight, allDay, early, moment, late}), Ids(data));

    const CPIMScheduleRecord& e = data[3];
    EXPECT_EQ(At(10, 9), e.m_StartTime);
    EXPECT_EQ(PIMSCHEDULE_TIME_SET, e.m_nStartKind);
    EXPECT_EQ(At(10, 10), e.m_EndTime);
    EXPECT_EQ(PIMSCHEDULE_TIME_SET, e.m_nEndKind);
    EXPECT_EQ(PimScheduleColors[1], e.m_dwColor);
    EXPECT_EQ(1, e.m_bHidden);

    EXPECT_EQ(PIMSCHEDULE_TIME_DATE, data[2].m_nStartKind);
    EXPECT_EQ(PIMSCHEDULE_TIME_NONE, data[2].m_nEndKind);
    EXPECT_TRUE(data[2].m_EndTime.IsEmpty());
    EXPECT_EQ(PimScheduleColors[0], data[2].m_dwColor);
    EXPECT_EQ(PIMSCHEDULE_TIME_DATE, data[0].m_nEndKind);
    EXPECT_EQ(PimScheduleColors[4], data[0].m_dwColor);
    EXPECT_EQ(PIMSCHEDULE_TIME_NONE, data[4].m_nEndKind);
    EXPECT_EQ(0, data[5].m_bHidden);
    EXPECT_EQ(0x02u, data[5].m_dwColor >> 24);

    // The records are a copy; a new search sees the change.
    obj.FukuroLockOpen(db, kSchedules);
    CSelectTips gone;
    gone.Add(late);
    EXPECT_EQ(WEXA_OK, obj.RemoveTip(db, kSchedules, gone));
    obj.FukuroClose(db, kSchedules);
    EXPECT_EQ(6, data.GetSize());
    ASSERT_NE(0, data.SearchCondition(db, At(10, 0)));
    EXPECT_EQ((std::vector<long>{week, overnight, allDay, early, moment}), Ids(data));
}

// Without a database object, a day or a database nothing is read, and nothing is left.
TEST_F(DayScheduleTest, FailuresLeaveNoRecords)
{
    Put(0x202, At(10, 9), At(10, 10));
    CPIMDayScheduleData data;
    EXPECT_EQ(0, data.DataInit(db, At(10, 0)));
    EXPECT_EQ(0, data.SearchCondition(db, At(10, 0)));
    EXPECT_EQ(0, data.Create(nullptr));
    ASSERT_NE(0, data.Create(&obj));
    ASSERT_NE(0, data.SearchCondition(db, At(10, 0)));
    EXPECT_EQ(1, data.GetSize());
    EXPECT_EQ(0, data.SearchCondition(db + 100, At(10, 0)));
    EXPECT_EQ(0, data.GetSize());
    ASSERT_NE(0, data.SearchCondition(db, At(10, 0)));
    EXPECT_EQ(0, data.SearchCondition(db, CPIMTime()));
    EXPECT_EQ(0, data.GetSize());
    EXPECT_EQ(0, data.DataInit(db, CPIMTime()));
}
