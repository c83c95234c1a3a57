/*
 * Exercises marquet.dll through its exported calls in three settings: the scripted mode, where a
 * test dictates the answers; a real tov3.exe started for each engine test; and the export table
 * itself. Notifications are posted, so a test makes its call first and then lets a Listener pump
 * the thread's messages until the code turns up. The mode, the call counts and the registration
 * belong to the library and not to a test, which is why the fixtures set them up and clear them.
 * The engine tests also share registry settings and one engine window, so they have to run one
 * after another.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "marquet.h"

namespace {

const DWORD kWait = 15000;
const char kNotifyName[] = "MarquetTestNotify";

// A window that keeps the event codes of the notifications it gets.
class Listener {
public:
    Listener()
    {
        msg = RegisterWindowMessageA(kNotifyName);
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "MarquetTestListener";
        // With a second Listener in the same process this call fails because the class exists; the
        // result is ignored and the window is created from the existing class.
        RegisterClassA(&wc);
        wnd = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
        // The window keeps a raw pointer, so a Listener must stay at its address while the window
        // lives. Messages sent during creation arrive before this line, hence the null test in
        // Proc.
        SetWindowLongPtrA(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~Listener() { DestroyWindow(wnd); }
    // Pumps this thread's messages until the code has come or the time is up.
    bool WaitFor(int code, DWORD ms = kWait)
    {
        const DWORD start = GetTickCount();
        for (;;) {
            MSG m;
            // The null window filter takes in all windows of this thread, the library's hidden one
            // included if it was made here. Codes are never removed, so one that came before the
            // call satisfies it at once.
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&m);
            for (int c : codes)
                if (c == code)
                    return true;
            // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives
            // 32 ms.
            if (GetTickCount() - start > ms)
                return false;
            // Sleeps until a message comes, but for 20 ms at most, so the time limit is still
            // checked on a quiet queue.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
    }
    HWND wnd;
    UINT msg;
    std::vector<int> codes;

private:
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l)
    {
        auto* self = reinterpret_cast<Listener*>(GetWindowLongPtrA(h, GWLP_USERDATA));
        if (self && m == self->msg) {
            // Code 16, for example, arrives as wParam 0x00100000.
            self->codes.push_back(HIWORD(w));
            return 0;
        }
        return DefWindowProcA(h, m, w, l);
    }
};

// Six NUL-padded 65-byte fields.
std::string Block(const std::vector<std::string>& fields)
{
    std::string b(MARQUET_SETTINGS_SIZE, '\0');
    // Each replace swaps equal numbers of bytes, so the block stays 390 long and field 2 starts at
    // 130. A text may have at most 64 characters, or its closing NUL is lost.
    for (size_t i = 0; i < fields.size() && i < 6; ++i)
        b.replace(i * MARQUET_FIELD_SIZE, fields[i].size(), fields[i]);
    return b;
}

// Runs a test without an engine. The reset on both sides of it keeps counts, last arguments and
// scripted answers from reaching the next test.
class Scripted : public ::testing::Test {
protected:
    void SetUp() override
    {
        MarquetScript(TRUE);
        MarquetReset();
    }
    void TearDown() override
    {
        MarquetReset();
        MarquetScript(FALSE);
    }
};

TEST_F(Scripted, StatesFollowTheAnswers)
{
    Listener l;
    EXPECT_EQ(MARQUET_PROXY_NONE, MarquetProxyState());
    // The scripted refusal holds until it is taken back below; a refused registration must not
    // move the proxy state.
    MarquetScriptResult(1, 0);
    EXPECT_EQ(0, MarquetRegister(l.wnd, l.msg));
    EXPECT_EQ(MARQUET_PROXY_NONE, MarquetProxyState());
    MarquetScriptResult(1, MARQUET_UNSCRIPTED);
    EXPECT_EQ(1, MarquetRegister(l.wnd, l.msg));
    EXPECT_EQ(MARQUET_PROXY_READY, MarquetProxyState());
    const std::string block = Block({"n", "t", "LOOP", "d", "a", "p"});
    EXPECT_EQ(1, MarquetLineOpen(block.data(), FALSE));
    EXPECT_EQ(MARQUET_LINE_OPEN, MarquetLineState());
    EXPECT_TRUE(l.WaitFor(MARQUET_NOTIFY_OPENED));
    EXPECT_EQ(1, MarquetLineClose());
    EXPECT_EQ(MARQUET_LINE_NONE, MarquetLineState());
    EXPECT_TRUE(l.WaitFor(MARQUET_NOTIFY_CLOSED));
    // Scripted states are reported as told.
    MarquetScriptResult(11, MARQUET_PROXY_BUSY);
    // The line was closed above, so LINE_LOST can come from the script alone and not from the
    // tracked state.
    MarquetScriptResult(10, MARQUET_LINE_LOST);
    EXPECT_EQ(MARQUET_PROXY_BUSY, MarquetProxyState());
    EXPECT_EQ(MARQUET_LINE_LOST, MarquetLineState());
    EXPECT_EQ(1, MarquetUnregister());
    // Two, because the refused registration counts as a call too.
    EXPECT_EQ(2, MarquetCallCount(1));
    EXPECT_EQ(1, MarquetCallCount(8));
}

TEST_F(Scripted, KeepsTheLastArgumentsOfEachCall)
{
    EXPECT_EQ(1, MarquetSetPassword("user", "secret"));
    EXPECT_EQ(1, MarquetSetDevicePassword("", "d47674ac2c7e54972b55dccb0338e717"));
    const std::string block = Block({"name", "", "MODEM", "COM1", "addr", "flow=hard"});
    // The open is made to fail to show that arguments are kept whatever the answer.
    MarquetScriptResult(8, 0);
    EXPECT_EQ(0, MarquetLineOpen(block.data(), TRUE));
    EXPECT_EQ(1, MarquetModemLine(TRUE));
    char buf[400];
    int flag = -1;
    // Five bytes for "user" and seven for "secret", each with its NUL. The explicit length below
    // keeps the string from ending at the first NUL.
    EXPECT_EQ(12, MarquetLastArgs(5, buf, sizeof buf, &flag));
    EXPECT_EQ(std::string("user\0secret\0", 12), std::string(buf, 12));
    // The empty user still takes one byte for its NUL, and the 32 digits take 33.
    EXPECT_EQ(34, MarquetLastArgs(6, buf, sizeof buf, nullptr));
    EXPECT_EQ(MARQUET_SETTINGS_SIZE, MarquetLastArgs(8, buf, sizeof buf, &flag));
    EXPECT_EQ(block, std::string(buf, MARQUET_SETTINGS_SIZE));
    EXPECT_EQ(TRUE, flag);
    MarquetLastArgs(12, buf, sizeof buf, &flag);
    EXPECT_EQ(TRUE, flag);
    EXPECT_EQ(0, MarquetLastArgs(9, buf, sizeof buf, nullptr));
}

TEST_F(Scripted, PostedNotificationsCarryTheirCodeInTheHighWord)
{
    Listener l;
    EXPECT_FALSE(MarquetPostNotify(1)) << "no window registered yet";
    ASSERT_EQ(1, MarquetRegister(l.wnd, l.msg));
    for (int code : {1, 2, 4, 16})
        EXPECT_TRUE(MarquetPostNotify(code));
    EXPECT_TRUE(l.WaitFor(16));
    // Messages posted to one window by one thread come out in order, so once 16 is there the other
    // three are as well.
    EXPECT_EQ((std::vector<int>{1, 2, 4, 16}), l.codes);
}

// ---- against the engine ----------------------------------------------------------------

std::string BinFolder()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string p(path, n);
    // Keeps the trailing separator, so a file name can be appended directly. Without any
    // separator, npos + 1 wraps to 0 and the result is empty.
    return p.substr(0, p.find_last_of("\\/") + 1);
}

void SetEngineSetting(const char* section, const char* key, const char* value)
{
    HKEY h;
    std::string path = std::string("Software\\Tolva\\Tov3\\") + section;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr) != ERROR_SUCCESS)
        return;
    // A null value deletes the entry, which is how TearDown takes back what SetUp wrote. The size
    // of a REG_SZ value includes its NUL.
    if (value)
        RegSetValueExA(h, key, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>(strlen(value) + 1));
    else
        RegDeleteValueA(h, key);
    RegCloseKey(h);
}

// The engine of the bin folder with a peer that listens on the loopback line at the address
// "marquet"; closed and its setting removed at the end.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MarquetScript(FALSE);
        // The engine is recognised by window class and title, so one already running would be
        // mistaken for the one started below.
        ASSERT_EQ(nullptr, FindWindowA("TOVEngineWClass", "TOVEngine")) << "an engine is already running";
        // Written before the process is created, so the listening peer is in place whenever the
        // engine reads its settings.
        SetEngineSetting("Peer", "Peer1", "P_30000(\"listener\",\"t\",\"LOOP\",\"loop\",\"marquet\",\"\")");
        SetEngineSetting("Peer", "Peer1Listen", "true");
        const std::string bin = BinFolder();
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        char line[] = "tov3.exe";
        ASSERT_TRUE(CreateProcessA((bin + "tov3.exe").c_str(), line, nullptr, nullptr, FALSE, 0, nullptr, bin.c_str(),
                                   &si, &engine));
        // Polls for up to 300 × 50 ms, about 15 seconds; the engine's window is the sign that it
        // has started.
        for (int i = 0; i < 300 && !FindWindowA("TOVEngineWClass", "TOVEngine"); ++i)
            Sleep(50);
        ASSERT_NE(nullptr, FindWindowA("TOVEngineWClass", "TOVEngine"));
    }
    void TearDown() override
    {
        // Unregisters while the engine can still answer, and asks it to close after that.
        MarquetUnregister();
        if (HWND w = FindWindowA("TOVEngineWClass", "TOVEngine"))
            PostMessageA(w, WM_CLOSE, 0, 0);
        // The handle stays null when SetUp stopped before creating the process. An engine that
        // outlasts the wait is ended by force, so that it does not fail the next test's check for
        // a running one.
        if (engine.hProcess) {
            if (WaitForSingleObject(engine.hProcess, kWait) != WAIT_OBJECT_0)
                TerminateProcess(engine.hProcess, 9);
            CloseHandle(engine.hThread);
            CloseHandle(engine.hProcess);
        }
        SetEngineSetting("Peer", "Peer1", nullptr);
        SetEngineSetting("Peer", "Peer1Listen", nullptr);
    }
    PROCESS_INFORMATION engine = {};
};

TEST_F(EngineTest, RegistersSendsPasswordsAndOpensAndClosesTheLine)
{
    Listener l;
    EXPECT_EQ(0, MarquetSetPassword("user", "pw")) << "nothing before the registration";
    ASSERT_EQ(1, MarquetRegister(l.wnd, l.msg));
    EXPECT_EQ(MARQUET_PROXY_READY, MarquetProxyState());
    // The engine's password library takes them; the same again is no new request, another
    // text for the same user changes it.
    EXPECT_EQ(1, MarquetSetPassword("user", "pw"));
    EXPECT_EQ(1, MarquetSetPassword("user", "pw"));
    EXPECT_EQ(1, MarquetSetPassword("user", "pw2"));
    EXPECT_EQ(1, MarquetSetDevicePassword("user", "0c9669ec677a29edba9daea8a68227df"));
    // A field without its NUL is refused before anything reaches the engine.
    std::string bad(MARQUET_SETTINGS_SIZE, 'x');
    // 390 bytes of 'x' hold no NUL, so already the first field is unterminated.
    EXPECT_EQ(0, MarquetLineOpen(bad.data(), FALSE));
    // Nobody listens at this address: the open fails and leaves no line.
    const std::string nowhere = Block({"caller", "t", "LOOP", "loop", "nowhere", ""});
    EXPECT_EQ(0, MarquetLineOpen(nowhere.data(), FALSE));
    EXPECT_EQ(MARQUET_LINE_NONE, MarquetLineState());
    // The listening peer of the settings takes the call.
    const std::string block = Block({"caller", "t", "LOOP", "loop", "marquet", ""});
    ASSERT_EQ(1, MarquetLineOpen(block.data(), FALSE));
    EXPECT_EQ(MARQUET_LINE_OPEN, MarquetLineState());
    EXPECT_TRUE(l.WaitFor(MARQUET_NOTIFY_OPENED));
    EXPECT_EQ(1, MarquetLineOpen(block.data(), FALSE)) << "an open line is open";
    EXPECT_EQ(1, MarquetLineClose());
    EXPECT_EQ(MARQUET_LINE_NONE, MarquetLineState());
    EXPECT_TRUE(l.WaitFor(MARQUET_NOTIFY_CLOSED));
    // Forced: the peer's paths are shut first, then the line opens as before.
    ASSERT_EQ(1, MarquetLineOpen(block.data(), TRUE));
    EXPECT_EQ(1, MarquetLineClose());
    EXPECT_EQ(1, MarquetUnregister());
    EXPECT_EQ(MARQUET_PROXY_NONE, MarquetProxyState());
}

TEST_F(EngineTest, AClosingEngineEndsTheRegistration)
{
    Listener l;
    ASSERT_EQ(1, MarquetRegister(l.wnd, l.msg));
    const std::string block = Block({"caller", "t", "LOOP", "loop", "marquet", ""});
    ASSERT_EQ(1, MarquetLineOpen(block.data(), FALSE));
    // Posting returns immediately; the engine shuts down while WaitFor pumps messages.
    PostMessageA(FindWindowA("TOVEngineWClass", "TOVEngine"), WM_CLOSE, 0, 0);
    // The engine's TERMINATE reaches the library's window through any message loop.
    ASSERT_TRUE(l.WaitFor(MARQUET_NOTIFY_LEAVE));
    EXPECT_EQ(MARQUET_PROXY_LEFT, MarquetProxyState());
    EXPECT_EQ(MARQUET_LINE_NONE, MarquetLineState());
    // Closing and unregistering must still succeed once the engine is gone, and it takes the
    // second call to bring the proxy from LEFT back to NONE.
    EXPECT_EQ(1, MarquetLineClose());
    EXPECT_EQ(1, MarquetUnregister());
    EXPECT_EQ(MARQUET_PROXY_NONE, MarquetProxyState());
}

TEST(MarquetExports, EntryPointsByOrdinalOnly)
{
    HMODULE h = GetModuleHandleA("marquet.dll");
    ASSERT_NE(nullptr, h);
    for (int ordinal : {1, 2, 5, 6, 8, 9, 10, 11, 12})
        EXPECT_NE(nullptr, reinterpret_cast<void*>(GetProcAddress(h, MAKEINTRESOURCEA(ordinal)))) << ordinal;
    // The header's symbol resolves through the import library, so equal addresses show that it is
    // bound to ordinal 8.
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(h, MAKEINTRESOURCEA(8))),
              reinterpret_cast<void*>(&MarquetLineOpen));
    // An ordinal entry point must not be found by its name, whereas the added test functions must
    // be.
    EXPECT_EQ(nullptr, reinterpret_cast<void*>(GetProcAddress(h, "MarquetRegister")));
    EXPECT_NE(nullptr, reinterpret_cast<void*>(GetProcAddress(h, "MarquetScript")));
}

}  // namespace
