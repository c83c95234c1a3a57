// The settings of the day colouring and the calendars, read through the application object: the
// library's own once InitPartsDLL made it, else a temporary one over the host's
// application, so that the colour service works either way.
#include "PartsDll.h"
#include "PartsPortable.h"
#include "VEMOPartsApp.h"

namespace {

template <class Read>
DWORD ThroughApp(Read read)
{
    if (CVEMOPartsApp* app = GetPartsApp())
        return read(*app);
    CVEMOPartsApp temporary;
    return read(temporary);
}

}  // namespace

DWORD DayColourMonthSetting(int month)
{
    return ThroughApp([month](CVEMOPartsApp& app) { return app.GetMonthColor(month); });
}

DWORD DayColourWeekdaySetting(int weekday)
{
    return ThroughApp([weekday](CVEMOPartsApp& app) { return app.GetColorDayOfWeek((UINT)weekday); });
}

DWORD DayColourHolidaySetting()
{
    return ThroughApp([](CVEMOPartsApp& app) { return app.GetHolidayColor(); });
}

UINT StartDayOfWeekSetting()
{
    return ThroughApp([](CVEMOPartsApp& app) { return static_cast<DWORD>(app.GetStartDayOfWeek()); });
}
