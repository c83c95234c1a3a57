// The stand-in password library as the engine sees it: loaded by path, resolved by plain
// entry-point names, and answering with the library's result codes.
#define VEMOPWD_NO_PROTOTYPES
#include "vemopwd.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Loads the password library from the folder of the running test program and calls it only through
// looked-up function pointers. One shared name table ties the parts together: the variant checks
// read a bit mask against its order, and the fixture resolves it into an array whose indices the
// call wrappers pick by set number. The fixture loads the library before each test and frees it
// afterwards, so within a test the steps build on each other's entries and their order matters.
std::string BinFolder()
{
    char path[MAX_PATH];
    // A null module handle asks for the path of the running program; n is the length without the
    // NUL.
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path, n);
    // The trailing separator is kept, so callers append a relative path directly. With no
    // separator, npos + 1 wraps to 0 and the folder is empty.
    return s.substr(0, s.find_last_of("\\/") + 1);
}

// Position is meaning here: 0-3 act on the connection set, 4-7 on the local set, 8-9 lock and
// unlock local entries, 10-13 act on the remote set. Reordering breaks both the masks and the
// wrappers' indices.
const char* const kAllNames[14] = {
    "TovRegisterPassword",        "TovModifyPassword",
    "TovUnRegisterPassword",      "TovUnRegisterAllPassword",
    "TovRegisterLocalPassword",   "TovModifyLocalPassword",
    "TovUnRegisterLocalPassword", "TovUnRegisterAllLocalPassword",
    "TovLockLocalPassword",       "TovUnLockLocalPassword",
    "TovRegisterRemotePassword",  "TovModifyRemotePassword",
    "TovUnRegisterRemotePassword", "TovUnRegisterAllRemotePassword"};

struct VariantCase {
    const char* path;     // under the bin folder
    unsigned exported;    // bit i: entry point i of kAllNames is there
};

class VariantExports : public ::testing::TestWithParam<VariantCase> {};

TEST_P(VariantExports, ResolvesExactlyItsEntryPointsByPlainName)
{
    HMODULE module = LoadLibraryA((BinFolder() + GetParam().path).c_str());
    // Ends the test on a failed load, so the lookups below don't run with a null handle.
    ASSERT_NE(module, nullptr) << GetParam().path;
    for (int i = 0; i < 14; ++i) {
        // For mask 0x3FF7 and i = 3 the shift gives 0x7FE, whose low bit is 0: that name must be
        // absent.
        bool expected = (GetParam().exported >> i) & 1;
        // Compares presence both ways, so an unexpected export fails just like a missing one.
        EXPECT_EQ(GetProcAddress(module, kAllNames[i]) != nullptr, expected) << kAllNames[i];
    }
    // The decorated names are not what the engine asks for.
    EXPECT_EQ(GetProcAddress(module, "TovRegisterPassword@12"), nullptr);
    FreeLibrary(module);
}

// 0x3FFF sets all 14 bits; 0x000F keeps only the four connection entry points; 0x3FF7 clears bit
// 3, TovUnRegisterAllPassword.
INSTANTIATE_TEST_SUITE_P(Variants, VariantExports,
                         ::testing::Values(VariantCase{"vemopwd.dll", 0x3FFF},
                                           VariantCase{"vemopwd-variants\\connonly\\vemopwd.dll", 0x000F},
                                           VariantCase{"vemopwd-variants\\nounregall\\vemopwd.dll", 0x3FF7}));

// The full library, loaded once per test and released afterwards, so each test starts empty.
class Standin : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_module = LoadLibraryA((BinFolder() + "vemopwd.dll").c_str());
        ASSERT_NE(m_module, nullptr);
        for (int i = 0; i < 14; ++i)
            m_proc[i] = GetProcAddress(m_module, kAllNames[i]);
    }
    void TearDown() override
    {
        // Runs even when the assertion in SetUp failed, hence the null check.
        if (m_module)
            FreeLibrary(m_module);
    }

    template <typename Proc>
    Proc As(int i)
    {
        // The cast checks nothing: Proc must match the signature and calling convention of entry
        // point i.
        return reinterpret_cast<Proc>(reinterpret_cast<void*>(m_proc[i]));
    }
    // set: 0 connection, 1 local, 2 remote.
    int Register(int set, const char* user, const char* pw, uint32_t app)
    {
        // The remote set starts at 10, not 8, because the lock pair sits between. Any set other
        // than 0 or 1 counts as remote.
        return As<VemopwdTwoTextProc>(set == 0 ? 0 : set == 1 ? 4 : 10)(user, pw, app);
    }
    int Modify(int set, const char* user, const char* pw, const char* next, uint32_t app)
    {
        return As<VemopwdThreeTextProc>(set == 0 ? 1 : set == 1 ? 5 : 11)(user, pw, next, app);
    }
    int UnRegister(int set, const char* user, const char* pw, uint32_t app)
    {
        return As<VemopwdTwoTextProc>(set == 0 ? 2 : set == 1 ? 6 : 12)(user, pw, app);
    }
    int UnRegisterAll(int set, uint32_t app)
    {
        return As<VemopwdAllProc>(set == 0 ? 3 : set == 1 ? 7 : 13)(app);
    }
    // Takes no set number: the lock pair exists for local entries only.
    int Lock(const char* user, const char* pw, uint32_t app)
    {
        return As<VemopwdTwoTextProc>(8)(user, pw, app);
    }
    int UnLock(const char* user, const char* pw, uint32_t app)
    {
        return As<VemopwdTwoTextProc>(9)(user, pw, app);
    }

    HMODULE m_module = nullptr;
    // Same indices as kAllNames; a name the library lacks leaves a null pointer that must not be
    // called.
    FARPROC m_proc[14] = {};
};

