// The host's colour settings under Wine: the test host's INI profile, read by the library
// through its application object.
#include <string>

#include "DayColourDb.h"
#include "PartsTestHost.h"

void SetColourSetting(const char* key, unsigned long value)
{
    WriteHostProfile("Main", key, std::to_string(value).c_str());
}

void ClearColourSettings()
{
    ClearHostProfile();
}
