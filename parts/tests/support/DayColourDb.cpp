/*
 * Writes test entries through one shared obj into the database its constructor creates. Holidays
 * and anniversaries are built as a tip in obj, cleared first so nothing remains from the previous
 * entry, then stored by Put, which opens the container, writes and closes it. Weekly writes a
 * plain setting instead.
 */
#include "DayColourDb.h"

#include <cstdio>

// db is made through obj, so obj must stay declared first.
DayColourDb::DayColourDb() : db(obj.CreateDB("colours")) {}

DayColourDb::~DayColourDb() = default;

void DayColourDb::Put(long kind)
{
    obj.FukuroLockOpen(db, kind);
    long id = 0;
    obj.PutTip(db, kind, &id);
    obj.FukuroClose(db, kind);
}

void DayColourDb::Holiday(int year, int month, int day, unsigned short flag)
{
    obj.ClearTip();
    obj.SetTipFlag(flag);
    obj.SetDate(CPIMTime(year, month, day, 0, 0, 0));
    obj.SetHoliday(1);
    Put(0x3007);
}

void DayColourDb::Anniversary(int year, int month, int day, int holiday, const char* name,
                              unsigned short flag)
{
    obj.ClearTip();
    obj.SetTipFlag(flag);
    obj.SetDate(CPIMTime(year, month, day, 0, 0, 0));
    obj.SetHoliday(holiday);
    obj.SetMemo(name);
    Put(0x3008);
}

void DayColourDb::RuleAnniversary(const char* rule, int holiday, const char* name,
                                  unsigned short flag)
{
    obj.ClearTip();
    obj.SetTipFlag(flag);
    obj.SetDayofWeek(rule);
    obj.SetHoliday(holiday);
    obj.SetMemo(name);
    Put(0x3008);
}

void DayColourDb::Weekly(int weekday, long value)
{
    char key[32];
    std::snprintf(key, sizeof key, "HolidayOfWeek%d", weekday);
    obj.EstFileWriteLong(db, "Main", key, value);
}
