// The password commands as applications send them to the engine, over a fake password
// library: what each command hands to the library, how results become answers, and the
// refusals that come before the library is asked.
#include "PasswordCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineHarness.h"
#include "FakePasswordLibrary.h"
#include "PasswordLibrary.h"

using namespace tovclient;

namespace {

// The window value doubles as the application number the library receives. Both values need more
// than 16 bits, so a cut to 16 bits would show in the comparison.
const PEWindow kA = 0x00010100;
const PEWindow kB = 0x00020200;

// Sets only the code and the records, in the order of the texts; the other fields keep the
// defaults of ClientPacket.
ClientPacket Command(uint16_t code, const std::vector<std::string>& texts)
{
    ClientPacket p;
    p.code = code;
    for (const std::string& t : texts)
        p.records.push_back(ClientRecord::Text(t));
    return p;
}

// Runs each test with the full fake library loaded and application kA connected.
class PasswordCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the log and result are cleared first, and the library must be known
        // to the platform before InitiatePassword looks for it by name.
        FakePasswordLibrary::Reset();
        e.platform.AddLibrary("vemopwd.dll", FakePasswordLibrary::Entries());
        ASSERT_EQ(InitiatePassword("vemopwd.dll"), 0);
        ASSERT_EQ(e.Connect(kA), 1u);
    }
    // The loaded state belongs to the bridge and not to the fixture, so it would leak into the
    // next test. The result is ignored because some tests have already unloaded the library. The
    // harness member is still alive at this point.
    void TearDown() override { TerminatePassword(); }

    // Sends a request from window w and takes the engine's answer.
    ClientPacket Ask(PEWindow w, const ClientPacket& request)
    {
        // The request itself is only acknowledged with 1; the real answer is fetched separately
        // with Take. The checks are EXPECT since ASSERT cannot be used in a function that returns
        // a value.
        ClientPacket answer;
        EXPECT_EQ(e.Request(w, request).answer, 1);
        EXPECT_TRUE(e.Take(w, answer));
        return answer;
    }
    // Gives errors and successes one comparable form: an error yields its own name such as
    // "CMD_2", a success the name of its code, "RPL".
    static std::string AnswerName(const ClientPacket& answer)
    {
        return answer.IsError() ? answer.ErrorName() : CodeName(answer.code);
    }

    EngineHarness e;
};

struct CommandCase {
    uint16_t code;
    const char* name;
    int entry;          // library entry point it calls
    int texts;          // records it takes
    const char* success;
};

// The entry numbers do not follow the codes: locking is 0x211B but entry 8, while 0x2118 is entry
// 10. Entries 3, 7 and 13, which remove a whole set, have no command here; they are called when an
// application leaves.
const CommandCase kCommands[] = {
    {0x2112, "REGISTER_PWD", 0, 2, "コネクションパスワード登録成功"},
    {0x2113, "CMD_MODIFY_PWD", 1, 3, "コネクションパスワード変更成功"},
    {0x2114, "UNREGISTER_PWD", 2, 2, "コネクションパスワード削除成功"},
    {0x2115, "REGISTER_LOCALPWD", 4, 2, "ローカルパスワード登録成功"},
    {0x2116, "CMD_MODIFY_LOCALPWD", 5, 3, "ローカルパスワード変更成功"},
    {0x2117, "UNREGISTER_LOCALPWD", 6, 2, "ローカルパスワード削除成功"},
    {0x2118, "REGISTER_REMOTEPWD", 10, 2, "リモートパスワード登録成功"},
    {0x2119, "CMD_MODIFY_REMOTEPWD", 11, 3, "リモートパスワード変更成功"},
    {0x211A, "UNREGISTER_REMOTEPWD", 12, 2, "リモートパスワード削除成功"},
    {0x211B, "LOCK_LOCALPWD", 8, 2, "シークレット設定成功"},
    {0x211C, "UNLOCK_LOCALPWD", 9, 2, "シークレット解除成功"},
};

TEST_F(PasswordCommands, EachCommandHandsItsTextsInOrderToItsEntryPoint)
{
    for (const auto& c : kCommands) {
        SCOPED_TRACE(c.name);
        // The log is shared by the whole test, and the count of one below is meant per command.
        FakePasswordLibrary::calls.clear();
        std::vector<std::string> texts = {"first", "second", "third"};
        // Cuts the list to what the command takes, so a command with 2 texts sends and expects
        // only "first" and "second".
        texts.resize(c.texts);
        PETraceCapture capture;
        const ClientPacket answer = Ask(kA, Command(c.code, texts));
        // Success is a bare reply: no records, and four addresses of kind N with value 0.
        EXPECT_EQ(answer.code, CODE_RPL_OPEN);
        EXPECT_TRUE(answer.records.empty());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(answer.addr[i], ClientAddress(KIND_N, 0)) << i;
        ASSERT_EQ(FakePasswordLibrary::calls.size(), 1u);
        EXPECT_EQ(FakePasswordLibrary::calls[0].entry, c.entry);
        EXPECT_EQ(FakePasswordLibrary::calls[0].texts, texts);
        // The application number comes from the sending window, not from anything in the request.
        EXPECT_EQ(FakePasswordLibrary::calls[0].appId, kA);
        const std::string& lines = capture.Text(2);
        EXPECT_NE(lines.find(std::string(c.name) + " コマンド\n"), std::string::npos);
        EXPECT_NE(lines.find(std::string(c.success) + "\n"), std::string::npos);
    }
}

