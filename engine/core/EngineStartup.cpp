#include "EngineStartup.h"

#include <cstdio>
#include <cstring>

#include "EngineGlobals.h"
#include "PEPlatform.h"
#include "PESettings.h"

PEStartupCommands::~PEStartupCommands() = default;

namespace {

CString NumberedKey(const char* stem, int n, const char* suffix = "")
{
    char key[48];
    std::snprintf(key, sizeof key, "%s%d%s", stem, n, suffix);
    return CString(key);
}

} // namespace

void LogBanner()
{
}

void LoadMachineID()
{
}

void LoadMedia()
{
}

void RegisterPeers()
{
    RegisterPeers(EngineStartupCommands());
}

void RegisterPeers(PEStartupCommands& commands)
{
    PEPlatform& platform = ThePlatform();
    for (int n = 1; n <= 30; ++n) {
        const CString line = platform.GetSetting("Peer", NumberedKey("Peer", n), "");
        if (line.IsEmpty())
            continue;
        long errorNumber = 0;
        if (commands.RegisterPeer(line, errorNumber))
            continue;
        const CString listen =
            platform.GetSetting("Peer", NumberedKey("Peer", n, "Listen"), "False");
        if (!IsListenFlagOn(listen))
            continue;
        commands.ListenPeer(line, errorNumber);
    }
}

bool IsSuperNakCommandLine(const char* commandLine)
{
    return commandLine && std::strcmp(commandLine, "SUPERNAK") == 0;
}

void ApplyCommandLine(const char* commandLine)
{
    if (IsSuperNakCommandLine(commandLine))
        SuperNakMode = 1;
}
