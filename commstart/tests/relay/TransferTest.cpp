// Backup and restore on the worker thread while the caller's messages go on.
#include "RelayTestHost.h"

#include <functional>
#include <string>

namespace {

struct Transfer : RelayTest {
    void SetUp() override
    {
        RelayTest::SetUp();
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        folder = std::string(temp) + "jobrask_transfer_" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder.c_str(), nullptr);
        YorloSetBackupFolder(folder.c_str());
        PrepareLine();
        // A channel has been opened once (so the library knows the database), then the
        // line stays without a connection, as after InterDestroy.
        ASSERT_TRUE(relay->LineOn());
        ASSERT_TRUE(relay->InterDestroy(0));
        BoxRecorder::Get().Clear();
    }
    void TearDown() override
    {
        char path[MAX_PATH];
        YorloGetBackupFile(path, sizeof path);
        DeleteFileA(path);
        RemoveDirectoryA(folder.c_str());
        relay = access.GetWarpRelay();
        if (relay)
            relay->LineOff();
        RelayTest::TearDown();
    }
    std::string folder;
};

TEST_F(Transfer, OutcomesInTheStateWordAndTheBoxes)
{
    const struct {
        const char* what;
        bool restore;
        int yorlo;          // the library's scripted answer, 0 for the real work
        DWORD before;       // connection group before
        BOOL result;
        DWORD after;        // state word 1 afterwards, the channel's bits aside
        std::vector<UINT> boxes;
    } cases[] = {
        {"backup", false, 0, 0, TRUE, 0, {}},
        {"backup cancelled by the user", false, YORLO_CANCELLED, 0, TRUE, 0, {266}},
        {"backup fails", false, 5, 0, FALSE, RELAY_TRANSFER_RUNNING | RELAY_TRANSFER_FAILED, {267}},
        {"backup while connected", false, 0, RELAY_CONNECTED, FALSE, RELAY_CONNECTED | RELAY_TRANSFER_RUNNING, {264}},
        {"backup after a failed connect", false, 0, RELAY_CONNECT_FAILED, FALSE, RELAY_CONNECT_FAILED, {229}},
        {"restore cancelled by the user", true, YORLO_CANCELLED, 0, TRUE, 0, {266}},
        {"restore fails", true, 5, 0, FALSE, RELAY_TRANSFER_RUNNING | RELAY_TRANSFER_FAILED, {267}},
        {"restore while connected", true, 0, RELAY_CONNECTED, FALSE, RELAY_CONNECTED | RELAY_TRANSFER_RUNNING, {265}},
    };
    for (const auto& c : cases) {
        BoxRecorder::Get().Clear();
        YorloScriptResult(c.restore ? 7 : 6, c.yorlo);
        relay->m_dwState1 = c.before;
        CTime when;
        const BOOL result = c.restore ? relay->DataRestore(0, "C:\\nowhere.bak", &when) : relay->DataBackup(0);
        EXPECT_EQ(c.result, result) << c.what;
        EXPECT_EQ(c.after, relay->m_dwState1) << c.what;
        EXPECT_EQ(c.boxes, Boxes()) << c.what;
        YorloScriptResult(c.restore ? 7 : 6, 0);
    }
    relay->m_dwState1 = 0;
    // A double-byte path of 255 bytes goes to the library whole.
    std::string path = "C:\\";
    while (path.size() + 2 <= 255)
        path += "端";
    path.resize(255, 'x');
    YorloScriptResult(7, YORLO_CANCELLED);
    BoxRecorder::Get().Clear();
    EXPECT_TRUE(relay->DataRestore(0, path.c_str(), nullptr));
    EXPECT_EQ(path, relay->GetCInterPass()->m_szRestorePath);
    EXPECT_EQ(0, relay->GetCInterPass()->m_RestoreTime.GetTime());
    EXPECT_EQ(std::vector<UINT>{266}, Boxes());
}

TEST_F(Transfer, ARestoreBringsTheBackupBack)
{
    db.FukuroLockOpen(dbId, 0x3000);
    db.ClearTip();
    db.SetName("before");
    long id = 0;
    db.PutTip(dbId, 0x3000, &id);
    db.FukuroClose(dbId, 0x3000);
    ASSERT_TRUE(relay->DataBackup(0));
    char path[MAX_PATH];
    ASSERT_GT(YorloGetBackupFile(path, sizeof path), 0);
    db.GetTip(dbId, 0x3000, id);
    db.SetName("after");
    db.FukuroLockOpen(dbId, 0x3000);
    db.PutTip(dbId, 0x3000, &id);
    db.FukuroClose(dbId, 0x3000);
    // No time given: any backup of the path.
    ASSERT_TRUE(relay->DataRestore(0, path, nullptr));
    EXPECT_STREQ(path, relay->GetCInterPass()->m_szRestorePath);
    db.GetTip(dbId, 0x3000, id);
    CString name;
    db.GetName(&name);
    EXPECT_STREQ("before", name.GetString());
    EXPECT_TRUE(Boxes().empty());
    // A path that does not fit is refused whole, never cut to another path.
    const std::string longPath = "C:\\" + std::string(300, 'x');
    EXPECT_FALSE(relay->DataRestore(0, longPath.c_str(), nullptr));
    EXPECT_EQ(std::vector<UINT>{267}, Boxes());
    EXPECT_STREQ(path, relay->GetCInterPass()->m_szRestorePath);
    EXPECT_EQ(0, YorloCallCount(7) - 1);
}

