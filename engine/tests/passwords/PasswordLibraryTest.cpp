// The password-library bridge over a fake library: loading and releasing, what each bridge
// passes, and that no text handed to the library reaches the diagnostic channels.
#include "PasswordLibrary.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "FakePasswordLibrary.h"
#include "PETrace.h"

namespace {

// Calls the bridge functions directly, with only a fake platform beneath them and no engine or
// connected application.
class PasswordBridge : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakePasswordLibrary::Reset();
        Serve();
    }
    // The loaded library is state of the bridge that outlives the fixture. Unloading when nothing
    // is loaded just answers 2, so this is correct after each test.
    void TearDown() override { TerminatePassword(); }

    // The fake library under "vemopwd.dll", without the names in missing.
    void Serve(const std::set<std::string>& missing = {})
    {
        // Tests call Serve again to swap the set of functions under the same name. A library that
        // is already loaded keeps the functions it resolved, so the swap comes before the next
        // InitiatePassword.
        platform.AddLibrary("vemopwd.dll", FakePasswordLibrary::Entries(missing));
    }
    // Builds the identifier the bridges take; its number is what should arrive at the library as
    // the application number.
    PEID App(uint32_t value) { return PEID::Make(PEKinda, PENumber(value), 0); }

    FakePlatform platform;
};

// The expected results are 0 for loaded, 2 for a file that is not found and 3 for a library that
// lacks a required function.
struct LoadCase {
    const char* title;
    const char* fileName;
    std::set<std::string> missing;
    int expected;
    bool loaded;
};