// Several results share one answer: 2 and 3 both become OTHER_23, and 7, 12 and -1 all become
// OTHER_18, so an unknown value still gets a defined answer. A null line means that the channel is
// not checked for that case.
TEST_F(PasswordCommands, LibraryResultsBecomeAnswers)
{
    const struct {
        int result;
        const char* answer;
        const char* line;   // on the global channel 2; null for none
    } cases[] = {
        {0, "RPL", nullptr},
        {1, "OTHER_7", "訳の分からんエラー。"},
        {2, "OTHER_23", "関数が見つからない。"},
        {3, "OTHER_23", "関数が見つからない。"},
        {4, "CMD_40", "ユーザがすでに存在する。"},
        {5, "CMD_41", "ユーザが見つからない。"},
        {6, "CMD_42", "パスワードが間違っている。"},
        {7, "OTHER_18", "訳の分からんエラー。"},
        {8, "CMD_2", "無効な APPID。"},
        {9, "CMD_26", "通信路が使用中のため関数はロックされる。"},
        {12, "OTHER_18", "訳の分からんエラー。"},
        {-1, "OTHER_18", "訳の分からんエラー。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        // Must be set before the request, since the fake returns it during the call. SetUp puts it
        // back to 0 for the next test.
        FakePasswordLibrary::result = c.result;
        PETraceCapture capture;
        const ClientPacket answer = Ask(kA, Command(0x2112, {"u", "p"}));
        EXPECT_EQ(AnswerName(answer), c.answer);
        if (c.line) {
            EXPECT_NE(capture.Text(2).find(std::string("[Global]") + c.line + "\n"), std::string::npos);
        }
    }
}

// The count must match exactly. 0x2113 takes three records, so both 2 and 4 are refused; taking
// the first three of four would fail here.
TEST_F(PasswordCommands, WrongRecordCountsAreRefusedWithoutAskingTheLibrary)
{
    const struct {
        uint16_t code;
        int records;
    } cases[] = {
        {0x2112, 0}, {0x2112, 1}, {0x2112, 3}, {0x2113, 2}, {0x2113, 4},
        {0x2117, 3}, {0x2119, 1}, {0x211B, 3}, {0x211C, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << " with " << c.records);
        FakePasswordLibrary::calls.clear();
        PETraceCapture capture;
        const ClientPacket answer =
            Ask(kA, Command(c.code, std::vector<std::string>(c.records, "x")));
        EXPECT_EQ(AnswerName(answer), "CMD_2");
        EXPECT_TRUE(FakePasswordLibrary::calls.empty());
        EXPECT_NE(capture.Text(2).find("引数の数が違う。\n"), std::string::npos);
    }
}

// The odd record keeps its place: the library gets "user", "" and "new". Dropping it would move
// "new" into the position of the old password.
TEST_F(PasswordCommands, ARecordThatIsNotTextIsPassedAsTheEmptyText)
{
    ClientPacket request = Command(0x2113, {"user", "old", "new"});
    // Only the kind changes; the payload still holds "old", so the empty text must come from the
    // kind check.
    request.records[1].kind = 0;
    EXPECT_EQ(Ask(kA, request).code, CODE_RPL_OPEN);
    ASSERT_EQ(FakePasswordLibrary::calls.size(), 1u);
    EXPECT_EQ(FakePasswordLibrary::calls[0].texts, (std::vector<std::string>{"user", "", "new"}));
}

// Commands that do not come from an application: the engine itself (no client) and a path.
TEST_F(PasswordCommands, OnlyAnApplicationMayAsk)
{
    // The harness sends from a window, so these two callers are built by hand and given to a
    // command directly. The array below holds copies of path, which is destroyed only after both
    // rounds.
    PEObj path(MakeIDH(PENumber(9u), 1), 1);
    ASSERT_TRUE(path.IsValid());
    const PEObj clients[] = {PEObj(), path};
    for (const PEObj& client : clients) {
        SCOPED_TRACE(client.GetTargetID().ToString().GetString());
        FakePasswordLibrary::calls.clear();
        PEPacketRecord records[2] = {PEPacketRecord("u", "RPL0"), PEPacketRecord("p", "RPL0")};
        const PEID none = MakeIDN(MakeInvalidID(), 0);
        PEPacket request;
        // The request is well formed, with a known code and two text records, so the caller is the
        // only reason left to refuse it.
        request.CreateInter(MakeIDp(MakeInvalidID(), 1), 1, 0x2112, none, none, none, none, 2, records);
        PECommand command(MakeIDC(MakeInvalidID(), 1), 1);
        PETraceCapture capture;
        PEPacket answer = command.Execute(request, client);
        EXPECT_TRUE(answer.IsError());
        EXPECT_EQ(answer.GetCode(), 0x5801);
        // The first address of the error carries its number, here 18.
        EXPECT_EQ(answer.GetAddr0().GetValue().ToULong(), 18u);
        EXPECT_TRUE(FakePasswordLibrary::calls.empty());
        EXPECT_NE(capture.Text(2).find("アプリ以外からこのコマンドが来るのはおかしい。\n"), std::string::npos);
        // The command is done with once it has answered.
        EXPECT_FALSE(command.IsValid());
        // Both packets are created anew in each round and have to be released by hand.
        answer.Destroy();
        request.Destroy();
    }
    path.Destroy();
}

// With no library loaded the bridges answer 3 by themselves, and the commands turn that into
// OTHER_23.
TEST_F(PasswordCommands, WithoutTheLibraryEveryCommandAnswersFunctionNotFound)
{
    ASSERT_EQ(TerminatePassword(), 0);
    for (const auto& c : kCommands) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> texts(c.texts, "x");
        EXPECT_EQ(AnswerName(Ask(kA, Command(c.code, texts))), "OTHER_23");
        // The checks still come first.
        texts.push_back("y");
        EXPECT_EQ(AnswerName(Ask(kA, Command(c.code, texts))), "CMD_2");
    }
    EXPECT_TRUE(FakePasswordLibrary::calls.empty());
}

