// A host application object of the class library whose profile is a temporary INI file,
// unique to the process: empty when the host is made, removed when it goes.
#pragma once

#include <windows.h>

#include <cstdio>

#include "CWinApp.h"

class CTempProfileHost : public CWinApp {
public:
    // filePrefix names the file: "<temp folder><filePrefix>_<process id>.ini".
    CTempProfileHost(const char* appName, const char* filePrefix) : CWinApp(appName)
    {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        std::snprintf(m_path, sizeof m_path, "%s%s_%lu.ini", temp, filePrefix,
                      GetCurrentProcessId());
        DeleteFileA(m_path);
        m_pszProfileName = m_path;
    }
    ~CTempProfileHost() override { DeleteFileA(m_path); }

    const char* ProfilePath() const { return m_path; }

private:
    char m_path[MAX_PATH];
};
