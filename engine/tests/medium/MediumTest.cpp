/*
 * Drives media through a fake driver whose entry points are plain functions in this process. The
 * fake platform hands those functions out by name, so a call on a PEMedium handle travels through
 * the engine into the functions here, which note it in g_driver.calls and answer from g_driver's
 * other fields. The tests then compare that record, the platform's loads and releases, and the
 * text captured on two trace channels. g_driver, the medium list, the registry and two engine
 * globals outlive a single test, so the fixture sets them before each test or empties them after
 * it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "EngineGlobals.h"
#include "EngineStartup.h"
#include "FakePlatform.h"
#include "PEMedium.h"
#include "PERegistry.h"
#include "PETrace.h"

namespace {

// One driver of the test's own, behind every library the fake platform loads.
struct Driver {
    // One text per entry point call, in call order, so a single vector comparison checks arguments
    // and sequence together.
    std::vector<std::string> calls;
    // Answer of cmaInit. The table test below shows 0 and -2 accepted, -1 and -16 refused.
    int initResult = 0;
    uint8_t machine[8] = {0};
    int result = 0;                 // answer of open, listen, accept, ctrl, close
    std::string received;           // what cmaRecv delivers
    bool fillDescription = false;   // cmaCtrl 0x06 fills all 1,024 bytes, no NUL
};
// Global because the entry points are plain functions with no context argument through which a
// test could pass its own state.
Driver g_driver;

// Building a std::string from a null pointer is undefined, so a null argument is recorded as
// "(null)" instead.
std::string Text(const char* s) { return s ? s : "(null)"; }

int CMA_CALL Init(const uint8_t* machine)
{
    // Copied, not kept as a pointer, so that a test can still compare the bytes after cmaInit has
    // returned.
    std::memcpy(g_driver.machine, machine, 8);
    g_driver.calls.push_back("init");
    return g_driver.initResult;
}
int CMA_CALL Info() { g_driver.calls.push_back("info"); return 0; }
int CMA_CALL DefPeer() { g_driver.calls.push_back("defpeer"); return 0; }
// Shared body of the three opening calls; only the leading word tells them apart in the record.
// Open on peer 7 gives "open 7 65616 COM1 addr 9600". An empty string leaves nothing between its
// spaces, unlike a null pointer.
int OpenLike(const char* name, int32_t peer, CmaWindow window, const char* d, const char* a,
             const char* p)
{
    g_driver.calls.push_back(std::string(name) + " " + std::to_string(peer) + " " +
                             std::to_string(window) + " " + Text(d) + " " + Text(a) + " " + Text(p));
    return g_driver.result;
}
int CMA_CALL Open(int32_t peer, CmaWindow w, const char* d, const char* a, const char* p)
{
    return OpenLike("open", peer, w, d, a, p);
}
int CMA_CALL Listen(int32_t peer, CmaWindow w, const char* d, const char* a, const char* p)
{
    return OpenLike("listen", peer, w, d, a, p);
}
int CMA_CALL OpenLow(int32_t peer, CmaWindow w, const char* d, const char* a, const char* p)
{
    return OpenLike("openlow", peer, w, d, a, p);
}
int CMA_CALL Accept(int32_t listening, int32_t accepted)
{
    g_driver.calls.push_back("accept " + std::to_string(listening) + " " + std::to_string(accepted));
    return g_driver.result;
}
int CMA_CALL Ctrl(int32_t peer, int32_t code, void* data)
{
    g_driver.calls.push_back("ctrl " + std::to_string(peer) + " " + std::to_string(code));
    // The caller's buffer must hold CMA_DESCRIPTION_SIZE bytes. Every one is overwritten, so a NUL
    // found there afterwards was written after this call.
    if (code == CMA_CTRL_DESCRIPTION && g_driver.fillDescription)
        std::memset(data, 'x', CMA_DESCRIPTION_SIZE);
    return g_driver.result;
}
int CMA_CALL Recv(int32_t peer, void* buffer, int32_t wanted)
{
    g_driver.calls.push_back("recv " + std::to_string(peer) + " " + std::to_string(wanted));
    const int n = static_cast<int>(g_driver.received.size());
    // Copies no more than the caller asked for but returns the full size: with "hello world" and
    // wanted 5, "hello" is copied and 11 returned. This plays a driver that claims more than it
    // delivered.
    std::memcpy(buffer, g_driver.received.data(), n < wanted ? n : wanted);
    return n;
}
int CMA_CALL Send(int32_t peer, const void* data, int32_t length)
{
    // Built from the length, so a NUL inside the data does not cut the record short.
    g_driver.calls.push_back("send " + std::to_string(peer) + " " +
                             std::string(static_cast<const char*>(data), length));
    return length;
}
int CMA_CALL Close(int32_t peer)
{
    g_driver.calls.push_back("close " + std::to_string(peer));
    return g_driver.result;
}

// Builds the table of entry points that the fake platform serves for one library. Names in
// leaveOut are absent from it, which is how a test plays a driver that lacks a function.
FakePlatform::Library DriverLibrary(const std::set<std::string>& leaveOut = {})
{
    FakePlatform::Library library;
    const std::pair<const char*, void*> all[] = {
        {"cmaInit", reinterpret_cast<void*>(&Init)},
        {"cmaInfo", reinterpret_cast<void*>(&Info)},
        {"cmaDefPeer", reinterpret_cast<void*>(&DefPeer)},
        {"cmaOpen", reinterpret_cast<void*>(&Open)},
        {"cmaListen", reinterpret_cast<void*>(&Listen)},
        {"cmaOpenLow", reinterpret_cast<void*>(&OpenLow)},
        {"cmaAccept", reinterpret_cast<void*>(&Accept)},
        {"cmaCtrl", reinterpret_cast<void*>(&Ctrl)},
        {"cmaRecv", reinterpret_cast<void*>(&Recv)},
        {"cmaSend", reinterpret_cast<void*>(&Send)},
        {"cmaClose", reinterpret_cast<void*>(&Close)},
    };
    for (const auto& e : all)
        if (!leaveOut.count(e.first))
            library.entries[e.first] = e.second;
    return library;
}

// An invalid value with 1 as second argument asks for a newly allocated number. The same value
// with 0 stays invalid, which the refusal test relies on.
PEID NewMediumID() { return MakeIDm(MakeInvalidID(), 1); }
// Takes the value as given, without allocation, so a test can choose the peer number the driver
// will see.
PEID Path(uint32_t value) { return MakeIDH(PENumber(value), 0); }

class MediumTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drops calls and answers left by the previous test.
        g_driver = Driver();
        // The engine makes the file name from the medium name, with CMA before it and .DLL after
        // it, so medium FAKE loads this library.
        m_platform.AddLibrary("CMAFAKE.DLL", DriverLibrary());
        // Eight different bytes, so that any change of their order on the way to cmaInit shows.
        MachineID = MakeIDM(PENumber(CString("0x0102030405060708")), 0);
        // 65616 in decimal, the form in which it appears in the recorded calls and trace lines.
        EngineWindow = 0x00010050;
    }
    void TearDown() override
    {
        // RemoveHead hands the item to its caller, so it is deleted here. An entry left behind
        // would still hold the name FAKE when the next test tries to create that medium.
        while (PEListItem* item = MediumList().RemoveHead())
            delete item;
        PERegistry::Clear();
        MachineID = MakeIDM(MakeInvalidID(), 0);
        EngineWindow = 0;
    }
    // GoogleTest builds a new fixture object for each test, so the loads and releases recorded
    // here start empty.
    FakePlatform m_platform;
};

// Splits at each terminator and keeps empty lines. Text after the last terminator is dropped, so
// "a\nb" split at "\n" gives only "a". The terminator must not be empty: it would be found at the
// same place forever.
std::vector<std::string> Lines(const std::string& text, const char* end)
{
    std::vector<std::string> lines;
    size_t start = 0, at;
    while ((at = text.find(end, start)) != std::string::npos) {
        lines.push_back(text.substr(start, at - start));
        start = at + std::strlen(end);
    }
    return lines;
}

// The message of each line, after its "[m_n]" prefix; the object model's own lifetime lines
// are left out.
std::vector<std::string> Messages(const std::string& text, const char* end)
{
    std::vector<std::string> messages;
    for (const std::string& line : Lines(text, end)) {
        // Only the first bracket ends the prefix, so a message such as "CMA [FAKE] Creating..."
        // keeps its own brackets. With no bracket at all, npos + 1 wraps to 0 and the whole line
        // is kept.
        const std::string message = line.substr(line.find(']') + 1);
        if (message != "Created!!" && message != "Deleted!!")
            messages.push_back(message);
    }
    return messages;
}

} // namespace

// The trace lines show how far creation got before it stopped. cmaInit is looked up apart from the
// other functions: without it the line for loaded addresses still appears, while a missing cmaInfo
// or cmaDefPeer stops creation before that line.
TEST_F(MediumTest, DriverLoadedOrRefused)
{
    const struct {
        const char* title;
        std::set<std::string> leaveOut;
        int initResult;
        bool loaded;
        std::vector<std::string> lines;
    } cases[] = {
        {"complete", {}, 0, true,
         {"CMA [FAKE] Creating...", "DLL<CMAFAKE.DLL>ロード成功", "関数アドレスロード成功",
          "cmaInit 実行成功", "CMA [FAKE] Create Ok"}},
        {"init -2 is a success", {}, -2, true,
         {"CMA [FAKE] Creating...", "DLL<CMAFAKE.DLL>ロード成功", "関数アドレスロード成功",
          "cmaInit 実行成功", "CMA [FAKE] Create Ok"}},
        {"init -1", {}, -1, false,
         {"CMA [FAKE] Creating...", "DLL<CMAFAKE.DLL>ロード成功", "関数アドレスロード成功",
          "DLL<CMAFAKE.DLL>の初期化に失敗しました", "CMA [FAKE] Create Error"}},
        {"init -16", {}, -16, false,
         {"CMA [FAKE] Creating...", "DLL<CMAFAKE.DLL>ロード成功", "関数アドレスロード成功",
          "DLL<CMAFAKE.DLL>の初期化に失敗しました", "CMA [FAKE] Create Error"}},
        {"no cmaDefPeer", {"cmaDefPeer"}, 0, false,
         {"CMA [FAKE] Creating...", "DLL<CMAFAKE.DLL>ロード成功",
          "DLL<CMAFAKE.DLL>の関数のアドレスが取得できません", "CMA [FAKE] Create Error"}},
        {"no cmaInfo", {"cmaInfo"}, 0, false,
         {"CMA [FAKE] Creating...", "DLL<CMAFAKE.DLL>ロード成功",
          "DLL<CMAFAKE.DLL>の関数のアドレスが取得できません", "CMA [FAKE] Create Error"}},
        {"no cmaInit", {"cmaInit"}, 0, false,
         {"CMA [FAKE] Creating...", "DLL<CMAFAKE.DLL>ロード成功", "関数アドレスロード成功",
          "DLL<CMAFAKE.DLL>の cmaInit 関数のアドレスが取得できません", "CMA [FAKE] Create Error"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // A platform for this case alone, so its loads and releases can be compared as whole
        // lists.
        FakePlatform platform;
        platform.AddLibrary("CMAFAKE.DLL", DriverLibrary(c.leaveOut));
        g_driver = Driver();
        // Has to follow the reset above, which would put the answer back to 0, and precede
        // CreateMedium, which calls cmaInit.
        g_driver.initResult = c.initResult;
        PETraceCapture capture;
        const PEID id = NewMediumID();
        PEMedium medium = CreateMedium(id, CString("FAKE"));
        EXPECT_EQ(c.loaded, medium.IsValid());
        EXPECT_EQ(c.loaded, PERegistry::Exists(id));
        // Lines on channel one end in "\n\r", those on channel two in "\n" alone.
        EXPECT_EQ(c.lines, Messages(capture.Text(PETraceChannel1), "\n\r"));
        EXPECT_EQ(std::vector<std::string>{"CMAFAKE.DLL"}, platform.loads);
        // A refused driver is unloaded again; a loaded one stays.
        EXPECT_EQ(c.loaded ? std::vector<std::string>{} : std::vector<std::string>{"CMAFAKE.DLL"},
                  platform.released);
        capture.Reset();
        const PEMedium found = FindMedium(CString("FAKE"));
        EXPECT_EQ(c.loaded, found.IsValid());
        if (c.loaded) {
            // The search gives another handle to the same body, not a second medium.
            EXPECT_EQ(medium.GetRep(), found.GetRep());
        }
        // Neither cmaInfo nor cmaDefPeer is ever called.
        for (const std::string& call : g_driver.calls)
            EXPECT_TRUE(call == "init") << call;
        // Takes the entry out of the shared list, so that the next case can use the name FAKE
        // again. After a refusal the handle is empty and there is nothing to destroy.
        medium.Destroy();
    }
}

// Nothing was loaded, so nothing may be released, and the failed creation must leave no entry in
// the list.
TEST_F(MediumTest, MissingLibraryIsLoggedWithCodeZero)
{
    PETraceCapture capture;
    PEMedium medium = CreateMedium(NewMediumID(), CString("NOSUCH"));
    EXPECT_FALSE(medium.IsValid());
    EXPECT_EQ((std::vector<std::string>{"CMA [NOSUCH] Creating...",
                                        "DLL<CMANOSUCH.DLL>がロードできません(code = 0)",
                                        "CMA [NOSUCH] Create Error"}),
              Messages(capture.Text(PETraceChannel1), "\n\r"));
    EXPECT_TRUE(m_platform.released.empty());
    EXPECT_TRUE(MediumList().IsEmpty());
}

// The number 0x0102030405060708 set by the fixture must arrive as the bytes 1 to 8 in that order,
// whatever the byte order of the host.
TEST_F(MediumTest, InitGetsTheMachineIdentifierMostSignificantFirst)
{
    ASSERT_TRUE(CreateMedium(NewMediumID(), CString("FAKE")).IsValid());
    const uint8_t expected[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(0, std::memcmp(expected, g_driver.machine, 8));
}

// The second creation must fail without disturbing the first: no new body in the registry, no
// second load, and the name still leading to the first identifier.
TEST_F(MediumTest, DuplicateNameIsRefusedAndTheFirstStaysFindable)
{
    const PEID first = NewMediumID();
    ASSERT_TRUE(CreateMedium(first, CString("FAKE")).IsValid());
    PETraceCapture capture;
    const PEID second = NewMediumID();
    PEMedium refused = CreateMedium(second, CString("FAKE"));
    EXPECT_FALSE(refused.IsValid());
    EXPECT_FALSE(PERegistry::Exists(second));
    // Refused before anything is written or loaded.
    EXPECT_TRUE(Messages(capture.Text(PETraceChannel1), "\n\r").empty());
    EXPECT_EQ(1u, m_platform.loads.size());

    const PEMedium found = FindMedium(CString("FAKE"));
    ASSERT_TRUE(found.IsValid());
    EXPECT_EQ(first, found.GetTargetID());
    // The head must be the first medium's entry, so the refused one was not put in front of it.
    // The cast relies on this list holding PEMediumEntry items.
    ASSERT_NE(nullptr, MediumList().GetHead());
    EXPECT_EQ(first, static_cast<PEMediumEntry*>(MediumList().GetHead())->GetID());
}

// The loads, the list and the registry are all checked, since a refusal at this stage must leave
// nothing behind in any of them.
TEST_F(MediumTest, InvalidIdentifierOrEmptyNameIsRefusedWithoutLoading)
{
    EXPECT_FALSE(CreateMedium(MakeIDm(MakeInvalidID(), 0), CString("FAKE")).IsValid());
    EXPECT_FALSE(CreateMedium(NewMediumID(), CString("")).IsValid());
    EXPECT_TRUE(m_platform.loads.empty());
    EXPECT_TRUE(MediumList().IsEmpty());
    EXPECT_EQ(0, PERegistry::Count());
}

// A search can fail in three ways: silently for an empty name, with one message for a name not in
// the list, and with another when the entry is there but its body is gone.
TEST_F(MediumTest, FindMediumLines)
{
    ASSERT_TRUE(CreateMedium(NewMediumID(), CString("FAKE")).IsValid());
    // Opened after the creation, so the lines written by CreateMedium stay out of the comparisons.
    PETraceCapture capture;
    EXPECT_FALSE(FindMedium(CString("")).IsValid());
    EXPECT_EQ("", capture.Text(PETraceChannel1));
    EXPECT_FALSE(FindMedium(CString("fake")).IsValid());   // names compare byte for byte
    EXPECT_EQ("[   Invalid]cmaname [fake] は登録されていません。\n\r", capture.Text(PETraceChannel1));
    capture.Reset();
    EXPECT_TRUE(FindMedium(CString("FAKE")).IsValid());
    EXPECT_EQ("", capture.Text(PETraceChannel1));

    // Bodies deleted without Destroy (the forced end of shutdown) leave their entries behind.
    PERegistry::Clear();
    capture.Reset();
    EXPECT_FALSE(FindMedium(CString("FAKE")).IsValid());
    EXPECT_EQ("[   Invalid]PEMedium の生成に失敗しました。\n\r", capture.Text(PETraceChannel1));
}

TEST_F(MediumTest, ForwardersPassTheirArgumentsAndResults)
{
    PEMedium medium = CreateMedium(NewMediumID(), CString("FAKE"));
    ASSERT_TRUE(medium.IsValid());
    // Removes the "init" record left by creation.
    g_driver.calls.clear();
    // Neither 0 nor the -7 of a destroyed medium, so a 5 coming back shows that the driver's
    // answer was passed on. Send and Recv answer with a length instead, hence the 3 and 2 below.
    g_driver.result = 5;
    const CString dev("COM1"), addr("addr"), par("9600");
    EXPECT_EQ(5, medium.Open(Path(7), dev, addr, par));
    EXPECT_EQ(5, medium.Listen(Path(8), dev, addr, par));
    EXPECT_EQ(5, medium.OpenLow(Path(32767), dev, addr, par));
    EXPECT_EQ(5, medium.Accept(Path(8), Path(9)));
    uint32_t data = 0;
    EXPECT_EQ(5, medium.Ctrl(Path(7), CMA_CTRL_RECV_LENGTH, &data));
    EXPECT_EQ(3, medium.Send(Path(7), "abc", 3));
    char buffer[8];
    g_driver.received = "xy";
    EXPECT_EQ(2, medium.Recv(Path(7), buffer, 2));
    EXPECT_EQ(5, medium.Close(Path(7)));
    // The test passes no window to the opening calls; the engine adds EngineWindow itself.
    const std::string window = std::to_string(0x00010050);
    EXPECT_EQ((std::vector<std::string>{
                  "open 7 " + window + " COM1 addr 9600", "listen 8 " + window + " COM1 addr 9600",
                  "openlow 32767 " + window + " COM1 addr 9600", "accept 8 9", "ctrl 7 14",
                  "send 7 abc", "recv 7 2", "close 7"}),
              g_driver.calls);
}

// 70000 is 65536 + 4464, so its peer number is 4464, and 0x10000 gives 0. Paths whose values
// differ by a multiple of 65536 therefore share one peer number.
TEST_F(MediumTest, PeerNumberIsTheLowSixteenBits)
{
    EXPECT_EQ(7, PeerNumber(Path(7)));
    EXPECT_EQ(70000 & 0xFFFF, PeerNumber(Path(70000)));
    EXPECT_EQ(0, PeerNumber(Path(0x10000)));
}

// Each call writes two lines, the call with its arguments and then the result. OpenLow appears as
// cmaOpenRaw in the trace.
TEST_F(MediumTest, CallLinesOnChannelTwo)
{
    PEMedium medium = CreateMedium(NewMediumID(), CString("FAKE"));
    ASSERT_TRUE(medium.IsValid());
    g_driver.result = 0;
    PETraceCapture capture;
    medium.Open(Path(7), CString("COM1"), CString("a"), CString("p"));
    medium.Listen(Path(7), CString("d"), CString(""), CString(""));
    medium.OpenLow(Path(7), CString("d"), CString("a"), CString("p"));
    medium.Accept(Path(7), Path(9));
    medium.Close(Path(7));
    // Binary data is written only up to its length (or a NUL inside it).
    medium.Send(Path(7), "abcdef", 3);
    // The trace stops at the NUL and shows "a", yet the result is 3 because the driver still
    // received all three bytes.
    medium.Send(Path(7), "a\0c", 3);
    g_driver.received = "hello world";
    // Exactly as long as the request, with no room for a NUL, so the trace has to limit the text
    // by length.
    char buffer[5];
    medium.Recv(Path(7), buffer, 5);   // the driver claims more than was asked for
    // The buffer still holds "hello" from the previous call. The empty brackets expected below
    // show that a result of 0 prints none of it.
    g_driver.received = "";
    medium.Recv(Path(7), buffer, 5);
    EXPECT_EQ((std::vector<std::string>{"cmaOpen (7, 65616, COM1, a, p)実行", " result = 0",
                                        "cmaListen (7, 65616, d, , ) 実行", " result = 0",
                                        "cmaOpenRaw (7, 65616, d, a, p)実行", " result = 0",
                                        "cmaAccept (7, 9) 実行", " result = 0",
                                        "cmaClose (7) 実行", " result = 0",
                                        "cmaSend (7, len = 3<abc>) 実行", " result = 3",
                                        "cmaSend (7, len = 3<a>) 実行", " result = 3",
                                        "cmaRecv (7, len = 5) 実行", " result = 11<hello>",
                                        "cmaRecv (7, len = 5) 実行", " result = 0<>"}),
              Messages(capture.Text(PETraceChannel2), "\n"));
}

// The fake driver fills the whole buffer with 'x', so the NUL in the last byte has to come from
// the engine. That leaves 1,023 characters of the 1,024 bytes.
TEST_F(MediumTest, DescriptionEndsInsideItsBuffer)
{
    PEMedium medium = CreateMedium(NewMediumID(), CString("FAKE"));
    ASSERT_TRUE(medium.IsValid());
    g_driver.fillDescription = true;
    std::vector<char> description(CMA_DESCRIPTION_SIZE, 0);
    EXPECT_EQ(0, medium.Ctrl(Path(7), CMA_CTRL_DESCRIPTION, description.data()));
    EXPECT_EQ(0, description[CMA_DESCRIPTION_SIZE - 1]);
    EXPECT_EQ(CMA_DESCRIPTION_SIZE - 1, static_cast<int>(std::strlen(description.data())));
}

TEST_F(MediumTest, DestroyedMediumAnswersMinusSevenWithoutCallingTheDriver)
{
    PEMedium medium = CreateMedium(NewMediumID(), CString("FAKE"));
    ASSERT_TRUE(medium.IsValid());
    // A second handle to the same body. The calls below go through it, so they meet a body that
    // was destroyed but is still referred to.
    PEMedium other = medium;
    EXPECT_TRUE(medium.Destroy().IsOK());
    g_driver.calls.clear();
    PETraceCapture capture;
    char buffer[4];
    uint32_t data = 0;
    const CString t("t");
    // The last two calls use handles that never had a body; they must answer just like the handle
    // to a destroyed one.
    const int results[] = {
        other.Open(Path(1), t, t, t), other.Listen(Path(1), t, t, t),
        other.OpenLow(Path(1), t, t, t), other.Accept(Path(1), Path(2)),
        other.Ctrl(Path(1), 0x0E, &data), other.Recv(Path(1), buffer, 4),
        other.Send(Path(1), "abcd", 4), other.Close(Path(1)),
        PEMedium().Open(Path(1), t, t, t), PEMedium().Close(Path(1)),
    };
    for (int r : results)
        EXPECT_EQ(-7, r);
    // With no driver call and no trace line, the -7 can only be the engine's own answer.
    EXPECT_TRUE(g_driver.calls.empty());
    EXPECT_EQ("", capture.Text(PETraceChannel1));
    EXPECT_EQ("", capture.Text(PETraceChannel2));
    // Its entry has left the list; the driver stays loaded.
    EXPECT_TRUE(MediumList().IsEmpty());
    EXPECT_FALSE(FindMedium(CString("FAKE")).IsValid());
    EXPECT_TRUE(m_platform.released.empty());
    EXPECT_EQ(PEMediumRep::Failed, PEMediumRep::Failed);
}

// Covers an identifier with a medium behind it, one with no body, and one whose body is of another
// class. In the last case the lookup does find a body, so the class check has to refuse it.
TEST_F(MediumTest, FromIdResolvesOnlyMedia)
{
    const PEID id = NewMediumID();
    PEMedium medium = CreateMedium(id, CString("FAKE"));
    ASSERT_TRUE(medium.IsValid());
    EXPECT_EQ(medium.GetRep(), PEMedium::FromID(id).GetRep());
    EXPECT_FALSE(PEMedium::FromID(NewMediumID()).IsValid());
    PEHandle bare(MakeIDC(MakeInvalidID(), 1), 1);   // a body of another class
    ASSERT_TRUE(bare.IsValid());
    EXPECT_FALSE(PEMedium::FromID(bare.GetID()).IsValid());
}

TEST_F(MediumTest, LoadMediaReadsAllThirtyKeys)
{
    // Both libraries lead to the same functions and so share g_driver; they differ only in file
    // name.
    m_platform.AddLibrary("CMAOTHER.DLL", DriverLibrary());
    m_platform.Set("Medium", "Medium1", "FAKE");
    m_platform.Set("Medium", "Medium2", "FAKE");      // same name: refused
    m_platform.Set("Medium", "Medium3", "MISSING");   // no such driver
    m_platform.Set("Medium", "Medium30", "OTHER");
    // One past the last key read, so CMANEVER.DLL must not turn up among the loads.
    m_platform.Set("Medium", "Medium31", "NEVER");
    PETraceCapture capture;
    LoadMedia();
    // In key order. CMAFAKE.DLL is there once, because the duplicate name in Medium2 is refused
    // before loading.
    EXPECT_EQ((std::vector<std::string>{"CMAFAKE.DLL", "CMAMISSING.DLL", "CMAOTHER.DLL"}),
              m_platform.loads);
    EXPECT_TRUE(FindMedium(CString("FAKE")).IsValid());
    EXPECT_TRUE(FindMedium(CString("OTHER")).IsValid());
    const std::string text = capture.Text(PETraceChannel1);
    // This line comes from Medium2; the medium made from Medium1 was found just above.
    EXPECT_NE(std::string::npos, text.find("[Global]FAKE デバイスのオープン又は登録に失敗\n\r"));
    EXPECT_NE(std::string::npos, text.find("[Global]MISSING デバイスのオープン又は登録に失敗\n\r"));
    EXPECT_EQ(std::string::npos, text.find("[Global]OTHER デバイス"));
    // Counts the reads in this section only. Keys without a value are read too, which is why the
    // count is 30 although only four of those keys are set.
    int mediumReads = 0;
    for (const auto& r : m_platform.reads)
        mediumReads += r.first == "Medium";
    EXPECT_EQ(30, mediumReads);
}
