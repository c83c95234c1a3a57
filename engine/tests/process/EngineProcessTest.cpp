/*
 * Starts real programs from the test program's own folder and checks from outside how they react
 * to a second start and to their command line. A Process holds one child and ends it when it goes
 * out of scope, so a failed assertion leaves no engine behind. The engine is observed through its
 * top-level window, the probe through its exit code. That window is looked up by class and title,
 * not by process, so these tests need a desktop with no other engine and must not run side by
 * side.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps the trailing separator, so a program name can be appended directly: C:\bin\test.exe gives
// C:\bin\.
std::string BinDir()
{
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string dir(path, n);
    return dir.substr(0, dir.find_last_of("\\/") + 1);
}

HWND FindEngine() { return FindWindowA("TOVEngineWClass", "TOVEngine"); }

// A program of the bin folder, started with exactly the given command line.
class Process {
public:
    Process(const std::string& program, const std::string& commandLine)
    {
        // The program is named by its full path, apart from the command line, so quotes and
        // trailing blanks in the line reach the child unchanged.
        const std::string path = BinDir() + program;
        std::vector<char> line(commandLine.begin(), commandLine.end());
        line.push_back(0);
        STARTUPINFOA si;
        ZeroMemory(&si, sizeof si);
        si.cb = sizeof si;
        ZeroMemory(&m_info, sizeof m_info);
        m_started = CreateProcessA(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0,
                                   nullptr, BinDir().c_str(), &si, &m_info) != 0;
    }
    ~Process()
    {
        if (!m_started)
            return;
        if (WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT) {
            // Termination is only requested here; the wait that follows lets the process really
            // end before the next test looks for an engine window.
            TerminateProcess(m_info.hProcess, 99);
            WaitForSingleObject(m_info.hProcess, 10000);
        }
        CloseHandle(m_info.hThread);
        CloseHandle(m_info.hProcess);
    }
    bool Started() const { return m_started; }
    DWORD Id() const { return m_info.dwProcessId; }
    bool Running() const { return WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT; }
    // Waits (bounded) for the end; true with its exit code when it ended.
    bool Ended(DWORD& exitCode, DWORD waitMs = 30000) const
    {
        // On a timeout exitCode stays untouched, which is why callers preset it to 1234, a value
        // they do not expect.
        if (WaitForSingleObject(m_info.hProcess, waitMs) != WAIT_OBJECT_0)
            return false;
        return GetExitCodeProcess(m_info.hProcess, &exitCode) != 0;
    }
    // Waits (bounded) for a window of the engine that belongs to this process.
    HWND EngineWindow(DWORD waitMs = 30000) const
    {
        for (DWORD waited = 0; waited <= waitMs; waited += 50) {
            HWND window = FindEngine();
            DWORD owner = 0;
            // A window of another engine does not count: the loop keeps looking every 50 ms until
            // the owner is this process, the process ends or the time is up.
            if (window && GetWindowThreadProcessId(window, &owner) && owner == Id())
                return window;
            if (!Running())
                return nullptr;
            Sleep(50);
        }
        return nullptr;
    }

private:
    bool m_started = false;
    PROCESS_INFORMATION m_info;
};

bool Answers(HWND window)
{
    DWORD_PTR result = 0;
    // WM_NULL asks for no action, so a non-zero result only shows that the window's thread still
    // handles messages.
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &result) != 0;
}

class EngineProcessTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test takes a foreign engine for
    // its own.
    void SetUp() override { ASSERT_EQ(nullptr, FindEngine()) << "an engine is already running"; }
};

} // namespace

TEST_F(EngineProcessTest, SecondEngineExitsAndLeavesTheFirst)
{
    Process first("tov3.exe", "tov3.exe");
    ASSERT_TRUE(first.Started());
    const HWND window = first.EngineWindow();
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(Answers(window));

    Process second("tov3.exe", "tov3.exe");
    ASSERT_TRUE(second.Started());
    DWORD exitCode = 1234;
    ASSERT_TRUE(second.Ended(exitCode));
    EXPECT_EQ(0u, exitCode);

    // The first engine must keep the same window and process, and still answer, after the second
    // has come and gone.
    EXPECT_TRUE(first.Running());
    EXPECT_EQ(window, FindEngine());
    DWORD owner = 0;
    GetWindowThreadProcessId(FindEngine(), &owner);
    EXPECT_EQ(first.Id(), owner);
    EXPECT_TRUE(Answers(window));
}

TEST_F(EngineProcessTest, EngineRunsWhateverItsCommandLine)
{
    const char* const lines[] = {"tov3.exe SUPERNAK", "tov3.exe SUPERNAK ", "tov3.exe supernak",
                                 "tov3.exe \"SUPERNAK\""};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        // Lives for one pass only: its destructor ends this engine before the next line is tried.
        Process engine("tov3.exe", line);
        ASSERT_TRUE(engine.Started());
        const HWND window = engine.EngineWindow();
        ASSERT_NE(nullptr, window);
        EXPECT_TRUE(Answers(window));
        EXPECT_TRUE(IsWindow(window));
        EXPECT_FALSE(IsWindowVisible(window));
    }
    // Each engine above was ended with its process; none is left.
    for (int i = 0; i < 200 && FindEngine(); ++i)
        Sleep(50);
    EXPECT_EQ(nullptr, FindEngine());
}

TEST_F(EngineProcessTest, SuperNakOnlyForTheExactCommandLine)
{
    const struct {
        const char* line;
        DWORD superNak;
    } cases[] = {
        {"cmdline_probe.exe SUPERNAK", 1},
        // The runtime skips the blanks between the program name and its arguments.
        {"cmdline_probe.exe   SUPERNAK", 1},
        {"cmdline_probe.exe SUPERNAK ", 0},
        {"cmdline_probe.exe supernak", 0},
        {"cmdline_probe.exe SuperNak", 0},
        {"cmdline_probe.exe \"SUPERNAK\"", 0},
        {"cmdline_probe.exe SUPERNAK X", 0},
        {"cmdline_probe.exe", 0},
        {"\"cmdline_probe.exe\" SUPERNAK", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Process probe("cmdline_probe.exe", c.line);
        ASSERT_TRUE(probe.Started());
        DWORD exitCode = 1234;
        ASSERT_TRUE(probe.Ended(exitCode));
        // The probe ends by itself with 1 or 0, so the exit code is compared directly with the
        // table.
        EXPECT_EQ(c.superNak, exitCode);
    }
}
