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

TEST_F(StandinApps, PasswordsOfAnApplicationGoWhenItLeaves)
{
    ASSERT_EQ(e.Connect(kA), 1u);
    EXPECT_EQ(Ask(kA, 0x2112, {"user", "conn"}), "RPL");
    EXPECT_EQ(Ask(kA, 0x2115, {"user", "local"}), "RPL");
    EXPECT_EQ(Ask(kA, 0x211B, {"user", "local"}), "RPL");   // locked entries go as well
    EXPECT_EQ(Ask(kA, 0x2118, {"user", "remote"}), "RPL");
    EXPECT_EQ(Ask(kB, 0x2112, {"user", "of B"}), "RPL");
    EXPECT_EQ(Ask(kA, 0x2112, {"user", "conn"}), "CMD_40");
    e.Terminate(kA);

    // The same window connects again: nothing of its first connection is left.
    ASSERT_EQ(e.Connect(kA), 1u);
    EXPECT_EQ(Ask(kA, 0x2114, {"user", "conn"}), "CMD_41");
    EXPECT_EQ(Ask(kA, 0x2112, {"user", "conn"}), "RPL");
    EXPECT_EQ(Ask(kA, 0x2115, {"user", "local"}), "RPL");
    EXPECT_EQ(Ask(kA, 0x2118, {"user", "remote"}), "RPL");
    // The other application's password stays.
    EXPECT_EQ(Ask(kB, 0x2112, {"user", "again"}), "CMD_40");
    EXPECT_EQ(Ask(kB, 0x2114, {"user", "of B"}), "RPL");
}

}  // namespace
