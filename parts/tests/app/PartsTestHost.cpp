// The test host's application object and profile helpers.
#include "PartsTestHost.h"

#include <windows.h>

#include <cstdio>

#include "CWinApp.h"
#include "PartsDll.h"

namespace {

char profilePath[MAX_PATH];

class CPartsTestHost : public CWinApp {
public:
    CPartsTestHost() : CWinApp("PartsTestHost")
    {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        std::snprintf(profilePath, sizeof profilePath, "%sparts_host_%lu.ini", temp,
                      GetCurrentProcessId());
        DeleteFileA(profilePath);
        m_pszProfileName = profilePath;
    }
    ~CPartsTestHost() override { DeleteFileA(profilePath); }
};

CPartsTestHost theHost;

}  // namespace

const char* HostProfilePath()
{
    return profilePath;
}

void ClearHostProfile()
{
    WritePrivateProfileStringA("Main", nullptr, nullptr, profilePath);
    WritePrivateProfileStringA("CommProp", nullptr, nullptr, profilePath);
}

std::string ReadHostProfile(const char* section, const char* key)
{
    char value[256];
    GetPrivateProfileStringA(section, key, "<none>", value, sizeof value, profilePath);
    return value;
}

void WriteHostProfile(const char* section, const char* key, const char* value)
{
    WritePrivateProfileStringA(section, key, value, profilePath);
}

int FirstInitPartsDLL()
{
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
