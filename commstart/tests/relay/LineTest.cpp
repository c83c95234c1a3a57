// Line on and off through the scripted engine proxy and the communication library: the
// state words and the boxes of every outcome.
#include "RelayTestHost.h"

#include <functional>

namespace {

using Line = RelayTest;

// One row of the outcome table. The script arranges the failure and the answers are the replies to
// the boxes in their order; result, state words and boxes are what LineOn has to leave behind.
struct LineCase {
    const char* what;
    std::function<void()> script;
    BOOL result;
    DWORD state1, state2;
    std::vector<UINT> boxes;
    std::vector<int> answers;
};

TEST_F(Line, LineOnOutcomes)
{
    // The two words of a line that is completely up, expected only in the row where everything
    // works.
    const DWORD kOpen1 = RELAY_CHANNEL_OPEN | RELAY_CONNECTED;
    const DWORD kOpen2 = RELAY_LINE_OPEN | RELAY_REGISTERED;
    const LineCase cases[] = {
        {"everything works", [] {}, TRUE, kOpen1, kOpen2, {}, {}},
        // The registration's box comes twice: from the proxy and from the relay.
        {"the engine proxy refuses the registration", [] { MarquetScriptResult(1, 0); }, FALSE, 0,
         RELAY_REGISTER_FAILED, {222, 222}, {}},
        {"the product password is refused", [] { MarquetScriptResult(5, 0); }, FALSE, 0, 0, {250}, {}},
        {"the device password is refused", [] { MarquetScriptResult(6, 0); }, FALSE, 0, 0, {263}, {}},
        {"the line is refused and the user says no", [] { MarquetScriptResult(8, 0); }, FALSE, 0,
         RELAY_LINE_OPEN_FAILED, {258, 222}, {IDNO}},
        {"the line is refused, the user says yes, the forced open fails", [] { MarquetScriptResult(8, 0); },
         FALSE, 0, RELAY_LINE_OPEN_FAILED, {258, 222}, {IDYES}},
        {"the channel cannot be opened", [] { YorloScriptResult(1, 9); }, FALSE, RELAY_CHANNEL_OPEN_FAILED,
         RELAY_LINE_OPEN, {222}, {}},
        // The failed selection's bit goes again with its box (225 clears the group).
        {"the receive database cannot be chosen", [] { YorloScriptResult(17, 9); }, FALSE, RELAY_CHANNEL_OPEN,
         RELAY_LINE_OPEN, {225}, {}},
        {"the connection fails", [] { YorloScriptResult(3, 9); }, FALSE, RELAY_CHANNEL_OPEN, RELAY_LINE_OPEN,
         {225}, {}},
    };
    for (const LineCase& c : cases) {
        // Each row needs a new relay, since a failed LineOn can leave bits set that would change
        // the next outcome. The old one goes before the resets, so its closing calls do not count
        // in the new row.
        access.DeleteWarpRelay();
        MarquetReset();
        MarquetScript(TRUE);
        YorloReset();
        BoxRecorder::Get().Clear();
        ASSERT_TRUE(access.MakeWarpRelay(&host));
        relay = access.GetWarpRelay();
        PrepareLine();
        relay->SetSOLVSecretPassWord("product");
        relay->SetPDAPassWord("user", "device");
        // Run after the preparation, so that only LineOn meets the scripted failure.
        c.script();
        BoxRecorder::Get().Answer(c.answers);
        EXPECT_EQ(c.result, relay->LineOn()) << c.what;
        EXPECT_EQ(c.state1, relay->m_dwState1) << c.what;
        EXPECT_EQ(c.state2, relay->m_dwState2) << c.what;
        EXPECT_EQ(c.boxes, Boxes()) << c.what;
        if (!c.result)
            EXPECT_EQ(MARQUET_PROXY_NONE, MarquetProxyState()) << c.what << ": the registration is closed again";
        // A failed connection leaves the channel open, and this closes it before the relay is
        // deleted.
        relay->LineOff();
    }
}

TEST_F(Line, AForcedOpenAfterYesOpensTheLine)
{
    PrepareLine();
    MarquetScriptResult(8, 0);
    // The first open is refused; before the forced one the script lets it through.
    BoxRecorder::Get().Answer({IDYES});
    BoxRecorder::Get().onShow = [](UINT id) {
        if (id == 258)
            MarquetScriptResult(8, 1);
    };
    EXPECT_TRUE(relay->LineOn());
    EXPECT_EQ(std::vector<UINT>{258}, Boxes());
    char block[MARQUET_SETTINGS_SIZE];
    int force = 0;
    // The arguments kept are those of the latest call, so the flag read here belongs to the second
    // open, the one made after the yes.
    MarquetLastArgs(8, block, sizeof block, &force);
    EXPECT_EQ(TRUE, force);
    EXPECT_EQ(2, MarquetCallCount(8));
}

TEST_F(Line, TheModemLineIsTakenAndGivenBackOnly)
{
    PrepareLine();
    YorloSetLineSettings("COM1", "", "modem", "", "FLOW=hard", "");
    EXPECT_TRUE(relay->LineOn());
    EXPECT_EQ(0, MarquetCallCount(8)) << "no line of the engine for the modem";
    // Both calls are counted before LineOff runs, so the modem is taken and given back within
    // LineOn itself.
    EXPECT_EQ(2, MarquetCallCount(12));
    // With this group empty, LineOff later skips the line close for a modem.
    EXPECT_EQ(0u, relay->m_dwState2 & RELAY_LINE_GROUP);
    relay->LineOff();
    // Refused, and the user says no: 222, and the line open fails.
    BoxRecorder::Get().Clear();
    MarquetScriptResult(12, 0);
    EXPECT_FALSE(relay->LineOn());
    EXPECT_EQ((std::vector<UINT>{258, 222}), Boxes());
    EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION), BoxRecorder::Get().Boxes()[0].type);
}