// The four connection functions are required, the ten local and remote ones optional: without all
// ten the load still answers 0, while a single missing connection function gives 3.
TEST_F(PasswordBridge, InitiateResults)
{
    const LoadCase cases[] = {
        {"everything there", "vemopwd.dll", {}, 0, true},
        {"not found", "nothere.dll", {}, 2, false},
        {"no file name", nullptr, {}, 2, false},
        {"local and remote missing", "vemopwd.dll",
         {"TovRegisterLocalPassword", "TovModifyLocalPassword", "TovUnRegisterLocalPassword",
          "TovUnRegisterAllLocalPassword", "TovLockLocalPassword", "TovUnLockLocalPassword",
          "TovRegisterRemotePassword", "TovModifyRemotePassword", "TovUnRegisterRemotePassword",
          "TovUnRegisterAllRemotePassword"},
         0, true},
        {"first missing", "vemopwd.dll", {"TovRegisterPassword"}, 3, false},
        {"fourth missing", "vemopwd.dll", {"TovUnRegisterAllPassword"}, 3, false},
        // Names are looked up exactly: the decorated or another spelling is not the entry.
        {"modify under its bridge name only", "vemopwd.dll", {"TovModifyPassword"}, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Serve(c.missing);
        // Keeps releases from earlier cases out of the check below.
        platform.released.clear();
        EXPECT_EQ(InitiatePassword(c.fileName), c.expected);
        EXPECT_EQ(IsPasswordLibraryLoaded(), c.loaded);
        // The module was already open when the missing name was noticed, so a failed load must
        // give it back exactly once.
        if (c.expected == 3) {
            EXPECT_EQ(platform.released, std::vector<std::string>{"vemopwd.dll"});
        }
        // Also returns the bridge to the unloaded state for the next case. After a failed load
        // nothing is held, so the answer is 2.
        EXPECT_EQ(TerminatePassword(), c.loaded ? 0 : 2);
    }
}

// The second call must answer 1 before it goes to the platform. "other.dll" is not served, so an
// attempt to load it would show in the list of loads, and the first library must still take calls
// afterwards.
TEST_F(PasswordBridge, SecondInitiateKeepsTheFirstLibrary)
{
    ASSERT_EQ(InitiatePassword("vemopwd.dll"), 0);
    EXPECT_EQ(InitiatePassword("other.dll"), 1);
    EXPECT_EQ(platform.loads, std::vector<std::string>{"vemopwd.dll"});
    EXPECT_TRUE(IsPasswordLibraryLoaded());
    EXPECT_EQ(TovRegisterPassword("u", "p", App(1)), 0);
    EXPECT_EQ(FakePasswordLibrary::calls.size(), 1u);
}

// Once the library is released, for whatever reason, no bridge may call into it.
TEST_F(PasswordBridge, NoCallReachesAReleasedLibrary)
{
    // Two ways to end up released: a normal unload, and a load that fails halfway. The second is
    // the subtle one, since function pointers already stored would still point into the released
    // module.
    std::function<void()> releases[] = {
        [this] {
            Serve();
            ASSERT_EQ(InitiatePassword("vemopwd.dll"), 0);
            EXPECT_EQ(TerminatePassword(), 0);
        },
        // The first three were resolved before the fourth was found missing.
        [this] {
            Serve({"TovUnRegisterAllPassword"});
            EXPECT_EQ(InitiatePassword("vemopwd.dll"), 3);
        },
    };
    for (auto& release : releases) {
        release();
        FakePasswordLibrary::calls.clear();
        // The fake would answer 0, so the 3 expected below can come only from the bridge itself.
        FakePasswordLibrary::result = 0;
        EXPECT_EQ(TovRegisterPassword("u", "p", App(1)), 3);
        // The bridge is spelt TovModifyPasswd, while the function it looks up in the library is
        // TovModifyPassword.
        EXPECT_EQ(TovModifyPasswd("u", "p", "q", App(1)), 3);
        EXPECT_EQ(TovUnRegisterPassword("u", "p", App(1)), 3);
        EXPECT_EQ(TovUnRegisterAllPassword(App(1)), 3);
        EXPECT_EQ(TovLockLocalPassword("u", "p", App(1)), 3);
        EXPECT_EQ(TovUnRegisterAllRemotePassword(App(1)), 3);
        EXPECT_TRUE(FakePasswordLibrary::calls.empty());
        // Nothing is loaded after either path, so there is nothing left to unload.
        EXPECT_EQ(TerminatePassword(), 2);
    }
}

TEST_F(PasswordBridge, MissingOptionalEntryAnswersThreeWithoutACall)
{
    // One optional function is taken from the local group and one from the remote group; the
    // neighbours stay.
    Serve({"TovLockLocalPassword", "TovModifyRemotePassword"});
    ASSERT_EQ(InitiatePassword("vemopwd.dll"), 0);
    FakePasswordLibrary::result = 0;
    EXPECT_EQ(TovLockLocalPassword("u", "p", App(1)), 3);
    EXPECT_EQ(TovModifyRemotePasswd("u", "p", "q", App(1)), 3);
    EXPECT_TRUE(FakePasswordLibrary::calls.empty());
    // A gap disables only its own bridge: unlocking still reaches the library and is the single
    // call recorded.
    EXPECT_EQ(TovUnLockLocalPassword("u", "p", App(1)), 0);
    EXPECT_EQ(FakePasswordLibrary::calls.size(), 1u);
}

// The lambda hides the different argument lists behind one signature that takes just the
// application. texts tells how many of "t1", "t2" and "t3" should arrive.
struct BridgeCase {
    const char* name;         // the bridge's log name
    int entry;                // the entry point it calls
    std::function<int(const PEID&)> call;
    int texts;
};

// Checks the wiring of the bridges one by one. Distinct texts make a swapped argument visible, and
// the entry number reveals a bridge tied to the wrong function.
TEST_F(PasswordBridge, EachBridgeCallsItsEntryWithTextsInOrderAndTheWindowValue)
{
    ASSERT_EQ(InitiatePassword("vemopwd.dll"), 0);
    const BridgeCase cases[] = {
        {"TovRegisterPassword", 0, [](const PEID& a) { return TovRegisterPassword("t1", "t2", a); }, 2},
        {"TovModifyPasswd", 1, [](const PEID& a) { return TovModifyPasswd("t1", "t2", "t3", a); }, 3},
        {"TovUnRegisterPassword", 2, [](const PEID& a) { return TovUnRegisterPassword("t1", "t2", a); }, 2},
        {"TovUnRegisterAllPassword", 3, [](const PEID& a) { return TovUnRegisterAllPassword(a); }, 0},
        {"TovRegisterLocalPassword", 4, [](const PEID& a) { return TovRegisterLocalPassword("t1", "t2", a); }, 2},
        {"TovModifyLocalPasswd", 5, [](const PEID& a) { return TovModifyLocalPasswd("t1", "t2", "t3", a); }, 3},
        {"TovUnRegisterLocalPassword", 6, [](const PEID& a) { return TovUnRegisterLocalPassword("t1", "t2", a); }, 2},
        {"TovUnRegisterAllLocalPassword", 7, [](const PEID& a) { return TovUnRegisterAllLocalPassword(a); }, 0},
        {"TovLockLocalPassword", 8, [](const PEID& a) { return TovLockLocalPassword("t1", "t2", a); }, 2},
        {"TovUnLockLocalPassword", 9, [](const PEID& a) { return TovUnLockLocalPassword("t1", "t2", a); }, 2},
        {"TovRegisterRemotePassword", 10, [](const PEID& a) { return TovRegisterRemotePassword("t1", "t2", a); }, 2},
        {"TovModifyRemotePasswd", 11, [](const PEID& a) { return TovModifyRemotePasswd("t1", "t2", "t3", a); }, 3},
        {"TovUnRegisterRemotePassword", 12, [](const PEID& a) { return TovUnRegisterRemotePassword("t1", "t2", a); }, 2},
        {"TovUnRegisterAllRemotePassword", 13, [](const PEID& a) { return TovUnRegisterAllRemotePassword(a); }, 0},
    };
    // A window handle value above the identifier range still passes unchanged.
    const uint32_t window = 0x0001F0A4;
    int answer = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePasswordLibrary::calls.clear();
        // Results pass unchanged, also ones the engine does not know.
        FakePasswordLibrary::result = answer;
        PETraceCapture capture;
        EXPECT_EQ(c.call(App(window)), answer);
        // Gives each bridge a different result: the first thirteen get 0 to 12 and the last gets
        // -1. A bridge that returned a fixed value or altered the result would be noticed.
        answer = answer == 12 ? -1 : answer + 1;
        ASSERT_EQ(FakePasswordLibrary::calls.size(), 1u);
        const FakePasswordCall& call = FakePasswordLibrary::calls[0];
        EXPECT_EQ(call.entry, c.entry);
        EXPECT_EQ(call.appId, window);
        std::vector<std::string> expected;
        const char* all[] = {"t1", "t2", "t3"};
        for (int i = 0; i < c.texts; ++i)
            expected.push_back(all[i]);
        EXPECT_EQ(call.texts, expected);
        // The comparison is exact, so the line holds the bridge's name and nothing of the texts or
        // the result, and the second channel stays empty.
        EXPECT_EQ(capture.Text(1), std::string("[Global]") + c.name + "\n\r");
        EXPECT_EQ(capture.Text(2), "");
    }
}

