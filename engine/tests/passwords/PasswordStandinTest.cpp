// The password bridge over the real stand-in library and its variants, loaded through the
// Windows platform: what the engine gets for each library it may find.
#include "PasswordLibrary.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "PETrace.h"
#include "PEWinPlatform.h"

namespace {

// Cuts the running executable's own path after its last separator and keeps the backslash, so a
// file name can be appended: "C:\b\t.exe" gives "C:\b\". With no separator, npos + 1 is 0 and the
// result is empty.
std::string BinFolder()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path, n);
    return s.substr(0, s.find_last_of("\\/") + 1);
}

std::string Variant(const char* name)
{
    return BinFolder() + "vemopwd-variants\\" + name + "\\vemopwd.dll";
}

class StandinBridge : public ::testing::Test {
protected:
    void SetUp() override { m_previous = InstallPlatform(&WinPlatform()); }
    void TearDown() override
    {
        // The library is released while the platform that loaded it is still installed; the
        // previous platform goes back afterwards.
        TerminatePassword();
        InstallPlatform(m_previous);
    }
    PEID App(uint32_t window) { return MakeIDa(PENumber(window), 0); }

    PEPlatform* m_previous = nullptr;
};

TEST_F(StandinBridge, LoadsTheLibraryBesideTheEngineByItsFileName)
{
    ASSERT_EQ(InitiatePassword("vemopwd.dll"), 0);
    const PEID app = App(0x10024);
    EXPECT_EQ(TovRegisterPassword("user", "secret", app), 0);
    // The steps build on one another: the user is already registered, so the second try gets 4.
    // After the change below the entry answers to "next", which the last step names again once
    // unregister-all has removed it.
    EXPECT_EQ(TovRegisterPassword("user", "secret", app), 4);
    EXPECT_EQ(TovModifyPasswd("user", "wrong", "next", app), 6);
    EXPECT_EQ(TovModifyPasswd("user", "secret", "next", app), 0);
    EXPECT_EQ(TovUnRegisterPassword("nobody", "next", app), 5);
    EXPECT_EQ(TovRegisterLocalPassword("user", "local", app), 0);
    EXPECT_EQ(TovLockLocalPassword("user", "local", app), 0);
    // The entry was locked one step earlier, so the change is refused with 9 although the old
    // password is right.
    EXPECT_EQ(TovModifyLocalPasswd("user", "local", "x", app), 9);
    EXPECT_EQ(TovUnLockLocalPassword("user", "local", app), 0);
    EXPECT_EQ(TovRegisterRemotePassword("user", "remote", MakeIDa(PENumber(0u), 0)), 8);
    EXPECT_EQ(TovUnRegisterAllPassword(app), 0);
    EXPECT_EQ(TovUnRegisterPassword("user", "next", app), 5);
}

struct VariantCase {
    const char* title;
    std::string path;
    int initiate;
    int registerResult;   // TovRegisterPassword afterwards
    int lockResult;       // TovLockLocalPassword on a user registered in the local set
};

TEST_F(StandinBridge, EachLibraryTheEngineMayFind)
{
    const VariantCase cases[] = {
        {"full", BinFolder() + "vemopwd.dll", 0, 0, 0},
        {"connection functions only", Variant("connonly"), 0, 0, 3},
        // Three of the four required functions were resolved before the library was let go:
        // nothing may call them afterwards.
        {"without unregister-all", Variant("nounregall"), 3, 3, 3},
        {"no such file", Variant("absent"), 2, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(InitiatePassword(c.path.c_str()), c.initiate);
        EXPECT_EQ(TovRegisterPassword("u", "p", App(77)), c.registerResult);
        // Gives the lock below an entry to find; its own result differs by library and is left
        // unchecked.
        TovRegisterLocalPassword("u", "p", App(77));
        EXPECT_EQ(TovLockLocalPassword("u", "p", App(77)), c.lockResult);
        // Each round has to release its library, since InitiatePassword answers 1 while one is
        // loaded. After a failed load there is nothing to release and the answer is 2.
        EXPECT_EQ(TerminatePassword(), c.initiate == 0 ? 0 : 2);
    }
}

TEST_F(StandinBridge, ASecondLibraryIsNotLoadedOverTheFirst)
{
    ASSERT_EQ(InitiatePassword(Variant("connonly").c_str()), 0);
    EXPECT_EQ(InitiatePassword("vemopwd.dll"), 1);
    // The answer 3 shows that the first library, which has no lock function, is still the one in
    // use.
    EXPECT_EQ(TovLockLocalPassword("u", "p", App(1)), 3);
}

TEST_F(StandinBridge, NoTextReachesTheDiagnosticChannels)
{
    ASSERT_EQ(InitiatePassword("vemopwd.dll"), 0);
    PETraceCapture capture;
    const PEID app = App(0x2468);
    TovRegisterPassword("alice", "Hunter2-secret", app);
    TovModifyPasswd("alice", "Hunter2-secret", "Next-secret", app);
    TovRegisterLocalPassword("alice", "Local-secret", app);
    TovLockLocalPassword("alice", "Local-secret", app);
    TovUnRegisterPassword("alice", "Next-secret", app);
    const std::string all = capture.Text(1) + capture.Text(2);
    // Proves that the capture holds the calls; with an empty capture the searches below would pass
    // without testing anything.
    EXPECT_NE(all.find("TovModifyPasswd"), std::string::npos);
    for (const char* secret : {"alice", "Hunter2", "Next-secret", "Local-secret"})
        EXPECT_EQ(all.find(secret), std::string::npos) << secret;
}

}  // namespace
