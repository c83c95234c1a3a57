/*
 * Runs the relay against a started engine process and a listening peer, and checks that opening,
 * backup, restore and loss of the line show on both sides. The fixture starts the engine first,
 * then the listener, then builds the relay under a host window, and takes them down so that the
 * engine is left without applications. A hook records message boxes instead of showing them, so no
 * test waits for a user. News from the engine arrives as messages, which is why the tests pump
 * while they wait.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CWEXAObj.h"
#include "ClassLib.h"
#include "InterPass.h"
#include "TovClient.h"
#include "WarpRelay.h"
#include "XelAccess.h"
#include "dufrel.h"
#include "marquet.h"
#include "yorlo.h"

using namespace tovclient;

namespace {

const DWORD kWait = 15000;
// The listener registers this address and the line settings name the same one, so the relay's path
// leads to the listener.
const char kAddress[] = "jobrask-endtoend";

// The relay reaches its settings through AfxGetApp(), so the test program needs an application
// object. The process id in the file name keeps runs at the same time apart.
class CEndToEndApp : public CWinApp {
public:
    CEndToEndApp() : CWinApp("JobraskEndToEnd")
    {
        char dir[MAX_PATH];
        GetTempPathA(MAX_PATH, dir);
        m_ini = std::string(dir) + "jobrask_endtoend_" + std::to_string(GetCurrentProcessId()) + ".ini";
        // With no registry key, profile calls go to the ini file. Its name points into m_ini,
        // which must not change afterwards.
        m_pszRegistryKey = nullptr;
        m_pszProfileName = m_ini.c_str();
    }
    ~CEndToEndApp() override { DeleteFileA(m_ini.c_str()); }

private:
    std::string m_ini;
};
CEndToEndApp theApp;

std::vector<UINT> g_boxes;

// The hook receives only the text, so the id is found by loading the library's strings 201 to 267
// and comparing. Two strings with equal text would both be recorded.
int RecordBox(HWND, LPCSTR text, LPCSTR, UINT)
{
    for (UINT id = 201; id <= 267; ++id) {
        char buf[512] = {0};
        LoadStringA(GetModuleHandleA("Jobrask.dll"), id, buf, sizeof buf);
        if (buf[0] && std::string(buf) == text)
            g_boxes.push_back(id);
    }
    return IDOK;
}

// The host's window: counts the suite's messages 53 and 54 (the line opened, closed) and
// the posted messages it handles.
class CHost : public CWnd {
public:
    int opened = 0, closed = 0, posted = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        unsigned int ids[DUFREL_MESSAGE_COUNT];
        // The ids are fetched once, with the first message. The local array is filled only in that
        // call, so the two values taken from it have to be static too.
        static const int filled = GetAllMessageID(ids);
        static unsigned int opener = ids[53], closer = ids[54];
        (void)filled;
        if (message == opener) {
            ++opened;
            return 0;
        }
        if (message == closer) {
            ++closed;
            return 0;
        }
        if (message == WM_APP) {
            ++posted;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The application at the far end of the line: a peer listening at the loopback address.
class Listener {
public:
    bool Start() { return app.Connect(kWait) == 1 && Listen(); }
    // Registers a peer, keeps the address that the answer brings and then listens on it. A call
    // after a shutdown replaces the old peer.
    bool Listen()
    {
        ClientPacket dcp = MakeRequest(CODE_DCP, ClientAddress(), ClientAddress(),
                                       {"listener", "t", "LOOP", "loop", kAddress, ""});
        ClientPacket answer;
        if (!Ask(dcp, answer) || answer.code != CODE_RPL_OPEN || answer.addr[0].kind != KIND_P)
            return false;
        peer = answer.addr[0];
        return Ask(MakeRequest(CODE_LISTEN, peer), answer) && answer.code == CODE_RPL_OPEN;
    }
    bool Ask(const ClientPacket& request, ClientPacket& answer)
    {
        // The acknowledgement only says that the request was taken; the answer proper is a packet
        // of its own, waited for afterwards. The tag rises with every request.
        return app.Request(request, tag++, kWait) == TovClient::ANSWER_ACK && app.Receive(answer, kWait);
    }
    // NOTIFY of a path of the listening peer: opened (false) or closed (true).
    int Notifies(bool closed) const
    {
        // The low word is the peer's value and bit 16 marks a closed path: for a peer value of 5,
        // openings count under 5 and closings under 0x10005.
        return app.CountReceived(ClientMessages::Get().notify,
                                 static_cast<LPARAM>((peer.value & 0xFFFF) | (closed ? 0x10000 : 0)));
    }
    void Stop()
    {
        ClientPacket answer;
        Ask(MakeRequest(CODE_UNLISTEN, peer), answer);
        Ask(MakeRequest(CODE_DCR, peer), answer);
        app.Terminate(kWait);
    }
    TovClient app;
    ClientAddress peer;
    LPARAM tag = 1;
};

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With a foreign engine running, the wait below could find that one instead of the engine
        // started here.
        ASSERT_EQ(nullptr, TovClient::FindEngine()) << "an engine is already running";
        engine.reset(new ClientProcess(ProgramFolder() + "tov3.exe", "tov3.exe"));
        ASSERT_TRUE(engine->Started());
        ASSERT_NE(nullptr, TovClient::WaitForEngine(kWait));
        ASSERT_TRUE(listener.Start());
        AfxSetMessageBoxHook(&RecordBox);
        g_boxes.clear();
        MarquetScript(FALSE);
        YorloReset();
        YorloSetLineSettings("loop", "", "LOOP", "t", "Jobrask", kAddress);
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
        // The host's window has to exist by now, because the relay's window becomes its child.
        ASSERT_TRUE(access.MakeWarpRelay(&host));
        relay = access.GetWarpRelay();
        dbId = db.CreateDB("device");
        relay->SetWEXAObj(&db);
        relay->SetReceiveDB(dbId);
        relay->SetSOLVSecretPassWord("product");
        relay->SetPDAPassWord("user", "device");
        // Without this setting, InterProxyOpen and InterProxyClose would report success and touch
        // no line.
        theApp.WriteProfileInt("CommProp", "LineInfo", 1);
    }
    void TearDown() override
    {
        // The relay goes before its parent window, and the listener leaves after the relay has
        // closed its side.
        access.DeleteWarpRelay();
        host.DestroyWindow();
        listener.Stop();
        // The engine closes itself once its last application has gone.
        DWORD code = 0;
        EXPECT_TRUE(engine->Ended(code, kWait)) << "the engine did not close itself";
        AfxSetMessageBoxHook(nullptr);
    }
    // The id goes in as 0 and comes back as that of the new record. Passing an existing id instead
    // overwrites that record.
    long AddTip(const char* name)
    {
        db.FukuroLockOpen(dbId, 0x3000);
        db.ClearTip();
        db.SetName(name);
        long id = 0;
        db.PutTip(dbId, 0x3000, &id);
        db.FukuroClose(dbId, 0x3000);
        return id;
    }
    std::string TipName(long id)
    {
        CString name;
        if (db.GetTip(dbId, 0x3000, id) != WEXA_OK || !db.GetName(&name))
            return "(none)";
        return name.GetString();
    }

    // Declared first and therefore destroyed last, after the objects that talk to the engine.
    std::unique_ptr<ClientProcess> engine;
    Listener listener;
    CHost host;
    CXelAccess access;
    CWarpRelay* relay = nullptr;
    CWEXAObj db;
    long dbId = 0;
};

TEST_F(EndToEnd, LineOnBackupRestoreLineOffThroughTheEngine)
{
    const long id = AddTip("backed up");
    // The line comes up: the engine opens a path to the listening peer.
    ASSERT_TRUE(relay->InterProxyOpen());
    // Whole words are compared, so a failure bit left beside the open ones would show too.
    EXPECT_EQ(static_cast<DWORD>(RELAY_CHANNEL_OPEN | RELAY_CONNECTED), relay->m_dwState1);
    EXPECT_EQ(static_cast<DWORD>(RELAY_LINE_OPEN | RELAY_REGISTERED), relay->m_dwState2);
    EXPECT_EQ(MARQUET_LINE_OPEN, MarquetLineState());
    ASSERT_TRUE(TovClient::PumpUntil([&] { return listener.Notifies(false) > 0 && host.opened > 0; }, kWait));
    // Backup and restore over the line, the channel's connection let go first; the host's
    // window keeps handling its messages meanwhile.
    ASSERT_TRUE(relay->InterDestroy(0));
    YorloScriptDelay(6, 300);
    // Posted before the backup starts, so only the message loop inside DataBackup can deliver it
    // before the count is checked.
    host.PostMessage(WM_APP);
    ASSERT_TRUE(relay->DataBackup(0));
    EXPECT_EQ(1, host.posted);
    char backup[MAX_PATH];
    ASSERT_GT(YorloGetBackupFile(backup, sizeof backup), 0);
    // The record is overwritten after the backup, so the old name can only come back through the
    // restore.
    db.GetTip(dbId, 0x3000, id);
    db.SetName("changed");
    db.FukuroLockOpen(dbId, 0x3000);
    long same = id;
    db.PutTip(dbId, 0x3000, &same);
    db.FukuroClose(dbId, 0x3000);
    ASSERT_TRUE(relay->DataRestore(0, backup, nullptr));
    EXPECT_EQ("backed up", TipName(id));
    DeleteFileA(backup);
    // The line goes down: the engine closes the path.
    ASSERT_TRUE(relay->InterProxyClose());
    EXPECT_EQ(0u, relay->m_dwState2);
    EXPECT_EQ(MARQUET_PROXY_NONE, MarquetProxyState());
    ASSERT_TRUE(TovClient::PumpUntil([&] { return listener.Notifies(true) > 0 && host.closed > 0; }, kWait));
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(EndToEnd, TheFarSideGoingAwayTakesTheLineDown)
{
    ASSERT_TRUE(relay->InterProxyOpen());
    ASSERT_TRUE(TovClient::PumpUntil([&] { return listener.Notifies(false) > 0; }, kWait));
    // The listening peer is shut with its paths: the caller's path closes unasked.
    ClientPacket answer;
    ASSERT_TRUE(listener.Ask(MakeRequest(CODE_SHUTDOWN, listener.peer), answer));
    // No relay method is called here: the messages pumped meanwhile make the relay clear its own
    // state.
    ASSERT_TRUE(TovClient::PumpUntil([&] { return relay->m_dwState2 == 0; }, kWait));
    EXPECT_EQ(std::vector<UINT>{259}, g_boxes) << "the line was lost";
    EXPECT_EQ(0u, relay->m_dwState1);
    EXPECT_EQ(0, YorloOpenChannels());
    // The listener registers its peer again for the fixture's end.
    ASSERT_TRUE(listener.Listen());
}

}  // namespace