// One script per set: each set behaves the same for register, modify and unregister.
TEST_F(Standin, RegisterModifyUnregisterInEverySet)
{
    for (int set = 0; set < 3; ++set) {
        SCOPED_TRACE(set);
        EXPECT_EQ(Register(set, "taro", "pw1", 0x100), VEMOPWD_OK);
        // The password differs, yet the entry counts as existing: user and application alone
        // identify it.
        EXPECT_EQ(Register(set, "taro", "other", 0x100), VEMOPWD_USER_EXISTS);
        EXPECT_EQ(Register(set, "Taro", "pw1", 0x100), VEMOPWD_OK);  // case counts
        EXPECT_EQ(Register(set, "taro", "pw1", 0x200), VEMOPWD_OK);  // per application
        EXPECT_EQ(Modify(set, "hanako", "pw1", "pw2", 0x100), VEMOPWD_USER_NOT_FOUND);
        EXPECT_EQ(Modify(set, "taro", "PW1", "pw2", 0x100), VEMOPWD_WRONG_PASSWORD);
        EXPECT_EQ(Modify(set, "taro", "pw1", "pw2", 0x100), VEMOPWD_OK);
        // The old password failing here proves that the change above took effect.
        EXPECT_EQ(UnRegister(set, "taro", "pw1", 0x100), VEMOPWD_WRONG_PASSWORD);
        EXPECT_EQ(UnRegister(set, "taro", "pw2", 0x100), VEMOPWD_OK);
        EXPECT_EQ(UnRegister(set, "taro", "pw2", 0x100), VEMOPWD_USER_NOT_FOUND);
        // The other application's entry is untouched and still has the first password.
        EXPECT_EQ(UnRegister(set, "taro", "pw1", 0x200), VEMOPWD_OK);
    }
}

TEST_F(Standin, TheThreeSetsAreSeparate)
{
    ASSERT_EQ(Register(0, "u", "conn", 7), VEMOPWD_OK);
    EXPECT_EQ(UnRegister(1, "u", "conn", 7), VEMOPWD_USER_NOT_FOUND);
    EXPECT_EQ(UnRegister(2, "u", "conn", 7), VEMOPWD_USER_NOT_FOUND);
    // The same user and application again with another password; each set must later accept its
    // own, so none overwrote another.
    EXPECT_EQ(Register(1, "u", "local", 7), VEMOPWD_OK);
    EXPECT_EQ(Register(2, "u", "remote", 7), VEMOPWD_OK);
    EXPECT_EQ(UnRegister(0, "u", "conn", 7), VEMOPWD_OK);
    EXPECT_EQ(UnRegister(1, "u", "local", 7), VEMOPWD_OK);
    EXPECT_EQ(UnRegister(2, "u", "remote", 7), VEMOPWD_OK);
}

TEST_F(Standin, ArgumentsRefused)
{
    // One character past the limit is refused, while a text of exactly VEMOPWD_MAX_TEXT is
    // accepted.
    std::string longText(VEMOPWD_MAX_TEXT + 1, 'x');
    std::string longest(VEMOPWD_MAX_TEXT, 'x');
    struct {
        const char* user;
        const char* pw;
        uint32_t app;
        int expected;
    } cases[] = {
        {"u", "p", 0, VEMOPWD_BAD_APPID},
        {"", "p", 1, VEMOPWD_ERROR},
        {nullptr, "p", 1, VEMOPWD_ERROR},
        {longText.c_str(), "p", 1, VEMOPWD_ERROR},
        {"u", longText.c_str(), 1, VEMOPWD_ERROR},
        {longest.c_str(), longest.c_str(), 1, VEMOPWD_OK},
        {"v", nullptr, 1, VEMOPWD_OK},  // no password is the empty password
    };
    for (const auto& c : cases) {
        // Cuts the very long names to 8 characters in the trace, and avoids building a string from
        // a null pointer.
        SCOPED_TRACE(c.user ? std::string(c.user).substr(0, 8) : "(null)");
        for (int set = 0; set < 3; ++set)
            EXPECT_EQ(Register(set, c.user, c.pw, c.app), c.expected) << set;
    }
    EXPECT_EQ(UnRegister(0, "v", "", 1), VEMOPWD_OK);
    // "u" was never registered, since every row using it was refused; getting VEMOPWD_ERROR rather
    // than "not found" shows that arguments are checked before the lookup.
    EXPECT_EQ(Modify(0, "u", "p", longText.c_str(), 1), VEMOPWD_ERROR);
    EXPECT_EQ(UnRegisterAll(0, 0), VEMOPWD_BAD_APPID);
    EXPECT_EQ(Lock("u", "p", 0), VEMOPWD_BAD_APPID);
}

