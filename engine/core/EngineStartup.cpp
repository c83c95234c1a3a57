/*
 * Reads the engine's settings at start-up and turns them into its machine identifier, media and
 * peers, then applies the command line. Settings come from the platform object under numbered
 * keys, and a failure on one entry is traced while the loop goes on. Peers go through a
 * PEStartupCommands object, so the same loop can run with other commands than the engine's own.
 * Results are kept in the engine's globals or by the objects created.
 */
#include "EngineStartup.h"

#include <cstdio>
#include <cstring>

#include "EngineGlobals.h"
#include "PEMedium.h"
#include "PEPlatform.h"
#include "PESettings.h"
#include "PETrace.h"

PEStartupCommands::~PEStartupCommands() = default;

namespace {

// NumberedKey("Peer", 7, "Listen") gives "Peer7Listen". Anything past 47 characters is cut off.
CString NumberedKey(const char* stem, int n, const char* suffix = "")
{
    char key[48];
    std::snprintf(key, sizeof key, "%s%d%s", stem, n, suffix);
    return CString(key);
}

} // namespace

void LogBanner()
{
    PETraceLine(PETraceChannel2, "%s", "Tovanel Version 3.1.0.1 [May 29 1998(16:17:57)]");
}

void LoadMachineID()
{
    const CString value =
        ThePlatform().GetSetting("TOVEngine", "MyMachineID", DEFAULT_MACHINE_ID);
    MachineID = MachineIDFromSetting(value);
    TraceGlobal("MyMachineID : <%s>", MachineID.ToString().GetString());
}

void LoadMedia()
{
    PEPlatform& platform = ThePlatform();
    for (int n = 1; n <= 30; ++n) {
        const CString name = platform.GetSetting("Medium", NumberedKey("Medium", n), "");
        // An empty key is a gap, not the end: Medium1 and Medium3 are both opened when Medium2 is
        // missing.
        if (name.IsEmpty())
            continue;
        const PEMedium medium = CreateMedium(MakeIDm(MakeInvalidID(), 1), name);
        if (!medium.IsValid())
            TraceGlobal("%s デバイスのオープン又は登録に失敗", name.GetString());
    }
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
        TraceGlobal("通信路登録...<%s>", line.GetString());
        long errorNumber = 0;
        // True means failure here. A peer that wasn't registered is skipped before its listen flag
        // is even read.
        if (commands.RegisterPeer(line, errorNumber)) {
            TraceGlobal("通信路の登録に失敗：ecode=<%ld>", errorNumber & 0xFFFF);
            continue;
        }
        const CString listen =
            platform.GetSetting("Peer", NumberedKey("Peer", n, "Listen"), "False");
        if (!IsListenFlagOn(listen))
            continue;
        errorNumber = 0;
        if (commands.ListenPeer(line, errorNumber))
            TraceGlobal("通信路の待ち受けに失敗：%ld", errorNumber & 0xFFFF);
    }
}

bool IsSuperNakCommandLine(const char* commandLine)
{
    // The null test must come first, since strcmp can't take a null pointer.
    return commandLine && std::strcmp(commandLine, "SUPERNAK") == 0;
}

void ApplyCommandLine(const char* commandLine)
{
    // Any other command line leaves the mode as it is; nothing here sets it back to 0.
    if (IsSuperNakCommandLine(commandLine)) {
        TraceGlobal("SuperNak MODE");
        SuperNakMode = 1;
    }
}
