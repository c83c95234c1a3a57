/*
 * Runs the application class in a separate process for each case and judges it by the exit code
 * alone.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives the child's exit code, or 0xFFFFFFFF if it did not start and 0xFFFFFFFE if it was stopped
// after 60 seconds.
DWORD RunHost(const char* args)
{
    std::string cmd = std::string("classlib_test_host.exe ") + args;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return 0xFFFFFFFF;
    DWORD code = 0xFFFFFFFE;
    if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &code);
    else
        TerminateProcess(pi.hProcess, 0xFFFFFFFD);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
}

TEST(HostTest, ApplicationClassAloneRunsTheWholeLife)
{
    EXPECT_EQ(23u, RunHost("run"));
}

TEST(HostTest, FailedInitInstanceEndsWithExitInstance)
{
    EXPECT_EQ(7u, RunHost("fail"));
}

}  // namespace