TEST_F(Line, LineOffClosesWhatIsOpenInOrder)
{
    PrepareLine();
    ASSERT_TRUE(relay->LineOn());
    ASSERT_NE(nullptr, relay->GetYorlo());
    EXPECT_TRUE(relay->LineOff());
    EXPECT_EQ(0u, relay->m_dwState1);
    EXPECT_EQ(0u, relay->m_dwState2);
    // Yorlo calls 4 and 2 are the disconnect and the channel close, and the two Marquet counts
    // stand for line and registration. Each closing step is made exactly once.
    EXPECT_EQ(1, YorloCallCount(4));
    EXPECT_EQ(1, YorloCallCount(2));
    EXPECT_EQ(1, MarquetCallCount(9));
    EXPECT_EQ(1, MarquetCallCount(2));
    EXPECT_EQ(nullptr, relay->GetYorlo());
    EXPECT_EQ(0, YorloOpenChannels());
    // Failed close steps are in the state words; the result stays TRUE.
    ASSERT_TRUE(relay->LineOn());
    YorloScriptResult(4, 9);
    YorloScriptResult(2, 9);
    MarquetScriptResult(9, 0);
    BoxRecorder::Get().Clear();
    EXPECT_TRUE(relay->LineOff());
    // A failed close adds its failure bit and leaves the open bit standing, so the word does not
    // claim that something was closed.
    EXPECT_EQ(static_cast<DWORD>(RELAY_CHANNEL_OPEN | RELAY_CONNECTED | RELAY_DISCONNECT_FAILED |
                                 RELAY_CHANNEL_CLOSE_FAILED),
              relay->m_dwState1);
    // The registration is gone although the line close was refused, because LineOff tests each
    // group on its own and goes on after a failure.
    EXPECT_EQ(static_cast<DWORD>(RELAY_LINE_OPEN), relay->m_dwState2);
    EXPECT_EQ(std::vector<UINT>{261}, Boxes());
    YorloScriptResult(4, 0);
    YorloScriptResult(2, 0);
    MarquetScriptResult(9, MARQUET_UNSCRIPTED);
    // The word is put back to a plain open channel, so that the last LineOff passes its group test
    // and closes the channel that the scripted failures left open.
    relay->m_dwState1 = RELAY_CHANNEL_OPEN;
    relay->LineOff();
}

TEST_F(Line, LineOffWhileTheProxyIsBusyClosesNothing)
{
    PrepareLine();
    ASSERT_TRUE(relay->LineOn());
    // Scripts the state that LineOff asks the proxy for. The zero counts below show that it turned
    // back before its first step.
    MarquetScriptResult(11, MARQUET_PROXY_BUSY);
    EXPECT_FALSE(relay->LineOff());
    EXPECT_EQ(0, YorloCallCount(4));
    EXPECT_EQ(0, MarquetCallCount(9));
    EXPECT_EQ(RELAY_CHANNEL_OPEN | RELAY_CONNECTED, relay->m_dwState1);
    MarquetScriptResult(11, MARQUET_UNSCRIPTED);
    // The refusal changed nothing, so the same call succeeds as soon as the proxy is no longer
    // busy.
    EXPECT_TRUE(relay->LineOff());
}

