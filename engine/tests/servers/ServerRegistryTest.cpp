/*
 * Checks how the server registry assigns numbers, owners and names, by sending DCI, DCJ and DCG
 * requests through an in-process engine harness. Two applications are connected before a test body
 * runs, so one can act on servers the other registered. Requests go through Ask, which sends a
 * packet and takes its answer; Dci and Dcj reduce that answer to a short string, either "D_" plus
 * the number or the error's name, that tests compare or feed into the next request. Configured
 * names must be loaded before they are requested, since loading is what reserves their numbers.
 */
#include "PEServerEntry.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "EngineHarness.h"
#include "EngineStartup.h"

using namespace tovclient;

namespace {

const PEWindow kA = 0x00010100;
const PEWindow kB = 0x00020200;

// "表" is 0x95 0x5C in code page 932: its trail byte is a backslash.
const char kHyo[] = "\x95\x5C";
// Two double-byte characters whose trail bytes differ as 'A' and 'a' do.
const char kSjisA[] = "\x83\x41";
const char kSjisa[] = "\x83\x61";

// Fills only the first address. An empty text still becomes a record, so {""} sends one empty
// record while {} sends none; the engine answers these two differently.
ClientPacket Packet(uint16_t code, ClientAddress a0, const std::vector<std::string>& texts = {})
{
    ClientPacket p;
    p.code = code;
    p.addr[0] = a0;
    for (const std::string& t : texts)
        p.records.push_back(ClientRecord::Text(t));
    return p;
}

class Servers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(e.Connect(kA), 1u);
        ASSERT_EQ(e.Connect(kB), 1u);
    }

    // Configures Serv1 to Serv30 (missing keys stay unset) and loads them.
    void Configure(const std::map<int, std::string>& keys)
    {
        for (const auto& k : keys)
            e.platform.Set("Server", "Serv" + std::to_string(k.first), k.second);
        // Read before the load, which draws its numbers from the same range; read afterwards, it
        // would lie past the configured names and Nth would be off.
        m_firstNumber = PEKindRange(PEKindD).Next().ToULong();
        EXPECT_EQ(LoadServerNames(), 0);
    }
    // The number the n-th newly allocated kind-D identifier of Configure got (0-based).
    uint64_t Nth(int n) const { return m_firstNumber + n; }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a
    // failure the caller still gets a packet, possibly a default-constructed one.
    ClientPacket Ask(PEWindow w, const ClientPacket& request)
    {
        ClientPacket answer;
        EXPECT_EQ(e.Request(w, request).answer, 1);
        EXPECT_TRUE(e.Take(w, answer));
        return answer;
    }
    // DCI: the server number answered, or the error's name.
    std::string Dci(PEWindow w, const std::vector<std::string>& texts)
    {
        const ClientPacket answer = Ask(w, Packet(CODE_DCI, ClientAddress(), texts));
        if (answer.IsError())
            return answer.ErrorName();
        EXPECT_EQ(answer.code, CODE_RPL_OPEN);
        EXPECT_EQ(answer.addr[0].kind, KIND_D);
        return "D_" + std::to_string(answer.addr[0].value);
    }
    std::string Dcj(PEWindow w, ClientAddress server)
    {
        const ClientPacket answer = Ask(w, Packet(CODE_DCJ, server));
        return answer.IsError() ? answer.ErrorName() : CodeName(answer.code);
    }
    static std::string D(uint64_t n) { return "D_" + std::to_string(n); }
    // Drops the two characters "D_" and parses the rest. An error name makes stoull throw:
    // "CMD_15" leaves "D_15", which is no number. Check the prefix first where a refusal is
    // possible.
    static ClientAddress AddrD(const std::string& text)
    {
        return ClientAddress(KIND_D, std::stoull(text.substr(2)));
    }

    EngineHarness e;
    uint64_t m_firstNumber = 0;
};

// Each case: the configured keys, then the DCI requests in order and what each answers.
struct ConfigCase {
    const char* title;
    std::map<int, std::string> keys;
    // The index counts non-empty keys up to 30 in key order, duplicates included: for A, A, B the
    // numbers are 0, 1, 2, so B is expected at 2 although the second A can't be reached by name.
    std::vector<std::pair<std::string, int>> dci;   // name, expected n-th number (-1: a new one)
};

