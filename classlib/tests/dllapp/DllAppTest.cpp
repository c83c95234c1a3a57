// A DLL with an application object of its own, driven by a host: its windows are handled in
// its state whichever loop dispatches them; its application starts on first use and ends
// when the DLL goes, without a message reaching its windows inside the loader lock; a
// destroyed DLL main window never ends the host's loop.
#include <windows.h>

#include <gtest/gtest.h>

#pragma GCC diagnostic ignored "-Wcast-function-type"

#include <cstring>

#include "DllAppModule.h"

namespace {

class CHostApp : public CWinApp {
public:
    CHostApp() : CWinApp("DllAppHost") {}
};

CHostApp theApp;

class CHostFrame : public CFrameWnd {
public:
    int idleUpdates = 0;
    void OnIdleUpdateCmdUI() override { ++idleUpdates; }
};

// Takes a WM_QUIT out of the queue; TRUE when there was one.
BOOL TakeQuit()
{
    MSG m;
    return PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

void Pump()
{
    MSG m;
    for (int round = 0; round < 5; ++round) {
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT)
                continue;
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        Sleep(1);
    }
}

class DllAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(&record, 0, sizeof record);
        dll = LoadLibraryA("classlib_test_dllapp.dll");
        ASSERT_NE(nullptr, dll);
        setRecord = reinterpret_cast<DllAppSetRecordFn>(GetProcAddress(dll, "DllAppSetRecord"));
        openFrame = reinterpret_cast<DllAppOpenFrameFn>(GetProcAddress(dll, "DllAppOpenFrame"));
        getApp = reinterpret_cast<DllAppGetAppFn>(GetProcAddress(dll, "DllAppGetApp"));
        idle = reinterpret_cast<DllAppIdleFn>(GetProcAddress(dll, "DllAppIdle"));
        destroy = reinterpret_cast<DllAppDestroyFn>(GetProcAddress(dll, "DllAppDestroy"));
        ASSERT_TRUE(setRecord && openFrame && getApp && idle && destroy);
        setRecord(&record);
    }
    void TearDown() override
    {
        if (dll)
            FreeLibrary(dll);
        Pump();
        TakeQuit();
    }

    DllAppRecord record;
    HMODULE dll = nullptr;
    DllAppSetRecordFn setRecord = nullptr;
    DllAppOpenFrameFn openFrame = nullptr;
    DllAppGetAppFn getApp = nullptr;
    DllAppIdleFn idle = nullptr;
    DllAppDestroyFn destroy = nullptr;
};

TEST_F(DllAppTest, InitInstanceRunsOnceOnFirstUseInTheDllsState)
{
    EXPECT_EQ(0, record.initCount);   // loading alone starts nothing
    CWinApp* app = getApp();
    ASSERT_NE(nullptr, app);
    EXPECT_NE(static_cast<CWinApp*>(&theApp), app);
    EXPECT_EQ(1, record.initCount);
    EXPECT_EQ(app, record.initApp);
    EXPECT_EQ(reinterpret_cast<HINSTANCE>(dll), record.initResource);
    getApp();
    idle(0);
    EXPECT_EQ(1, record.initCount);
    EXPECT_EQ(&theApp, AfxGetApp());   // the host's state again after each call
}

TEST_F(DllAppTest, HostLoopDispatchesDllWindowInTheDllsState)
{
    CWinApp* app = getApp();
    HWND frame = openFrame(FALSE);
    ASSERT_TRUE(IsWindow(frame));
    // Posted and dispatched by the host's own loop, then sent from the host's state.
    ASSERT_TRUE(PostMessageA(frame, WM_DLLAPP_PROBE, 0, 0));
    Pump();
    EXPECT_EQ(app, record.probeApp);
    EXPECT_STREQ("DLL の文字列", record.probeOnly);
    EXPECT_STREQ("DLL 側", record.probeBoth);
    std::memset(record.probeBoth, 0, sizeof record.probeBoth);
    record.probeApp = nullptr;
    EXPECT_EQ(1, SendMessageA(frame, WM_DLLAPP_PROBE, 0, 0));
    EXPECT_EQ(app, record.probeApp);
    EXPECT_STREQ("DLL 側", record.probeBoth);
    CString hostText;
    hostText.LoadString(IDS_DLLAPP_BOTH);
    EXPECT_STREQ("ホスト側", hostText);
    EXPECT_TRUE(destroy(frame));
}