TEST_F(Line, ASecondLineOnKeepsTheOpenChannelAndTheLiveConnection)
{
    PrepareLine();
    ASSERT_TRUE(relay->LineOn());
    // Copied by value: GetYorlo returns the address of the member itself, so comparing two
    // pointers would not notice a replaced handle.
    YORLO channel = *relay->GetYorlo();
    EXPECT_TRUE(relay->LineOn());
    EXPECT_EQ(1, YorloCallCount(1)) << "no second open over the handle";
    EXPECT_EQ(1, YorloCallCount(3)) << "no second connect";
    EXPECT_EQ(channel, *relay->GetYorlo());
    EXPECT_EQ(RELAY_CHANNEL_OPEN | RELAY_CONNECTED, relay->m_dwState1);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(1, YorloOpenChannels());
}

TEST_F(Line, TheChannelHandleOnlyWhileTheChannelIsOpen)
{
    EXPECT_EQ(nullptr, relay->GetYorlo());
    CInterPass* inter = relay->GetCInterPass();
    EXPECT_FALSE(relay->SetWEXAObj(nullptr));
    // The object is accepted before any channel is open, since the relay only requires its
    // companion for this.
    EXPECT_TRUE(relay->SetWEXAObj(&db));
    // A receive database chosen before the channel is only kept; the open applies it.
    EXPECT_TRUE(relay->SetReceiveDB(dbId));
    EXPECT_EQ(dbId, relay->GetReceiveDBID());
    EXPECT_EQ(0, YorloCallCount(17));
    // A refused open leaves the library's answer as the channel-closed flag.
    YorloScriptResult(1, 9);
    EXPECT_FALSE(inter->CommOpen());
    // The flag holds the library's 9 and not TRUE, so code that reads it may only test for zero or
    // nonzero.
    EXPECT_EQ(9, relay->m_bChannelClosed);
    EXPECT_EQ(nullptr, relay->GetYorlo());
    EXPECT_EQ((std::vector<UINT>{222}), Boxes());
    YorloScriptResult(1, 0);
    BoxRecorder::Get().Clear();
    ASSERT_TRUE(inter->CommOpen());
    EXPECT_EQ(0, relay->m_bChannelClosed);
    ASSERT_NE(nullptr, relay->GetYorlo());
    // The caller gets the member's own address, so it sees later changes of the handle.
    EXPECT_EQ(&inter->m_hYorlo, relay->GetYorlo());
    EXPECT_TRUE(inter->SetReceiveDB(inter->GetReceiveDBID()));
    // The choice was made once before the channel opened and again after it, yet it reached the
    // library a single time.
    EXPECT_EQ(1, YorloCallCount(17));
    EXPECT_TRUE(inter->CommClose());
    EXPECT_EQ(nullptr, relay->GetYorlo());
    // Refusals: no receive database 0, no step without a channel.
    EXPECT_FALSE(relay->SetReceiveDB(0));
    EXPECT_EQ((std::vector<UINT>{225}), Boxes());
    EXPECT_FALSE(inter->Disconnect());
    EXPECT_FALSE(inter->CommClose());
    EXPECT_FALSE(inter->Connect());
}

TEST_F(Line, InterDestroyTearsDownOnceAndThenOnlyAStuckChannel)
{
    PrepareLine();
    EXPECT_TRUE(relay->InterDestroy(0)) << "nothing open: nothing done";
    // The flag stays clear, so the next call, with a line up, still does the full teardown.
    EXPECT_FALSE(relay->m_bTornDown);
    ASSERT_TRUE(relay->LineOn());
    EXPECT_TRUE(relay->InterDestroy(0));
    EXPECT_TRUE(relay->m_bTornDown);
    EXPECT_EQ(1, YorloCallCount(4));
    EXPECT_EQ(1, YorloCallCount(2));
    // Both groups are empty, failure bits included, so a transfer would no longer be refused for a
    // standing connection.
    EXPECT_EQ(0u, relay->m_dwState1 & (RELAY_CHANNEL_GROUP | RELAY_CONNECTION_GROUP));
    EXPECT_NE(0u, relay->m_dwState2 & RELAY_LINE_OPEN) << "the line stays for a backup";
    // A later call closes only a channel left open after a failed disconnect.
    CInterPass* inter = relay->GetCInterPass();
    ASSERT_TRUE(inter->CommOpen());
    EXPECT_TRUE(relay->InterDestroy(0));
    // This channel was opened anew and no failed disconnect is marked, so the call leaves it open
    // and the count stays at 1.
    EXPECT_EQ(1, YorloCallCount(2));
    // Set by hand to imitate a failed disconnect. With the connection bit clear and the channel
    // open, the next call closes the channel and the count goes from 1 to 2.
    relay->m_dwState1 |= RELAY_DISCONNECT_FAILED;
    EXPECT_TRUE(relay->InterDestroy(0));
    EXPECT_EQ(2, YorloCallCount(2));
    EXPECT_EQ(nullptr, relay->GetYorlo());
}

}  // namespace
