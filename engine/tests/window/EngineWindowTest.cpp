/*
 * Runs against the engine's real window, which the suite creates once through InitInstance on
 * registry settings of its own. What start-up logged and loaded is copied into g_startup at once,
 * and a later test checks that copy. Message tests send to the live window; RecordingTable swaps
 * the handlers of the dispatch table for recorders, so routing can be seen without the real
 * handlers running. The message loop is tried on separate threads, where a quit message or a loop
 * that never ends cannot disturb the test thread.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "CmaStandin.h"
#include "EngineGlobals.h"
#include "EngineWindow.h"
#include "PEMedium.h"
#include "PETrace.h"
#include "PEWinPlatform.h"

namespace {

// EngineWindow holds the handle as a number, so it is widened to pointer size before it becomes an
// HWND.
HWND Engine() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(EngineWindow)); }

const char* const kEngineKey = "Software\\Tolva\\Tov3";

// Writes below the key the engine itself reads, so the value has to be in place before
// InitInstance runs. A failed ASSERT leaves only this function, not its caller.
void SetSetting(const char* section, const char* key, const char* value)
{
    const std::string path = std::string(kEngineKey) + "\\" + section;
    HKEY hkey;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &hkey, nullptr));
    RegSetValueExA(hkey, key, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>(std::strlen(value) + 1));
    RegCloseKey(hkey);
}

// The engine's settings of this test are taken away again, whatever they were.
void RemoveSettings()
{
    for (const char* section : {"TOVEngine", "Medium"}) {
        const std::string path = std::string(kEngineKey) + "\\" + section;
        HKEY hkey;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &hkey) == ERROR_SUCCESS) {
            char name[256];
            DWORD size = sizeof name;
            // Always index 0, since each deletion moves the rest down; size is set again because
            // the call overwrites it with the length of the name.
            while (RegEnumValueA(hkey, 0, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
                RegDeleteValueA(hkey, name);
                size = sizeof name;
            }
            RegCloseKey(hkey);
        }
        RegDeleteKeyA(HKEY_CURRENT_USER, path.c_str());
    }
    // Comes after the sections because a key with subkeys cannot be deleted this way. If the
    // engine key holds other sections, it stays.
    RegDeleteKeyA(HKEY_CURRENT_USER, kEngineKey);
}

// What start-up left, taken right after it (later tests close the engine, which may take
// its objects away).
struct Startup {
    // Index 0 holds the text of channel 1, index 1 that of channel 2.
    std::string lines[2];
    std::string machineID;
    bool fakeLoaded = false;
    std::string fakeJournal;
};
Startup g_startup;

std::string StandinJournalOf(const char* file)
{
    // Finds the driver only if it is already in the process and does not load it, so the answer
    // tells what start-up did.
    HMODULE module = GetModuleHandleA(file);
    if (!module)
        return "(not loaded)";
    auto journal = reinterpret_cast<StandinJournalProc>(
        reinterpret_cast<void*>(GetProcAddress(module, "StandinJournal")));
    char text[512];
    journal(text, sizeof text);
    return text;
}

// The engine window exists once per test process, as in the engine, started on settings
// of the test's own.
class EngineWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RemoveSettings();
        // Hexadecimal 1A, which is 26 in decimal. The identifier shows up as M_26 and the driver
        // is given the number 1A.
        SetSetting("TOVEngine", "MyMachineID", "1A");
        SetSetting("Medium", "Medium1", "FAKE");
        SetSetting("Medium", "Medium2", "FAKE");
        // Medium3 is left out on purpose of the check: NOSUCH is expected in the log, so a gap in
        // the numbers must not end the reading.
        SetSetting("Medium", "Medium4", "NOSUCH");
        HINSTANCE instance = GetModuleHandleA(nullptr);
        ASSERT_TRUE(RegisterEngineClass(instance));
        // Has to exist before InitInstance, whose log lines are checked later.
        PETraceCapture capture;
        ASSERT_EQ(1, InitInstance(instance, ""));
        g_startup.lines[0] = capture.Text(PETraceChannel1);
        g_startup.lines[1] = capture.Text(PETraceChannel2);
        g_startup.machineID = MachineID.ToString().GetString();
        g_startup.fakeLoaded = FindMedium(CString("FAKE")).IsValid();
        g_startup.fakeJournal = StandinJournalOf("CMAFAKE.DLL");
        // Start-up has read the settings by now, so they need not stay in the registry while the
        // tests run.
        RemoveSettings();
    }
    static void TearDownTestSuite() { RemoveSettings(); }
};

struct Call {
    int row;
    uint32_t message;
    uint32_t wParam;
    int32_t lParam;
};
std::vector<Call> g_calls;

// Results are nonzero and differ from row to row, and row 3 answers -1 so that a negative result
// is covered too.
int RecordedResult(int row) { return row == 3 ? -1 : 100 + row; }

// A handler is a plain function pointer and is not told its row. Each row therefore gets an
// instance of its own, with the row number compiled in.
template <int Row>
int Recorder(uint32_t message, uint32_t wParam, int32_t lParam)
{
    g_calls.push_back({Row, message, wParam, lParam});
    return RecordedResult(Row);
}

template <int... Rows>
std::vector<PEMessageHandler> Recorders(std::integer_sequence<int, Rows...>)
{
    return {&Recorder<Rows>...};
}

// Puts a recorder in every row for the lifetime of the object.
class RecordingTable {
public:
    RecordingTable()
    {
        EngineDispatchRow* rows = EngineDispatchTable(&m_count);
        // 11 is the number of rows expected in the table. If rows are added, at() below throws
        // instead of reading past the end, and this number has to grow.
        const std::vector<PEMessageHandler> recorders = Recorders(std::make_integer_sequence<int, 11>());
        for (int i = 0; i < m_count; ++i) {
            // The table is changed in place, so the window procedure uses the recorders at once.
            // The old handlers are kept for the destructor.
            m_saved.push_back(rows[i].handler);
            rows[i].handler = recorders.at(i);
        }
        g_calls.clear();
    }
    // Puts the handlers back even when a failed ASSERT leaves the test early; otherwise later
    // tests would still reach the recorders.
    ~RecordingTable()
    {
        EngineDispatchRow* rows = EngineDispatchTable(nullptr);
        for (int i = 0; i < m_count; ++i)
            rows[i].handler = m_saved[i];
    }

private:
    int m_count = 0;
    std::vector<PEMessageHandler> m_saved;
};

} // namespace

TEST_F(EngineWindowTest, WindowAndClassAreTheEngines)
{
    ASSERT_NE(nullptr, Engine());
    EXPECT_EQ(Engine(), FindWindowA("TOVEngineWClass", "TOVEngine"));
    // Created minimized and never shown.
    EXPECT_FALSE(IsWindowVisible(Engine()));
    EXPECT_TRUE(IsIconic(Engine()));
    const LONG style = GetWindowLongA(Engine(), GWL_STYLE);
    // The minimized bit 0x20000000 together with the overlapped window style 0x00CF0000.
    // WS_CLIPSIBLINGS is masked out because the system adds it to top-level windows, as it does
    // with the window edge below.
    EXPECT_EQ(0x20CF0000, style & ~WS_CLIPSIBLINGS);
    EXPECT_EQ(0, GetWindowLongA(Engine(), GWL_EXSTYLE) & ~WS_EX_WINDOWEDGE);
    EXPECT_EQ(nullptr, GetParent(Engine()));
    EXPECT_EQ(nullptr, GetMenu(Engine()));
    WINDOWPLACEMENT placement;
    // GetWindowPlacement needs the size filled in beforehand.
    placement.length = sizeof placement;
    ASSERT_TRUE(GetWindowPlacement(Engine(), &placement));
    // The window is minimized, so its current rectangle would say nothing about the size it was
    // created with; the restored position does.
    EXPECT_EQ(10, placement.rcNormalPosition.left);
    EXPECT_EQ(10, placement.rcNormalPosition.top);
    // The system widens a captioned window to its smallest tracking width.
    EXPECT_GE(placement.rcNormalPosition.right - placement.rcNormalPosition.left, 100);
    EXPECT_EQ(75, placement.rcNormalPosition.bottom - placement.rcNormalPosition.top);

    WNDCLASSA wc;
    ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "TOVEngineWClass", &wc));
    EXPECT_EQ(0u, wc.style);
    EXPECT_EQ(&EngineWndProc, wc.lpfnWndProc);
    EXPECT_EQ(0, wc.cbClsExtra);
    EXPECT_EQ(0, wc.cbWndExtra);
    EXPECT_EQ(reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), wc.hbrBackground);
    EXPECT_EQ(nullptr, wc.lpszMenuName);
    EXPECT_EQ(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)), wc.hCursor);
}

TEST_F(EngineWindowTest, WindowsPlatformInstalledBeforeMain)
{
    EXPECT_EQ(static_cast<PEPlatform*>(&WinPlatform()), &ThePlatform());
}

TEST_F(EngineWindowTest, OneSecondTimerRuns)
{
    // Killing timer 1 succeeds only when it exists; it is started again at once.
    EXPECT_TRUE(KillTimer(Engine(), 1));
    StartEngineTimer();
    // The first kill shows that start-up had set the timer, this one that StartEngineTimer sets it
    // again under the same number. The last call leaves it running for later tests.
    EXPECT_TRUE(KillTimer(Engine(), 1));
    StartEngineTimer();
}

TEST_F(EngineWindowTest, EmptyCommandLineLeavesSuperNakOff)
{
    EXPECT_EQ(0u, SuperNakMode);
}

TEST_F(EngineWindowTest, DispatchTableInItsOrder)
{
    struct Expected {
        const char* handler;
        UINT message;
    };
    // The numbers of registered messages are handed out by the system at run time, so they are
    // asked for by name; the same name gives the same number as in the engine.
    const Expected expected[] = {
        {"PostQuitMessage", WM_DESTROY},
        {"OnPimdeConnect", RegisterWindowMessageA("VEMOMSG_PIMDE_INITIATE")},
        {"OnPimdeRequest", RegisterWindowMessageA("VEMOMSG_PIMDE_REQUEST")},
        {"OnPimdeAck", RegisterWindowMessageA("VEMOMSG_PIMDE_ACK")},
        {"OnPimdeNak", RegisterWindowMessageA("VEMOMSG_PIMDE_NAK")},
        {"OnPimdeTerminate", RegisterWindowMessageA("VEMOMSG_PIMDE_TERMINATE")},
        {"OnCmaNotify", RegisterWindowMessageA("VEMOMSG_CMA_NOTIFY")},
        {"OnPimdeRawrequest", RegisterWindowMessageA("VEMOMSG_PIMDE_RAWREQUEST")},
        {"OnPimdeInfo", RegisterWindowMessageA("VEMOMSG_PIMDE_INFO")},
        {"OnEngineTimer", WM_TIMER},
        {"OnEngineClose", WM_CLOSE},
    };
    int count = 0;
    const EngineDispatchRow* rows = EngineDispatchTable(&count);
    ASSERT_EQ(static_cast<int>(sizeof expected / sizeof expected[0]), count);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(expected[i].handler);
        EXPECT_STREQ(expected[i].handler, rows[i].handlerName);
        EXPECT_EQ(expected[i].message, rows[i].message);
        // RegisterWindowMessageA answers 0 on failure. Both sides could then be 0 and compare
        // equal.
        EXPECT_NE(0u, rows[i].message);
        // The last row, WM_CLOSE, is the one whose handler result is replaced by 0.
        EXPECT_EQ(i == count - 1, rows[i].answerZero);
    }
}

TEST_F(EngineWindowTest, EachMessageReachesItsHandlerAlone)
{
    // With the recorders in place, WM_DESTROY and WM_CLOSE can be sent without quitting or closing
    // anything.
    RecordingTable recording;
    int count = 0;
    const EngineDispatchRow* rows = EngineDispatchTable(&count);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(rows[i].handlerName);
        g_calls.clear();
        // Both parameters differ from row to row and have bits above the low 16. Row 3 sends
        // 0x00010053 and 0x00030003, so swapped or shortened values would show.
        const WPARAM wParam = 0x00010050 + i;
        const LPARAM lParam = static_cast<LPARAM>(0x00030000 | i);
        const LRESULT result = SendMessageA(Engine(), rows[i].message, wParam, lParam);
        // Exactly one call means that no second row answered the message, and it makes the reads
        // of g_calls[0] below valid.
        ASSERT_EQ(1u, g_calls.size());
        EXPECT_EQ(i, g_calls[0].row);
        EXPECT_EQ(rows[i].message, g_calls[0].message);
        EXPECT_EQ(wParam, g_calls[0].wParam);
        EXPECT_EQ(lParam, g_calls[0].lParam);
        // WM_CLOSE answers 0 whatever its handler says; every other row answers the
        // handler's result unchanged, -1 included.
        EXPECT_EQ(rows[i].answerZero ? 0 : RecordedResult(i), result);
    }
}

TEST_F(EngineWindowTest, NotifyAndOtherMessagesGoToDefWindowProc)
{
    RecordingTable recording;
    // A registered name of the same family that has no row in the table, so it is treated like an
    // unknown message.
    const UINT notify = RegisterWindowMessageA("VEMOMSG_PIMDE_NOTIFY");
    const UINT unknown = RegisterWindowMessageA("TOVTEST_SOMETHING_ELSE");
    const struct {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } cases[] = {
        {notify, 0x00010050, 0x00010005},
        {unknown, 1, 2},
        {WM_NULL, 0, 0},
        {WM_GETTEXTLENGTH, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The default procedure is asked directly first, and the window has to give the same
        // answer.
        const LRESULT expected = DefWindowProcA(Engine(), c.message, c.wParam, c.lParam);
        EXPECT_EQ(expected, SendMessageA(Engine(), c.message, c.wParam, c.lParam));
    }
    EXPECT_TRUE(g_calls.empty());
    // The title comes from DefWindowProcA: the text length answers 9 ("TOVEngine").
    EXPECT_EQ(9, SendMessageA(Engine(), WM_GETTEXTLENGTH, 0, 0));
}

TEST_F(EngineWindowTest, CloseAnswersZeroAndKeepsTheWindow)
{
    // DefWindowProcA would destroy the window on WM_CLOSE. The engine's row answers the message
    // itself, so the window is still there afterwards.
    EXPECT_EQ(0, SendMessageA(Engine(), WM_CLOSE, 0, 0));
    ASSERT_TRUE(PostMessageA(Engine(), WM_CLOSE, 0, 0));
    MSG msg;
    // The posted message takes the way through the queue. The bound ends the loop even if messages
    // such as the timer's keep arriving.
    for (int i = 0; i < 100 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
        DispatchMessageA(&msg);
    EXPECT_TRUE(IsWindow(Engine()));
    EXPECT_EQ(Engine(), FindWindowA("TOVEngineWClass", "TOVEngine"));
}

TEST_F(EngineWindowTest, DestroyPostsQuitWithCodeZero)
{
    MSG msg;
    // Takes out a quit message left from before, so the one found below comes from this test.
    while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    // The window procedure's WM_DESTROY row, called directly so the window stays.
    EXPECT_EQ(0, EngineWndProc(Engine(), WM_DESTROY, 0, 0));
    // Removing the message also matters for later tests, whose message loops on this thread would
    // otherwise see the quit.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(0u, msg.wParam);
}

TEST_F(EngineWindowTest, StartupReadsItsSettings)
{
    const std::string& lines = g_startup.lines[0];
    // Position 0: the banner is the first thing written on channel 2.
    EXPECT_EQ(0u, g_startup.lines[1].find("Tovanel Version 3.1.0.1 [May 29 1998(16:17:57)]\n"));
    EXPECT_EQ("M_26", g_startup.machineID);
    EXPECT_NE(std::string::npos, lines.find("[Global]MyMachineID : <M_26>\n\r"));
    // The first FAKE is loaded and initialised with the machine identifier; the second and
    // the missing driver are logged as failed devices.
    EXPECT_TRUE(g_startup.fakeLoaded);
    // A single cmaInit line with 26 as sixteen hexadecimal digits. The second FAKE entry did not
    // initialise the driver again.
    EXPECT_EQ("cmaInit 000000000000001A\n", g_startup.fakeJournal);
    EXPECT_NE(std::string::npos, lines.find("]CMA [FAKE] Create Ok\n\r"));
    EXPECT_NE(std::string::npos, lines.find("[Global]FAKE デバイスのオープン又は登録に失敗\n\r"));
    EXPECT_NE(std::string::npos, lines.find("[Global]NOSUCH デバイスのオープン又は登録に失敗\n\r"));
    EXPECT_EQ(std::string::npos, lines.find("SuperNak MODE"));
}

namespace {

DWORD WINAPI LoopWithQuit(void* code)
{
    // The quit message goes to the queue of the calling thread, so it has to be posted on the
    // thread that runs the loop.
    PostQuitMessage(static_cast<int>(reinterpret_cast<intptr_t>(code)));
    return static_cast<DWORD>(RunMessageLoop(nullptr));
}

DWORD WINAPI LoopOnABadWindow(void*)
{
    // Getting messages for a window that does not exist fails at once.
    return static_cast<DWORD>(RunMessageLoop(reinterpret_cast<HWND>(0x0BAD0000)) + 100);
}

// Gives the routine 20 seconds. The codes 0xFFFFFFFF for no thread and 0xFFFFFFFE for one still
// running differ from every result the test expects.
DWORD RunOnThread(LPTHREAD_START_ROUTINE routine, void* argument)
{
    HANDLE thread = CreateThread(nullptr, 0, routine, argument, 0, nullptr);
    if (!thread)
        return 0xFFFFFFFF;
    DWORD code = 0xFFFFFFFE;   // still running: the loop did not end
    if (WaitForSingleObject(thread, 20000) == WAIT_OBJECT_0)
        GetExitCodeThread(thread, &code);
    // Closes the handle only; a thread that is still running is not stopped by it.
    CloseHandle(thread);
    return code;
}

} // namespace

TEST(EngineLoop, EndsWithTheQuitCodeOrWhenGettingFails)
{
    EXPECT_EQ(0u, RunOnThread(LoopWithQuit, reinterpret_cast<void*>(0)));
    EXPECT_EQ(5u, RunOnThread(LoopWithQuit, reinterpret_cast<void*>(5)));
    // GetMessage answers -1 for a bad window, which a loop testing only for nonzero would take for
    // a message and never end. Here the loop returns 0, plus 100.
    EXPECT_EQ(100u, RunOnThread(LoopOnABadWindow, nullptr));
}