// Runs fn on the host window's next posted message, while the transfer waits.
std::function<void(CHostWnd*)> g_during;

void During(CHostWnd* w)
{
    if (g_during) {
        auto f = g_during;
        g_during = nullptr;
        f(w);
    }
}

TEST_F(Transfer, TheCallersWindowsGoOnAndEveryOtherLineStepIsRefused)
{
    YorloScriptDelay(6, 400);
    host.onPosted = &During;
    BOOL nested[5] = {TRUE, TRUE, TRUE, TRUE, TRUE};
    g_during = [&](CHostWnd*) {
        nested[0] = relay->DataBackup(0);
        nested[1] = relay->DataRestore(0, "x", nullptr);
        nested[2] = relay->LineOff();
        nested[3] = relay->InterDestroy(0);
        nested[4] = relay->LineOn();
    };
    // Posted before the wait begins, handled during it.
    host.PostMessage(WM_APP + 1);
    const DWORD start = GetTickCount();
    EXPECT_TRUE(relay->DataBackup(0));
    EXPECT_GE(GetTickCount() - start, 350u);
    EXPECT_EQ(std::vector<UINT>{WM_APP + 1}, host.posted);
    for (BOOL b : nested)
        EXPECT_FALSE(b);
    EXPECT_EQ(1, YorloCallCount(6)) << "no second transfer";
    EXPECT_EQ(0, MarquetCallCount(9)) << "the line stayed";
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Transfer, AQuitDuringTheWaitStillEndsTheHostsLoop)
{
    YorloScriptDelay(6, 300);
    host.onPosted = &During;
    g_during = [](CHostWnd*) { PostQuitMessage(42); };
    host.PostMessage(WM_APP + 2);
    EXPECT_TRUE(relay->DataBackup(0));
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit was kept";
    EXPECT_EQ(42u, m.wParam);
}

TEST_F(Transfer, TheEndComesAlsoThroughAnotherLoop)
{
    // A box the host shows while the transfer waits runs its own loop, which hands the end
    // message to the relay's window: the wait still ends.
    YorloScriptDelay(6, 200);
    host.onPosted = &During;
    g_during = [](CHostWnd*) { PumpUntil([] { return false; }, 600); };
    host.PostMessage(WM_APP + 3);
    const DWORD start = GetTickCount();
    EXPECT_TRUE(relay->DataBackup(0));
    EXPECT_LT(GetTickCount() - start, 5000u);
}

TEST_F(Transfer, ACloseAskedForDuringTheWaitComesAfterIt)
{
    SetCommProp("LineInfo", 1);
    YorloScriptDelay(6, 600);
    host.onPosted = &During;
    g_during = [](CHostWnd*) { MarquetPostNotify(MARQUET_NOTIFY_LEAVE); };
    host.PostMessage(WM_APP + 4);
    BoxRecorder::Get().onShow = [](UINT) {
        // No box while the channel is in use.
        EXPECT_EQ(0, MarquetCallCount(9));
    };
    EXPECT_TRUE(relay->DataBackup(0));
    EXPECT_EQ(std::vector<UINT>{262}, Boxes());
    EXPECT_EQ(1, MarquetCallCount(9)) << "the line closed once the backup was over";
    EXPECT_EQ(0u, relay->m_dwState2);
}

TEST_F(Transfer, DeletingTheRelayDuringTheWaitTakesEffectAfterIt)
{
    YorloScriptDelay(6, 300);
    host.onPosted = &During;
    CXelAccess* maker = &access;
    g_during = [maker](CHostWnd*) { maker->DeleteWarpRelay(); };
    host.PostMessage(WM_APP + 5);
    EXPECT_TRUE(relay->DataBackup(0));
    EXPECT_EQ(nullptr, access.GetWarpRelay());
    HANDLE h = OpenFileMappingA(FILE_MAP_READ, FALSE, "WARPRELAY_MAP");
    EXPECT_EQ(nullptr, h);
    if (h)
        CloseHandle(h);
    EXPECT_EQ(0, YorloOpenChannels());
    // The fixture's deletion finds nothing left; a new relay can be made.
    ASSERT_TRUE(access.MakeWarpRelay(&host));
}

}  // namespace
