// Making, finding and deleting the relay: the mappings, the windows, one relay per system,
// every failing step undone, another module and another process.
#include "RelayTestHost.h"

#include <functional>
#include <string>

namespace {

// True only while some handle keeps the name alive. The handle opened here is closed at once,
// because leaving it open would itself hold the name and make every later check for absence fail.
bool MappingExists(const char* name)
{
    HANDLE h = OpenFileMappingA(FILE_MAP_READ, FALSE, name);
    if (!h)
        return false;
    CloseHandle(h);
    return true;
}

// Gives the size of the mapped region, or 0 when the name can't be opened or mapped. VirtualQuery
// counts in whole pages, so a mapping made with 112 bytes reports 4096 on a system with 4 KB
// pages. Callers can therefore test only a lower bound.
size_t MappingSize(const char* name)
{
    HANDLE h = OpenFileMappingA(FILE_MAP_READ, FALSE, name);
    if (!h)
        return 0;
    void* v = MapViewOfFile(h, FILE_MAP_READ, 0, 0, 0);
    MEMORY_BASIC_INFORMATION mbi = {};
    size_t size = v && VirtualQuery(v, &mbi, sizeof mbi) ? mbi.RegionSize : 0;
    if (v)
        UnmapViewOfFile(v);
    CloseHandle(h);
    return size;
}

const char* const kNames[3] = {"WARPRELAY_MAP", "PROXYPASS_MAP", "INTERPASS_MAP"};

using Access = RelayTest;

TEST_F(Access, TheRelayAndItsCompanionsLiveInTheirMappingsAsChildWindows)
{
    for (const char* name : kNames)
        EXPECT_TRUE(MappingExists(name)) << name;
    EXPECT_GE(MappingSize("WARPRELAY_MAP"), 112u);
    EXPECT_GE(MappingSize("PROXYPASS_MAP"), 840u);
    EXPECT_GE(MappingSize("INTERPASS_MAP"), 340u);
    // The relay is the object inside its mapping, at this process's one view of it.
    MEMORY_BASIC_INFORMATION mbi = {};
    // MEM_MAPPED tells a view of a mapping from heap memory, which would be MEM_PRIVATE, so this
    // fails if the relay was allocated in the ordinary way.
    VirtualQuery(relay, &mbi, sizeof mbi);
    EXPECT_EQ(static_cast<DWORD>(MEM_MAPPED), mbi.Type);
    EXPECT_EQ(relay, access.GetWarpRelay());
    EXPECT_EQ(&host, relay->GetParentWnd());
    ASSERT_NE(nullptr, relay->m_hWnd);
    EXPECT_EQ(host.m_hWnd, ::GetParent(relay->m_hWnd));
    EXPECT_EQ(1245, ::GetDlgCtrlID(relay->m_hWnd));
    // WS_VISIBLE is in the mask but not in the expected value, so the window must also be hidden.
    const DWORD style = relay->GetStyle();
    EXPECT_EQ(static_cast<DWORD>(WS_CHILD | WS_BORDER), style & (WS_CHILD | WS_BORDER | WS_VISIBLE));
    // GetWindowRect answers in screen coordinates. Both corners are mapped into the host's client
    // area, where 10,10 to 20,20 means a window 10 wide and 10 high.
    RECT r;
    ::GetWindowRect(relay->m_hWnd, &r);
    ::MapWindowPoints(nullptr, host.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(10, r.left);
    EXPECT_EQ(10, r.top);
    EXPECT_EQ(20, r.right);
    EXPECT_EQ(20, r.bottom);
    // The companions are children of the relay's window, not of the host, and share the control
    // number 22.
    for (CWnd* companion : {static_cast<CWnd*>(relay->GetCProxyPass()), static_cast<CWnd*>(relay->GetCInterPass())}) {
        ASSERT_NE(nullptr, companion);
        EXPECT_EQ(relay->m_hWnd, ::GetParent(companion->m_hWnd));
        EXPECT_EQ(22, ::GetDlgCtrlID(companion->m_hWnd));
        EXPECT_EQ(static_cast<DWORD>(WS_CHILD | WS_BORDER), companion->GetStyle() & (WS_CHILD | WS_BORDER | WS_VISIBLE));
    }
    EXPECT_EQ(relay, relay->GetCProxyPass()->m_pRelay);
    EXPECT_EQ(relay, relay->GetCInterPass()->m_pRelay);
    EXPECT_TRUE(relay->m_bChannelClosed);
    EXPECT_EQ(0u, relay->m_dwState1);
    EXPECT_EQ(0u, relay->m_dwState2);
}

TEST_F(Access, ASecondRelayIsRefusedAndTheFirstStaysAsItWas)
{
    // A value other than the initial 0 serves as a marker: if a refused call built the relay anew
    // in the same memory, the marker would be lost.
    relay->m_dwState2 = RELAY_REGISTERED;
    HWND first = relay->m_hWnd;
    CXelAccess other;
    EXPECT_FALSE(other.MakeWarpRelay(&host));
    // The accessor that already owns the relay is refused just like a stranger.
    EXPECT_FALSE(access.MakeWarpRelay(&host));
    EXPECT_EQ(relay, other.GetWarpRelay());
    EXPECT_TRUE(IsWindow(first));
    EXPECT_EQ(first, relay->m_hWnd);
    EXPECT_EQ(static_cast<DWORD>(RELAY_REGISTERED), relay->m_dwState2);
    // Only the accessor that made it deletes it.
    other.DeleteWarpRelay();
    EXPECT_EQ(relay, access.GetWarpRelay());
    relay->m_dwState2 = 0;
    access.DeleteWarpRelay();
    EXPECT_EQ(nullptr, access.GetWarpRelay());
    EXPECT_EQ(nullptr, other.GetWarpRelay());
    EXPECT_FALSE(IsWindow(first));
    for (const char* name : kNames)
        EXPECT_FALSE(MappingExists(name)) << name;
    // And again, from the start.
    ASSERT_TRUE(access.MakeWarpRelay(&host));
    relay = access.GetWarpRelay();
    EXPECT_NE(nullptr, relay);
}

// Each row makes one step fail, either by occupying a mapping name or by passing a parent whose
// window is gone. The fixture's own relay goes first, since its mappings would make every row fail
// for the wrong reason.
TEST_F(Access, EveryFailingStepLeavesNothingBehind)
{
    access.DeleteWarpRelay();
    struct Step {
        const char* what;
        const char* held;   // a mapping someone else holds
        bool deadParent;
    } steps[] = {
        {"the relay's mapping exists", "WARPRELAY_MAP", false},
        {"the proxy's mapping exists", "PROXYPASS_MAP", false},
        {"the channel's mapping exists", "INTERPASS_MAP", false},
        {"the window cannot be made", nullptr, true},
    };
    for (const Step& s : steps) {
        // Sixteen bytes are enough, as only the name matters. With PROXYPASS_MAP held, for
        // instance, the attempt must fail and leave neither WARPRELAY_MAP nor INTERPASS_MAP.
        HANDLE held = s.held ? CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, s.held) : nullptr;
        CWnd dead;
        if (s.deadParent) {
            dead.CreateEx(0, nullptr, "gone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
            HWND h = dead.m_hWnd;
            dead.DestroyWindow();
            // DestroyWindow clears m_hWnd, so the old handle is put back to get a parent that
            // looks usable but isn't.
            dead.m_hWnd = h;   // a window object whose window has gone
        }
        CXelAccess maker;
        EXPECT_FALSE(maker.MakeWarpRelay(s.deadParent ? &dead : &host)) << s.what;
        EXPECT_EQ(nullptr, maker.GetWarpRelay()) << s.what;
        // Cleared again before the object's destructor runs, which would otherwise try to destroy
        // a window by the stale handle.
        dead.m_hWnd = nullptr;
        for (const char* name : kNames) {
            // The held name is left out of the check because the test's own handle keeps it in
            // existence.
            if (!s.held || std::string(name) != s.held)
                EXPECT_FALSE(MappingExists(name)) << s.what << ": " << name;
        }
        if (held)
            CloseHandle(held);
        // Nothing left: the next attempt works.
        ASSERT_TRUE(maker.MakeWarpRelay(&host)) << s.what;
        // Making the relay opens no channel by itself; in the next test one is open after LineOn.
        EXPECT_EQ(0, YorloOpenChannels());
        maker.DeleteWarpRelay();
    }
    ASSERT_TRUE(access.MakeWarpRelay(&host));
    relay = access.GetWarpRelay();
}

TEST_F(Access, DeletingRunsTheCompanionsEndsAndClosesWhatIsStillOpen)
{
    // The line is switched on and never off, so the channel and the registration are still there
    // when the relay is deleted.
    PrepareLine();
    ASSERT_TRUE(relay->LineOn());
    EXPECT_EQ(1, YorloOpenChannels());
    EXPECT_EQ(MARQUET_PROXY_READY, MarquetProxyState());
    access.DeleteWarpRelay();
    EXPECT_EQ(0, YorloOpenChannels()) << "the channel's object closes its channel";
    EXPECT_EQ(MARQUET_PROXY_NONE, MarquetProxyState()) << "and the proxy's its registration";
    EXPECT_TRUE(Boxes().empty());
    ASSERT_TRUE(access.MakeWarpRelay(&host));
    relay = access.GetWarpRelay();
}

TEST_F(Access, CreateSharedMapRefusesANameInUseAndKeepsNoHandleOfIt)
{
    void* view = CreateSharedMap("JobraskTestMap", 100);
    ASSERT_NE(nullptr, view);
    // The handle comes separately from the view, and the caller has to release both, as done
    // below.
    HANDLE mine = GetLastSharedMap();
    EXPECT_NE(nullptr, mine);
    // Index 99 is the last of the 100 bytes asked for, so the whole size must be writable.
    static_cast<char*>(view)[99] = 7;
    // Windows hands out a valid handle even for a name that already exists, so a refusal has to
    // close that handle. GetLastSharedMap must still give the earlier one.
    EXPECT_EQ(nullptr, CreateSharedMap("JobraskTestMap", 100));
    EXPECT_EQ(mine, GetLastSharedMap());
    UnmapViewOfFile(view);
    CloseHandle(mine);
    // The refused call kept no handle: with ours closed the name is gone.
    EXPECT_FALSE(MappingExists("JobraskTestMap"));
    EXPECT_EQ(nullptr, CreateSharedMap(nullptr, 100));
    EXPECT_EQ(nullptr, CreateSharedMap("JobraskTestMap", 0));
}

typedef CWarpRelay* (*RelayOfModule)();

TEST_F(Access, AnotherModuleOfTheProcessFindsTheSameRelay)
{
    HMODULE other = LoadLibraryA("jobrask_test_module.dll");
    ASSERT_NE(nullptr, other);
    auto find = reinterpret_cast<RelayOfModule>(GetProcAddress(other, "RelayOfModule"));
    ASSERT_NE(nullptr, find);
    // Both modules share one address space, so the two pointers can be compared directly. The
    // relay must be found before FreeLibrary, after which the function pointer is dead.
    CWarpRelay* found = find();
    EXPECT_EQ(relay, found);
    EXPECT_EQ(&host, found->GetParentWnd());
    FreeLibrary(other);
}

// The probe program in another process: its answers as its exit code.
DWORD RunProbe(const char* mode)
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string exe(path);
    // Takes the folder of the running test, so C:\\t\\tests.exe leads to C:\\t\\jobrask_probe.exe.
    // Without a separator, npos + 1 is 0 and the bare name remains.
    exe = exe.substr(0, exe.find_last_of("\\/") + 1) + "jobrask_probe.exe";
    // The program name comes first because the probe sees the command line as its arguments, the
    // mode being the second. The string must be writable, as CreateProcess takes a non-const
    // buffer.
    std::string line = "jobrask_probe.exe " + std::string(mode);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return 0xFFFF;
    // 0xFFFF means not started and 0xFFFE no exit code read. A probe still running after 30
    // seconds gives STILL_ACTIVE, 259. None of these can pass for an answer from 0 to 3.
    DWORD code = 0xFFFE;
    // The wait has a zero time-out and only polls, so this thread isn't blocked inside it while
    // the probe runs.
    PumpUntil([&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, 30000);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
}

// The answers are bits that add up: 0 is neither, 3 is both made and found.
TEST_F(Access, AnotherProcessGetsNoRelayAndCannotMakeOne)
{
    // The probe's code: 1 its MakeWarpRelay succeeded, 2 its GetWarpRelay found one.
    EXPECT_EQ(0u, RunProbe("make"));
    access.DeleteWarpRelay();
    // Without ours, the other process makes its own (and finds it, in its process only).
    EXPECT_EQ(3u, RunProbe("make"));
    EXPECT_FALSE(MappingExists("WARPRELAY_MAP")) << "the probe deleted it on its way out";
    ASSERT_TRUE(access.MakeWarpRelay(&host));
    relay = access.GetWarpRelay();
}

}  // namespace
