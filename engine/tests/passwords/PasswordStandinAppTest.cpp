// Applications at the engine with the real stand-in library behind the password commands:
// what an application registered goes with it when it leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineHarness.h"
#include "PasswordLibrary.h"
#include "PEWinPlatform.h"

using namespace tovclient;

namespace {

const PEWindow kA = 0x00010100;
const PEWindow kB = 0x00020200;

class StandinApps : public ::testing::Test {
protected:
    // The library is loaded and released through the Windows platform; everything else
    // runs on the harness's in-memory platform.
    void SetUp() override
    {
        PEPlatform* harness = InstallPlatform(&WinPlatform());
        const int loaded = InitiatePassword("vemopwd.dll");
        InstallPlatform(harness);
        ASSERT_EQ(loaded, 0);
        ASSERT_EQ(e.Connect(kB), 1u);   // keeps the engine from closing when kA leaves
    }
    void TearDown() override
    {
        PEPlatform* harness = InstallPlatform(&WinPlatform());
        TerminatePassword();
        InstallPlatform(harness);
    }

    std::string Ask(PEWindow w, uint16_t code, const std::vector<std::string>& texts)
    {
        ClientPacket p;
        p.code = code;
        for (const std::string& t : texts)
            p.records.push_back(ClientRecord::Text(t));
        ClientPacket answer;
        EXPECT_EQ(e.Request(w, p).answer, 1);
        EXPECT_TRUE(e.Take(w, answer));
        return answer.IsError() ? answer.ErrorName() : CodeName(answer.code);
    }

    EngineHarness e;
};

// Whether the application leaves with TERMINATE, its window goes without it (noticed on the
// tick), or its window handle is taken by a new process that connects with it.
TEST_F(StandinApps, PasswordsOfAnApplicationGoWhenItLeaves)
{
    enum Way { TERMINATE, WINDOW_GONE, HANDLE_REUSED };
    for (Way way : {TERMINATE, WINDOW_GONE, HANDLE_REUSED}) {
        e.platform.deadWindows.clear();
        e.platform.windowProcess[kA] = 10 + way;
        ASSERT_EQ(e.Connect(kA), 1u) << way;
        EXPECT_EQ(Ask(kA, 0x2112, {"user", "conn"}), "RPL") << way;
        EXPECT_EQ(Ask(kA, 0x2115, {"user", "local"}), "RPL") << way;
        EXPECT_EQ(Ask(kA, 0x211B, {"user", "local"}), "RPL") << way;   // locked entries go as well
        EXPECT_EQ(Ask(kA, 0x2118, {"user", "remote"}), "RPL") << way;
        EXPECT_EQ(Ask(kB, 0x2112, {"user", "of B"}), "RPL") << way;
        EXPECT_EQ(Ask(kA, 0x2112, {"user", "conn"}), "CMD_40") << way;
        switch (way) {
        case TERMINATE: e.Terminate(kA); break;
        case WINDOW_GONE:
            e.platform.deadWindows.insert(kA);
            e.Tick();
            e.platform.deadWindows.clear();
            break;
        case HANDLE_REUSED: e.platform.windowProcess[kA] = 20; break;  // connects below
        }

        // The same window connects again: nothing of its first connection is left.
        ASSERT_EQ(e.Connect(kA), 1u) << way;
        EXPECT_EQ(Ask(kA, 0x2114, {"user", "conn"}), "CMD_41") << way;
        EXPECT_EQ(Ask(kA, 0x2112, {"user", "conn"}), "RPL") << way;
        EXPECT_EQ(Ask(kA, 0x2115, {"user", "local"}), "RPL") << way;
        EXPECT_EQ(Ask(kA, 0x2118, {"user", "remote"}), "RPL") << way;
        // The other application's password stays.
        EXPECT_EQ(Ask(kB, 0x2112, {"user", "again"}), "CMD_40") << way;
        EXPECT_EQ(Ask(kB, 0x2114, {"user", "of B"}), "RPL") << way;
        e.Terminate(kA);
    }
}

}  // namespace
