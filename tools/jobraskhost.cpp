// jobraskhost: a host application of the communication start-up library for the main job.
// It makes the relay over a window of its own, brings the line up through the running
// engine (the loopback medium, to a peer listening at ADDRESS), backs up a database and
// restores it while its window keeps handling its timer, takes the line down and deletes
// the relay. Every step is printed; exit code 0 when each went as it should.
//   jobraskhost ADDRESS
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "CWEXAObj.h"
#include "ClassLib.h"
#include "WarpRelay.h"
#include "XelAccess.h"
#include "marquet.h"
#include "yorlo.h"

namespace {

class CJobraskHostApp : public CWinApp {
public:
    CJobraskHostApp() : CWinApp("JobraskHost")
    {
        char dir[MAX_PATH];
        GetTempPathA(MAX_PATH, dir);
        m_ini = std::string(dir) + "jobraskhost.ini";
        m_pszRegistryKey = nullptr;
        m_pszProfileName = m_ini.c_str();
    }
    std::string m_ini;
};
CJobraskHostApp theApp;

void Print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::printf("[jobrask] ");
    std::vprintf(format, args);
    std::printf("\n");
    std::fflush(stdout);
    va_end(args);
}

int g_boxes = 0;

int ShowBox(HWND, LPCSTR text, LPCSTR caption, UINT)
{
    // No one to answer a box here: it is printed (its text is Shift-JIS) and answered OK.
    Print("box \"%s\": %s", caption, text);
    ++g_boxes;
    return IDOK;
}

// The host's window: counts its timer while the backup and the restore wait.
class CHostWnd : public CWnd {
public:
    int ticks = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER) {
            ++ticks;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

long PutTip(CWEXAObj& db, long id, long tip, const char* name)
{
    db.FukuroLockOpen(id, 0x3000);
    if (tip)
        db.GetTip(id, 0x3000, tip);
    else
        db.ClearTip();
    db.SetName(name);
    db.PutTip(id, 0x3000, &tip);
    db.FukuroClose(id, 0x3000);
    return tip;
}

std::string TipName(CWEXAObj& db, long id, long tip)
{
    CString name;
    if (db.GetTip(id, 0x3000, tip) != WEXA_OK || !db.GetName(&name))
        return "(none)";
    return name.GetString();
}

int Fail(const char* what)
{
    Print("FAILED: %s", what);
    return 1;
}

int Run(const char* address)
{
    AfxSetMessageBoxHook(&ShowBox);
    theApp.WriteProfileInt("CommProp", "LineInfo", 1);
    YorloSetLineSettings("loop", "", "LOOP", "", "Jobrask host", address);
    CHostWnd host;
    if (!host.CreateEx(0, nullptr, "Jobrask host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr))
        return Fail("the host window");
    CXelAccess access;
    if (!access.MakeWarpRelay(&host))
        return Fail("MakeWarpRelay");
    CWarpRelay* relay = access.GetWarpRelay();
    Print("relay made in its mapping at %p, a child of the host window", static_cast<void*>(relay));
    CWEXAObj db;
    const long id = db.CreateDB("device");
    const long tip = PutTip(db, id, 0, "plan before the backup");
    relay->SetWEXAObj(&db);
    relay->SetReceiveDB(id);
    relay->SetPDAPassWord("user", "device password");

    if (!relay->InterProxyOpen())
        return Fail("the line on");
    Print("line on through the engine: state words 0x%lx 0x%lx, proxy line state 0x%x", relay->m_dwState1,
          relay->m_dwState2, MarquetLineState());
    relay->InterDestroy(0);
    Print("channel let go for the backup: state words 0x%lx 0x%lx", relay->m_dwState1, relay->m_dwState2);

    host.SetTimer(1, 50, nullptr);
    YorloScriptDelay(6, 600);
    YorloScriptDelay(7, 600);
    if (!relay->DataBackup(0))
        return Fail("the backup");
    char backup[MAX_PATH] = {0};
    YorloGetBackupFile(backup, sizeof backup);
    Print("backup written to %s; the host window handled %d timer ticks meanwhile", backup, host.ticks);
    PutTip(db, id, tip, "plan changed after the backup");
    const int before = host.ticks;
    if (!relay->DataRestore(0, backup, nullptr))
        return Fail("the restore");
    const std::string restored = TipName(db, id, tip);
    Print("restored: \"%s\"; %d timer ticks meanwhile", restored.c_str(), host.ticks - before);
    DeleteFileA(backup);
    host.KillTimer(1);
    if (restored != "plan before the backup" || before == 0 || host.ticks == before)
        return Fail("the restore brought back another item, or the host window stood still");

    if (!relay->InterProxyClose())
        return Fail("the line off");
    Print("line off: state words 0x%lx 0x%lx", relay->m_dwState1, relay->m_dwState2);
    if (relay->m_dwState2 != 0)
        return Fail("the line is still open");
    access.DeleteWarpRelay();
    Print("relay deleted");
    host.DestroyWindow();
    return g_boxes == 0 ? 0 : Fail("a box was shown");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: jobraskhost ADDRESS\n");
        return 2;
    }
    AfxWinInit(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_HIDE);
    const int code = Run(argv[1]);
    DeleteFileA(theApp.m_ini.c_str());
    return code;
}
