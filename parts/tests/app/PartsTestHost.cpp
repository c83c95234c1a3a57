// The test host's application object and profile helpers.
#include "PartsTestHost.h"

#include <windows.h>

#include <cstdio>

#include "PartsDll.h"
#include "TempProfileHost.h"

namespace {

// Makes the global application object whose temporary INI file serves as the profile, and lets the
// helpers read and write that file through the Win32 profile calls, all by the path
// HostProfilePath gives.
CTempProfileHost theHost("PartsTestHost", "parts_host");

}  // namespace

const char* HostProfilePath()
{
    return theHost.ProfilePath();
}

void ClearHostProfile()
{
    // A null key with a null value deletes the whole section, keys included.
    WritePrivateProfileStringA("Main", nullptr, nullptr, HostProfilePath());
    WritePrivateProfileStringA("CommProp", nullptr, nullptr, HostProfilePath());
}

std::string ReadHostProfile(const char* section, const char* key)
{
    char value[256];
    GetPrivateProfileStringA(section, key, "<none>", value, sizeof value, HostProfilePath());
    return value;
}

void WriteHostProfile(const char* section, const char* key, const char* value)
{
    WritePrivateProfileStringA(section, key, value, HostProfilePath());
}

int FirstInitPartsDLL()
{
    // The static is set on the first call and kept, so later calls return that first answer
    // without initialising again.
    static const int first = InitPartsDLL();
    return first;
}

std::string HostTempFile(const char* name)
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    char path[MAX_PATH];
    std::snprintf(path, sizeof path, "%sparts_%lu_%s", temp, GetCurrentProcessId(), name);
    return path;
}