// Each call first writes its own name, then one more line if it did nothing or failed; success
// adds none. The six calls therefore give ten lines, in the order of the calls.
TEST_F(PasswordBridge, LoadingLines)
{
    PETraceCapture capture;
    EXPECT_EQ(InitiatePassword("nothere.dll"), 2);
    EXPECT_EQ(InitiatePassword("vemopwd.dll"), 0);
    EXPECT_EQ(InitiatePassword("vemopwd.dll"), 1);
    EXPECT_EQ(TerminatePassword(), 0);
    EXPECT_EQ(TerminatePassword(), 2);
    // Swapped in while nothing is loaded, and without the third required function, so the last
    // load finds the file but fails on its functions.
    Serve({"TovUnRegisterPassword"});
    EXPECT_EQ(InitiatePassword("vemopwd.dll"), 3);
    EXPECT_EQ(capture.Text(1),
              "[Global]InitiatePassword\n\r"
              "[Global]パスワード dll が見つからない。\n\r"
              "[Global]InitiatePassword\n\r"
              "[Global]InitiatePassword\n\r"
              "[Global]パスワード dll がロードされているので何もしない。\n\r"
              "[Global]TerminatePassword\n\r"
              "[Global]TerminatePassword\n\r"
              "[Global]パスワード dll がロードされていないので何もしない。\n\r"
              "[Global]InitiatePassword\n\r"
              "[Global]関数がロードできない。\n\r");
}

}  // namespace
