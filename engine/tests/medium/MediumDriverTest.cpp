/*
 * Loads small driver DLLs through CreateMedium and checks which are accepted, what reaches them
 * and what remains after a medium is destroyed. A driver is found as "CMA" plus the medium name
 * plus ".DLL" and writes the calls it receives into a journal, which the tests read through its
 * exported functions. The fixture installs the Windows platform and sets the machine number and
 * window that later appear in those journals. A driver can stay loaded after its medium is gone,
 * so a test resets the journal before relying on it.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CmaStandin.h"
#include "EngineGlobals.h"
#include "PEMedium.h"
#include "PERegistry.h"
#include "PETrace.h"
#include "PEWinPlatform.h"

namespace {

// GetModuleHandleA only looks up a module and never loads it, so asking for the journal does not
// change what the tests observe.
std::string Journal(const char* file)
{
    HMODULE module = GetModuleHandleA(file);
    if (!module)
        return "(not loaded)";
    auto journal = reinterpret_cast<StandinJournalProc>(reinterpret_cast<void*>(GetProcAddress(module, "StandinJournal")));
    if (!journal)
        return "(no journal)";
    // The first call, without a buffer, returns the length; one more byte is added for the
    // terminator.
    std::vector<char> text(journal(nullptr, 0) + 1);
    journal(text.data(), static_cast<int32_t>(text.size()));
    return text.data();
}

// Does nothing when the driver is not loaded, so it may be called before the first medium is
// created.
void ResetJournal(const char* file)
{
    HMODULE module = GetModuleHandleA(file);
    if (module)
        reinterpret_cast<StandinResetProc>(reinterpret_cast<void*>(GetProcAddress(module, "StandinReset")))();
}

// Create 0 reserves nothing, so the same path number can be built again for each call.
PEID Path(uint32_t value) { return MakeIDH(PENumber(value), 0); }

class MediumDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = InstallPlatform(&WinPlatform());
        // Known values, so the journals can be compared literally: cmaInit shows the machine
        // number and the open calls show the window as 00010050.
        MachineID = MakeIDM(PENumber(CString("0x0102030405060708")), 0);
        EngineWindow = 0x00010050;
    }
    void TearDown() override
    {
        // RemoveHead hands over the item, so it is deleted here. The media go first, while the
        // Windows platform is still installed; the previous platform returns last.
        while (PEListItem* item = MediumList().RemoveHead())
            delete item;
        PERegistry::Clear();
        MachineID = MakeIDM(MakeInvalidID(), 0);
        EngineWindow = 0;
        InstallPlatform(m_previous);
    }
    PEPlatform* m_previous = nullptr;
};

} // namespace

TEST_F(MediumDriverTest, VariantsLoadedOrRefused)
{
    const struct {
        const char* name;
        bool loaded;
        const char* lastLoadLine;   // the line before "Create Ok" or "Create Error"
    } cases[] = {
        {"FAKE", true, "cmaInit 実行成功"},
        {"INITM2", true, "cmaInit 実行成功"},
        {"INITM1", false, "DLL<CMAINITM1.DLL>の初期化に失敗しました"},
        {"INITM16", false, "DLL<CMAINITM16.DLL>の初期化に失敗しました"},
        {"NODEF", false, "DLL<CMANODEF.DLL>の関数のアドレスが取得できません"},
        {"NOINIT", false, "DLL<CMANOINIT.DLL>の cmaInit 関数のアドレスが取得できません"},
        {"NOSUCH", false, "DLL<CMANOSUCH.DLL>がロードできません(code = 0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string("CMA") + c.name + ".DLL";
        PETraceCapture capture;
        const PEMedium medium = CreateMedium(MakeIDm(MakeInvalidID(), 1), CString(c.name));
        EXPECT_EQ(c.loaded, medium.IsValid());
        EXPECT_EQ(c.loaded, FindMedium(CString(c.name)).IsValid());
        const std::string text = capture.Text(PETraceChannel1);
        // The closing bracket before the message and the line end and bracket after it make sure
        // the whole line matches and that another trace line follows.
        EXPECT_NE(std::string::npos, text.find(std::string("]") + c.lastLoadLine + "\n\r[")) << text;
        EXPECT_NE(std::string::npos,
                  text.find(std::string("]CMA [") + c.name + (c.loaded ? "] Create Ok" : "] Create Error")))
            << text;
        // A refused driver is unloaded again; a loaded one stays.
        EXPECT_EQ(c.loaded, GetModuleHandleA(file.c_str()) != nullptr);
    }
}

TEST_F(MediumDriverTest, CallsReachTheDriverAsPassed)
{
    // Clears calls left by an earlier test if the driver stayed loaded; otherwise the cmaInit
    // check below would see them too.
    ResetJournal("CMAFAKE.DLL");
    PEMedium medium = CreateMedium(MakeIDm(MakeInvalidID(), 1), CString("FAKE"));
    ASSERT_TRUE(medium.IsValid());
    EXPECT_EQ("cmaInit 0102030405060708\n", Journal("CMAFAKE.DLL"));
    ResetJournal("CMAFAKE.DLL");

    EXPECT_EQ(0, medium.Open(Path(7), CString("COM1"), CString("addr"), CString("9600")));
    EXPECT_EQ(0, medium.Listen(Path(32767), CString("IR"), CString(""), CString("")));
    // The driver receives the path number in 16 bits: 70000 - 65536 = 4464, as the journal shows,
    // while 32767 above passes unchanged.
    EXPECT_EQ(0, medium.OpenLow(Path(70000), CString("d"), CString("a"), CString("p")));
    EXPECT_EQ(CMA_NOTHING_TO_ACCEPT, medium.Accept(Path(8), Path(9)));
    uint8_t farMachine[8] = {0};
    EXPECT_EQ(0, medium.Ctrl(Path(7), CMA_CTRL_MACHINE_ID, farMachine));
    const uint8_t expected[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(0, std::memcmp(expected, farMachine, 8));
    char description[CMA_DESCRIPTION_SIZE];
    // Filled with 'x' so that the text comparison succeeds only if the driver writes its own
    // terminator.
    std::memset(description, 'x', sizeof description);
    EXPECT_EQ(0, medium.Ctrl(Path(7), CMA_CTRL_DESCRIPTION, description));
    EXPECT_STREQ("Stand-in medium", description);
    EXPECT_EQ(4, medium.Send(Path(7), "abcd", 4));
    char buffer[8];
    EXPECT_EQ(0, medium.Recv(Path(7), buffer, 8));
    EXPECT_EQ(0, medium.Close(Path(7)));
    EXPECT_EQ("cmaOpen 7 00010050 <COM1> <addr> <9600>\n"
              "cmaListen 32767 00010050 <IR> <> <>\n"
              "cmaOpenLow 4464 00010050 <d> <a> <p>\n"
              "cmaAccept 8 9\n"
              "cmaCtrl 7 2\n"
              "cmaCtrl 7 6\n"
              "cmaSend 7 4\n"
              "cmaRecv 7 8\n"
              "cmaClose 7\n",
              Journal("CMAFAKE.DLL"));

    // Destroyed: -7 for every call, the driver untouched and still loaded.
    ResetJournal("CMAFAKE.DLL");
    // The copy is made before Destroy to show that it refers to the same medium: destroying one
    // handle makes calls through the other answer -7.
    PEMedium kept = medium;
    EXPECT_TRUE(medium.Destroy().IsOK());
    EXPECT_EQ(-7, kept.Open(Path(7), CString("COM1"), CString(""), CString("")));
    EXPECT_EQ(-7, kept.Send(Path(7), "abcd", 4));
    EXPECT_EQ(-7, kept.Close(Path(7)));
    EXPECT_EQ("", Journal("CMAFAKE.DLL"));
    EXPECT_NE(nullptr, GetModuleHandleA("CMAFAKE.DLL"));
    EXPECT_FALSE(FindMedium(CString("FAKE")).IsValid());
}

TEST_F(MediumDriverTest, SecondMediumOfTheSameNameIsNotInitialisedAgain)
{
    const PEMedium first = CreateMedium(MakeIDm(MakeInvalidID(), 1), CString("INITM2"));
    ASSERT_TRUE(first.IsValid());
    // Drops the cmaInit line of the first medium, so an empty journal afterwards proves the
    // refused second one never called the driver.
    ResetJournal("CMAINITM2.DLL");
    EXPECT_FALSE(CreateMedium(MakeIDm(MakeInvalidID(), 1), CString("INITM2")).IsValid());
    EXPECT_EQ("", Journal("CMAINITM2.DLL"));
    const PEMedium found = FindMedium(CString("INITM2"));
    ASSERT_TRUE(found.IsValid());
    // Same representation pointer: the refused attempt neither replaced nor removed the first
    // medium.
    EXPECT_EQ(first.GetRep(), found.GetRep());
}