TEST_F(Servers, ConfiguredNamesKeepTheirNumbers)
{
    const ConfigCase cases[] = {
        {"empty keys are skipped", {{1, "Sched"}, {2, ""}, {3, "Memo"}},
         {{"Sched", 0}, {"Memo", 1}}},
        {"the first of two equal names wins, the second keeps its number",
         {{1, "A"}, {2, "A"}, {3, "B"}}, {{"A", 0}, {"B", 2}}},
        {"key 30 is read, key 31 is not", {{30, "Last"}, {31, "Beyond"}},
         {{"Last", 0}, {"Beyond", -1}}},
        {"names that differ in case are different names", {{1, "Sched"}, {2, "SCHED"}},
         {{"SCHED", 1}, {"sched", -1}, {"Sched", 0}}},
        {"double-byte names are compared byte for byte",
         {{1, kHyo}, {2, kSjisA}, {3, std::string(kHyo) + "\\"}},
         {{kSjisa, -1}, {std::string(kHyo) + "\\", 2}, {kHyo, 0}, {kSjisA, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        ClearServerLists();
        // Configure leaves keys it isn't given untouched, so values of the previous case would
        // linger: Serv2 = "A" of the second case would shift "Last" in the third. The loop goes to
        // 31 because that case sets Serv31 too.
        for (int n = 1; n <= 31; ++n)
            e.platform.Set("Server", "Serv" + std::to_string(n), "");
        Configure(c.keys);
        int taken = 0;   // numbers the configured names took
        // Adds 1 for a non-empty key within the first 30. With Serv30 and Serv31 set this gives 1,
        // so "Beyond" must get a number of at least Nth(1).
        for (const auto& k : c.keys)
            taken += k.first <= 30 && !k.second.empty();
        for (const auto& d : c.dci) {
            SCOPED_TRACE(d.first);
            const std::string answer = Dci(kA, {d.first});
            if (d.second >= 0) {
                EXPECT_EQ(answer, D(Nth(d.second)));
            } else {
                // Guards the parse below. Only a lower bound is checked, since the exact number of
                // a new name depends on what was allocated before it.
                ASSERT_EQ(answer.substr(0, 2), "D_");
                EXPECT_GE(std::stoull(answer.substr(2)), Nth(taken));
            }
        }
        ClearServerLists();
    }
}

TEST_F(Servers, AConfiguredNameGetsItsNumberBackAfterDeletion)
{
    Configure({{1, "Sched"}});
    const std::string fixed = D(Nth(0));
    EXPECT_EQ(Dci(kA, {"Sched"}), fixed);
    EXPECT_EQ(Dci(kB, {"Sched"}), "CMD_15");   // held by the first application
    EXPECT_EQ(Dcj(kB, AddrD(fixed)), "RPL");    // any application may delete it
    EXPECT_EQ(Dci(kB, {"Sched"}), fixed);
    // The lookup yields the owning application, which shows that the number stayed the same while
    // ownership passed from kA to kB.
    EXPECT_EQ(FindServerEntry(MakeIDD(PENumber(static_cast<uint32_t>(Nth(0))), 0)),
              MakeIDa(PENumber(kB), 0));
}

TEST_F(Servers, RegistrationAndDeletion)
{
    const std::string memo = Dci(kA, {"Memo", "memo book"});
    ASSERT_EQ(memo.substr(0, 2), "D_");
    EXPECT_EQ(Dci(kA, {"Memo"}), "CMD_15");
    // The description plays no part in the comparison: a taken name is refused even with a
    // different one, whoever asks.
    EXPECT_EQ(Dci(kB, {"Memo", "other"}), "CMD_15");
    EXPECT_EQ(Dci(kA, {""}), "OTHER_27");
    EXPECT_EQ(Dci(kA, {}), "OTHER_2");
    const std::string plan = Dci(kB, {"Plan"});
    EXPECT_NE(plan, memo);

    EXPECT_EQ(Dcj(kA, ClientAddress(KIND_D, 30000)), "CMD_14");
    EXPECT_EQ(Dcj(kA, ClientAddress(KIND_N, 0)), "CMD_2");
    EXPECT_EQ(Dcj(kA, AddrD(memo)), "RPL");
    // A second deletion is answered like a number that was never registered.
    EXPECT_EQ(Dcj(kA, AddrD(memo)), "CMD_14");
    const ClientPacket answer = Ask(kA, Packet(CODE_DCJ, AddrD(plan)));
    EXPECT_EQ(answer.code, CODE_RPL_OPEN);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(answer.addr[i], ClientAddress(KIND_N, 0)) << i;
    EXPECT_TRUE(answer.records.empty());
}

TEST_F(Servers, ServerInformationHasTheNameAndAnyDescription)
{
    const struct {
        std::vector<std::string> texts;
        std::vector<std::string> records;
    } cases[] = {
        {{"Memo"}, {"Memo"}},
        {{"Plan", ""}, {"Plan"}},
        {{"Todo", "action list"}, {"Todo", "action list"}},
        {{kHyo, std::string(kHyo) + "\\"}, {kHyo, std::string(kHyo) + "\\"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texts[0]);
        const std::string server = Dci(kA, c.texts);
        ASSERT_EQ(server.substr(0, 2), "D_");
        const ClientPacket info = Ask(kB, Packet(CODE_DCG, AddrD(server)));
        EXPECT_EQ(info.code, CODE_RPL_OPEN);
        // Must be an ASSERT: the loop below indexes the answer's records by the expected count.
        ASSERT_EQ(info.records.size(), c.records.size());
        for (size_t i = 0; i < c.records.size(); ++i) {
            EXPECT_EQ(info.records[i].tag, "RPL0");
            EXPECT_EQ(info.records[i].kind, 1);
            EXPECT_EQ(info.records[i].payload, c.records[i]);
        }
    }
    const ClientPacket none = Ask(kB, Packet(CODE_DCG, ClientAddress(KIND_D, 31000)));
    EXPECT_EQ(none.ErrorName(), "CMD_14");
}

// Calls the functions directly, so no harness takes the answer packet; the test destroys each one
// before the variable receives the next.
TEST_F(Servers, DirectCallsRefuseIdentifiersWithoutAValue)
{
    const PEID noApp = MakeIDa(MakeInvalidID(), 0);
    PEPacket answer = ExecDci(noApp, "Memo", "");
    EXPECT_EQ(answer.GetCode(), 0x3801);
    EXPECT_EQ(answer.GetAddr0().GetValue().ToULong(), 2u);
    answer.Destroy();
    answer = ExecDcj(MakeIDD(MakeInvalidID(), 0));
    EXPECT_EQ(answer.GetCode(), 0x3801);
    EXPECT_EQ(answer.GetAddr0().GetValue().ToULong(), 2u);
    answer.Destroy();
    EXPECT_FALSE(FindServerEntry(MakeIDD(MakeInvalidID(), 0)).IsValid());
    // Nothing was registered by the refused DCI.
    EXPECT_TRUE(TheServerList().IsEmpty());
}

TEST_F(Servers, ALostApplicationTakesAllItsServersWithIt)
{
    std::vector<std::string> ofA;
    for (const char* name : {"A1", "A2", "A3"})
        ofA.push_back(Dci(kA, {name}));
    const std::string ofB = Dci(kB, {"B1"});
    e.Terminate(kA);
    // The numbers are looked up directly, since a DCI by name would register the server anew and
    // hide a leftover entry.
    for (const std::string& s : ofA) {
        SCOPED_TRACE(s);
        EXPECT_FALSE(FindServerEntry(MakeIDD(PENumber(static_cast<uint32_t>(std::stoul(s.substr(2)))), 0)).IsValid());
    }
    EXPECT_EQ(FindServerEntry(MakeIDD(PENumber(static_cast<uint32_t>(std::stoul(ofB.substr(2)))), 0)),
              MakeIDa(PENumber(kB), 0));
    // The names are free again.
    EXPECT_EQ(Dci(kB, {"A2"}).substr(0, 2), "D_");
}

TEST_F(Servers, LogLinesNameTheRequest)
{
    // Must exist before the first request to catch its lines, and must outlive the reference taken
    // from it below.
    PETraceCapture capture;
    const std::string server = Dci(kA, {"Memo", "book"});
    Dcj(kA, AddrD(server));
    // The server is already deleted here, yet the line naming it is still expected: the request is
    // logged even when the server no longer exists.
    Ask(kA, Packet(CODE_DCG, AddrD(server)));
    Dci(kA, {""});
    const std::string& lines = capture.Text(1);
    char expected[128];
    std::snprintf(expected, sizeof expected,
                  "[Global]ExecDci:サーバ名の登録 appid:<a_%u>, servname:<Memo>, progdesc:<book>\n\r",
                  static_cast<unsigned>(kA));
    EXPECT_NE(lines.find(expected), std::string::npos) << lines;
    EXPECT_NE(lines.find("[Global]ExecDcj:サーバ ID <" + server + "> の削除\n\r"), std::string::npos);
    EXPECT_NE(lines.find("[Global]サーバ ID <" + server + "> の情報を返す。\n\r"), std::string::npos);
    EXPECT_NE(lines.find("[Global]サーバ名がない。\n\r"), std::string::npos);
}

}  // namespace
