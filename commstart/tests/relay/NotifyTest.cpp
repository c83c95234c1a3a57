// The engine proxy's notifications turned into the relay's reports, and the suite's
// messages passed on to the host window.
#include "RelayTestHost.h"

namespace {

using Notify = RelayTest;

// Every row brings up a fresh line, sends one notification straight to the proxy's window and
// compares boxes, host messages and closes. 153 is the host's own answer, 100 + 53, so a forwarded
// report returns the host's result; rows that reach no host window expect 1.
TEST_F(Notify, ByCodeAndLineState)
{
    SetCommProp("LineInfo", 1);
    // The code sits in the high word of wParam: 0x1FFFF is still code 1, 0xFFFF is code 0, and
    // 0x110000 is code 17, one past the highest code here, 16.
    const struct {
        const char* what;
        WPARAM wParam;
        int lineState;
        LRESULT answer;
        std::vector<UINT> boxes;
        std::vector<int> toHost;    // suite messages the host window got
        bool closed;                // the line went down
    } cases[] = {
        {"line state changed, line not lost", 0x10000, MARQUET_LINE_OPEN, 1, {}, {}, false},
        {"line lost", 0x10000, MARQUET_LINE_LOST, 1, {259}, {}, true},
        {"line lost, low word set", 0x1FFFF, MARQUET_LINE_LOST, 1, {259}, {}, true},
        {"line opened", 0x20000, MARQUET_LINE_OPEN, 153, {}, {53}, false},
        {"line closed", 0x40000, MARQUET_LINE_NONE, 154, {}, {54}, false},
        {"the far side asks to cut", 0x100000, MARQUET_LINE_OPEN, 1, {262}, {}, true},
        {"code 3", 0x30000, MARQUET_LINE_LOST, 1, {}, {}, false},
        {"below the codes", 0xFFFF, MARQUET_LINE_LOST, 1, {}, {}, false},
        {"above the codes", 0x110000, MARQUET_LINE_LOST, 1, {}, {}, false},
    };
    UINT notify = RegisterWindowMessageA("VEMOMSG_PROXY_NOTIFY");
    for (const auto& c : cases) {
        PrepareLine();
        ASSERT_TRUE(relay->LineOn()) << c.what;
        BoxRecorder::Get().Clear();
        host.sent.clear();
        // Scripted only after LineOn and lifted again before LineOff, so the pretended line state
        // meets the notification alone.
        MarquetScriptResult(10, c.lineState);
        // The call count runs on over the rows, so only the difference belongs to this
        // notification.
        const int closesBefore = MarquetCallCount(9);
        const LRESULT answer = relay->GetCProxyPass()->SendMessage(notify, c.wParam, 0);
        EXPECT_EQ(c.answer, answer) << c.what;
        EXPECT_EQ(c.boxes, Boxes()) << c.what;
        std::vector<int> got;
        for (const auto& s : host.sent)
            got.push_back(s.index);
        EXPECT_EQ(c.toHost, got) << c.what;
        EXPECT_EQ(c.closed ? 1 : 0, MarquetCallCount(9) - closesBefore) << c.what;
        EXPECT_EQ(c.closed, relay->m_dwState2 == 0) << c.what;
        MarquetScriptResult(10, MARQUET_UNSCRIPTED);
        relay->LineOff();
    }
}

TEST_F(Notify, TheProxysOwnNotificationsReachTheHost)
{
    PrepareLine();
    ASSERT_TRUE(relay->LineOn());
    // The scripted proxy posts "opened" to the proxy's window on the line open.
    ASSERT_TRUE(PumpUntil([&] { return !host.sent.empty(); }));
    EXPECT_EQ(53, host.sent[0].index);
    relay->LineOff();
    // The list is not cleared in between, so the wait is for a second entry behind the 53.
    ASSERT_TRUE(PumpUntil([&] { return host.sent.size() >= 2; }));
    EXPECT_EQ(54, host.sent[1].index);
}

TEST_F(Notify, SuiteMessagesGoOnToTheHostUnchanged)
{
    CProxyPass* proxy = relay->GetCProxyPass();
    for (int index = 39; index <= 44; ++index) {
        host.sent.clear();
        // The arguments vary with the index, 0x125B for index 39, so a stale or mixed-up message
        // would show.
        EXPECT_EQ(100 + index, proxy->SendMessage(SuiteMessage(index), 0x1234 + index, 0x5678)) << index;
        ASSERT_EQ(1u, host.sent.size()) << index;
        EXPECT_EQ(index, host.sent[0].index);
        EXPECT_EQ(static_cast<WPARAM>(0x1234 + index), host.sent[0].wParam);
        EXPECT_EQ(0x5678, host.sent[0].lParam);
    }
    // 38 and 45 are the neighbours just outside the range. A sent message is handled before the
    // call returns, so the empty list needs no waiting.
    host.sent.clear();
    proxy->SendMessage(SuiteMessage(45), 0, 0);
    proxy->SendMessage(SuiteMessage(38), 0, 0);
    EXPECT_TRUE(host.sent.empty()) << "only 39 to 44 go on";
}

}  // namespace