TEST_F(PasswordCommands, ALibraryWithoutLocalFunctionsStillServesConnectionPasswords)
{
    // The library from SetUp has to go first: while one is loaded, a second InitiatePassword
    // changes nothing.
    ASSERT_EQ(TerminatePassword(), 0);
    e.platform.AddLibrary("partial.dll", FakePasswordLibrary::Entries(
        {"TovRegisterLocalPassword", "TovModifyLocalPassword", "TovUnRegisterLocalPassword",
         "TovUnRegisterAllLocalPassword", "TovLockLocalPassword", "TovUnLockLocalPassword"}));
    ASSERT_EQ(InitiatePassword("partial.dll"), 0);
    // Locking needs one of the absent functions and gets OTHER_23, while the connection and remote
    // commands still reach theirs.
    EXPECT_EQ(AnswerName(Ask(kA, Command(0x211B, {"u", "p"}))), "OTHER_23");
    EXPECT_EQ(AnswerName(Ask(kA, Command(0x2112, {"u", "p"}))), "RPL");
    EXPECT_EQ(AnswerName(Ask(kA, Command(0x2118, {"u", "p"}))), "RPL");
}

// kB stays connected throughout, so a cleanup that touched the wrong application would record its
// number.
TEST_F(PasswordCommands, AnApplicationThatLeavesTakesItsPasswordsWithIt)
{
    ASSERT_EQ(e.Connect(kB), 1u);
    Ask(kA, Command(0x2112, {"u", "p"}));
    // Drops the registration just made, so that only calls caused by the departure are left to
    // compare.
    FakePasswordLibrary::calls.clear();
    e.Terminate(kA);
    std::vector<int> entries;
    for (const auto& call : FakePasswordLibrary::calls) {
        EXPECT_EQ(call.appId, kA);
        entries.push_back(call.entry);
    }
    // Connection, local and remote sets, in that order; nothing for the other application.
    EXPECT_EQ(entries, (std::vector<int>{3, 7, 13}));
}

// Each password contains the same marker word and the user name has one of its own, so two
// searches cover all the texts sent. The requests include successes, failures from the library and
// a refusal by count, because each path writes different lines.
TEST_F(PasswordCommands, NoPasswordTextInAnyDiagnosticLine)
{
    PETraceCapture capture;
    const char* user = "Kagami-user";
    Ask(kA, Command(0x2112, {user, "Pw-first-secret"}));
    Ask(kA, Command(0x2113, {user, "Pw-first-secret", "Pw-second-secret"}));
    Ask(kA, Command(0x2115, {user, "Pw-local-secret"}));
    Ask(kA, Command(0x211B, {user, "Pw-local-secret"}));
    Ask(kA, Command(0x211C, {user, "Pw-local-secret"}));
    Ask(kA, Command(0x2118, {user, "Pw-remote-secret"}));
    // From here on the library reports a wrong password, which brings the failure lines into the
    // capture.
    FakePasswordLibrary::result = 6;
    Ask(kA, Command(0x2114, {user, "Pw-wrong-secret"}));
    Ask(kA, Command(0x2119, {user, "Pw-wrong-secret", "Pw-third-secret"}));
    Ask(kA, Command(0x2112, {user, "Pw-x-secret", "Pw-extra-secret"}));  // refused: 3 records
    e.Terminate(kA);
    const std::string all = capture.Text(1) + capture.Text(2);
    // Shows that something was captured at all; on empty channels the two searches below would
    // succeed without proving anything.
    ASSERT_NE(all.find("REGISTER_PWD"), std::string::npos);
    EXPECT_EQ(all.find("secret"), std::string::npos);
    EXPECT_EQ(all.find("Kagami"), std::string::npos);
}

}  // namespace