TEST_F(Standin, UnRegisterAllDropsOneApplicationOfOneSet)
{
    for (int set = 0; set < 3; ++set) {
        ASSERT_EQ(Register(set, "a", "1", 10), VEMOPWD_OK);
        ASSERT_EQ(Register(set, "b", "2", 10), VEMOPWD_OK);
        ASSERT_EQ(Register(set, "a", "1", 11), VEMOPWD_OK);
    }
    EXPECT_EQ(UnRegisterAll(1, 10), VEMOPWD_OK);
    EXPECT_EQ(UnRegisterAll(1, 10), VEMOPWD_OK);  // nothing left is not a failure
    EXPECT_EQ(UnRegister(1, "a", "1", 10), VEMOPWD_USER_NOT_FOUND);
    EXPECT_EQ(UnRegister(1, "b", "2", 10), VEMOPWD_USER_NOT_FOUND);
    EXPECT_EQ(UnRegister(1, "a", "1", 11), VEMOPWD_OK);
    // Same application number in another set: the entries dropped from set 1 must still be here.
    EXPECT_EQ(UnRegister(0, "b", "2", 10), VEMOPWD_OK);
    EXPECT_EQ(UnRegister(2, "b", "2", 10), VEMOPWD_OK);
}

TEST_F(Standin, SecretLockHoldsALocalEntryUntilUnlocked)
{
    ASSERT_EQ(Register(1, "u", "pw", 5), VEMOPWD_OK);
    EXPECT_EQ(Lock("x", "pw", 5), VEMOPWD_USER_NOT_FOUND);
    EXPECT_EQ(Lock("u", "bad", 5), VEMOPWD_WRONG_PASSWORD);
    EXPECT_EQ(Lock("u", "pw", 6), VEMOPWD_USER_NOT_FOUND);  // another application's view
    EXPECT_EQ(Lock("u", "pw", 5), VEMOPWD_OK);
    // The password is right, so only the lock can cause the refusal.
    EXPECT_EQ(Modify(1, "u", "pw", "new", 5), VEMOPWD_LOCKED);
    EXPECT_EQ(UnRegister(1, "u", "pw", 5), VEMOPWD_LOCKED);
    EXPECT_EQ(Register(1, "u", "pw", 5), VEMOPWD_USER_EXISTS);
    EXPECT_EQ(UnLock("u", "bad", 5), VEMOPWD_WRONG_PASSWORD);
    EXPECT_EQ(UnLock("u", "pw", 5), VEMOPWD_OK);
    EXPECT_EQ(Modify(1, "u", "pw", "new", 5), VEMOPWD_OK);
    EXPECT_EQ(Lock("u", "new", 5), VEMOPWD_OK);
    // An application that leaves takes its locked entries with it.
    EXPECT_EQ(UnRegisterAll(1, 5), VEMOPWD_OK);
    // "Not found" instead of a password or lock result shows that the entry itself is gone.
    EXPECT_EQ(UnLock("u", "new", 5), VEMOPWD_USER_NOT_FOUND);
}

TEST_F(Standin, DoubleByteUserNamesAreComparedByteForByte)
{
    // "表" is 0x95 0x5C in code page 932: its trail byte is a backslash.
    const char hyo[] = "\x95\x5C";
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, "a"
    // would join 5C as \x5Ca.
    const char hyoA[] = "\x95\x5C" "a";
    EXPECT_EQ(Register(0, hyo, "p", 3), VEMOPWD_OK);
    EXPECT_EQ(Register(0, hyoA, "p", 3), VEMOPWD_OK);
    // A lone lead byte is a third distinct name, although both others begin with it.
    EXPECT_EQ(Register(0, "\x95", "p", 3), VEMOPWD_OK);
    EXPECT_EQ(UnRegister(0, hyo, "p", 3), VEMOPWD_OK);
    EXPECT_EQ(UnRegister(0, hyo, "p", 3), VEMOPWD_USER_NOT_FOUND);
    EXPECT_EQ(UnRegister(0, hyoA, "p", 3), VEMOPWD_OK);
}

}  // namespace