// Destroying an application's main window: only the host's own application ends its loop;
// the pointer is cleared in either state.
TEST_F(DllAppTest, MainWindowDestroyedInEitherStateClearsPointerWithoutQuit)
{
    CWinApp* app = getApp();
    struct Row {
        const char* name;
        bool dllWindow;
        bool destroyInDllState;
        BOOL quitExpected;
    } rows[] = {
        {"DLL main window, DLL state", true, true, FALSE},
        {"DLL main window, host state", true, false, FALSE},
        {"host main window, host state", false, false, TRUE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TakeQuit();
        HWND h = nullptr;
        if (row.dllWindow) {
            h = openFrame(TRUE);
            ASSERT_NE(nullptr, app->m_pMainWnd);
            EXPECT_EQ(h, app->m_pMainWnd->m_hWnd);
        } else {
            auto* host = new CHostFrame;
            ASSERT_TRUE(host->Create(nullptr, "host frame"));
            theApp.m_pMainWnd = host;
            h = host->m_hWnd;
        }
        if (row.destroyInDllState)
            EXPECT_TRUE(destroy(h));
        else
            EXPECT_TRUE(DestroyWindow(h));
        EXPECT_FALSE(IsWindow(h));
        EXPECT_EQ(nullptr, row.dllWindow ? app->m_pMainWnd : theApp.m_pMainWnd);
        EXPECT_EQ(row.quitExpected, TakeQuit());
    }
}

TEST_F(DllAppTest, IdleUpdatesOnlyTheFramesOfItsOwnModule)
{
    HWND dllFrame = openFrame(FALSE);
    auto* host = new CHostFrame;
    ASSERT_TRUE(host->Create(nullptr, "host frame"));
    theApp.OnIdle(0);
    EXPECT_EQ(1, host->idleUpdates);
    EXPECT_EQ(0, record.idleUpdates);
    idle(0);
    EXPECT_EQ(1, host->idleUpdates);
    EXPECT_EQ(1, record.idleUpdates);
    host->DestroyWindow();
    destroy(dllFrame);
}

// FreeLibrary with a window still open: ExitInstance runs in the DLL's state, no message
// reaches the DLL's window inside the loader lock, and the window closes once the host
// pumps again, without ending the host's loop.
TEST_F(DllAppTest, UnloadEndsTheApplicationAndLetsGoOfItsWindows)
{
    CWinApp* app = getApp();
    HWND frame = openFrame(TRUE);
    ASSERT_TRUE(IsWindow(frame));
    ASSERT_TRUE(FreeLibrary(dll));
    dll = nullptr;
    EXPECT_EQ(1, record.exitCount);
    EXPECT_EQ(app, record.exitApp);
    EXPECT_EQ(0, record.destroyCount);
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(frame));
    EXPECT_TRUE(IsWindow(frame));
    Pump();
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_FALSE(TakeQuit());
}

// The host ending first ends the DLL's application while its windows still work; the DLL
// unloaded afterwards does not end it again.
TEST_F(DllAppTest, HostEndEndsTheDllApplicationOnce)
{
    getApp();
    HWND frame = openFrame(FALSE);
    AfxWinTerm();
    EXPECT_EQ(1, record.exitCount);
    EXPECT_TRUE(destroy(frame));
    EXPECT_EQ(1, record.destroyCount);
    ASSERT_TRUE(FreeLibrary(dll));
    dll = nullptr;
    EXPECT_EQ(1, record.exitCount);
}

TEST_F(DllAppTest, ReloadedDllStartsItsApplicationAgain)
{
    getApp();
    ASSERT_TRUE(FreeLibrary(dll));
    std::memset(&record, 0, sizeof record);
    SetUp();
    getApp();
    EXPECT_EQ(1, record.initCount);
}

}  // namespace
