// Schedules written into a database of the data-access stand-in, as a host writes them, for
// the tests of the schedule data and of what uses it.
#pragma once

#include "CPIMTime.h"
#include "CWEXAObj.h"

// A schedule tip of container 0x3003: flag 0x202 (times of day) or 0x201 (whole days), an
// empty end for none; its tip id.
inline long PutSchedule(CWEXAObj& obj, long db, unsigned short flag, const CPIMTime& start, const CPIMTime& end,
                        int priority = 0, int secret = 0)
{
    obj.ClearTip();
    obj.SetTipFlag(flag);
    obj.SetStartTime(start);
    obj.SetEndTime(end);
    obj.SetPriority(priority);
    obj.SetSecret(secret);
    long id = 0;
    obj.FukuroLockOpen(db, 0x3003);
    obj.PutTip(db, 0x3003, &id);
    obj.FukuroClose(db, 0x3003);
    return id;
}
