/*
 * Tests the engine's time-out table and its shutdown countdown by calling the timer and close
 * handlers directly, so that a tick takes no real time. A Waiter enters the table under its
 * identifier; when its ticks have run out, OnEngineTimer leads to its Timeout, which notes its
 * number in g_told and may change the table meanwhile. After OnEngineClose the same ticks drive
 * the shutdown instead, and no time-outs fire. g_told is global, so SetUp empties it.
 */
#include <gtest/gtest.h>

#include "EngineHarness.h"
#include "PEObjRep.h"
#include "PETimeoutTable.h"

namespace {

std::vector<uint32_t> g_told;

// An object that counts its time-outs; it may remove table entries when told.
class Waiter : public PEObjRep {
public:
    explicit Waiter(uint32_t n) : PEObjRep(MakeIDC(PENumber(n), 1), 0, 0), number(n) {}
    PEPacket Timeout(PEPacket, PEObj) override
    {
        g_told.push_back(number);
        for (uint32_t id : removeWhenTold)
            TheTimeoutTable().Remove(id);
        if (addWhenTold)
            TheTimeoutTable().Add(GetID(), addWhenTold);
        return PEPacket();
    }
    uint32_t number;
    std::vector<uint32_t> removeWhenTold;
    uint32_t addWhenTold = 0;  // ticks of an entry made anew when told
};

class Timeouts : public ::testing::Test {
protected:
    EngineHarness e;
    std::vector<PEObj> held;
    Waiter* Make(uint32_t n)
    {
        Waiter* w = new Waiter(n);
        held.push_back(PEObj::Bind(w->GetID(), w, 1));
        return w;
    }
    void SetUp() override { g_told.clear(); }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            OnEngineTimer(0x0113, 1, 0);
    }
};

}  // namespace

TEST_F(Timeouts, ExpiresAtItsTickAndNotBefore)
{
    Waiter* w = Make(1);
    TheTimeoutTable().Add(w->GetID(), 30);  // a request's time-out byte 3
    // Ten ticks to the unit of the time-out byte: 3 gives 30, still silent after 29 and told at
    // the 30th.
    Ticks(29);
    EXPECT_TRUE(g_told.empty());
    Ticks(1);
    EXPECT_EQ(g_told, std::vector<uint32_t>({1}));
    EXPECT_EQ(TheTimeoutTable().GetCount(), 0);
    // An entry fires once and is then removed, so 40 more ticks tell nothing.
    Ticks(40);
    EXPECT_EQ(g_told.size(), 1u);
}

TEST_F(Timeouts, EntriesExpiringTogetherAreToldInTableOrderEvenWhenOneRemovesAnother)
{
    Waiter* a = Make(1);
    Waiter* b = Make(2);
    Waiter* c = Make(3);
    Waiter* d = Make(4);
    Waiter* f = Make(5);
    TheTimeoutTable().Add(a->GetID(), 1);
    const uint32_t idB = TheTimeoutTable().Add(b->GetID(), 5);
    TheTimeoutTable().Add(c->GetID(), 1);
    TheTimeoutTable().Add(d->GetID(), 1);
    const uint32_t idF = TheTimeoutTable().Add(f->GetID(), 1);
    c->removeWhenTold = {idB};  // an entry before it in the table goes meanwhile
    a->removeWhenTold = {idF};  // a later one that ran out in the same tick goes untold
    a->addWhenTold = 1;         // an entry made meanwhile is not aged in this tick
    // The table holds a, b, c, d, f with 1, 5, 1, 1, 1 ticks. The tick tells a, which removes f
    // and adds a new entry for itself; c then removes b, which stood before it, and d must still
    // be told. That gives 1, 3, 4 and leaves only the new entry, at index 0 with its 1 tick
    // untouched.
    Ticks(1);
    EXPECT_EQ(g_told, std::vector<uint32_t>({1, 3, 4}));
    ASSERT_EQ(TheTimeoutTable().GetCount(), 1);
    EXPECT_EQ(TheTimeoutTable().GetEntry(0).identifier, a->GetID());
    EXPECT_EQ(TheTimeoutTable().GetEntry(0).ticks, 1u);
    a->addWhenTold = 0;
    Ticks(1);
    EXPECT_EQ(g_told, std::vector<uint32_t>({1, 3, 4, 1}));
    EXPECT_EQ(TheTimeoutTable().GetCount(), 0);
}

TEST_F(Timeouts, AnObjectThatHasGoneIsDroppedAllTheSame)
{
    Waiter* w = Make(1);
    TheTimeoutTable().Add(w->GetID(), 1);
    // The entry outlives its object, so expiry finds nobody to tell but must still free the entry.
    held[0].Destroy();
    Ticks(1);
    EXPECT_TRUE(g_told.empty());
    EXPECT_EQ(TheTimeoutTable().GetCount(), 0);
}

TEST_F(Timeouts, AFullTableRefusesAndIsNeverWrittenPastItsEnd)
{
    Waiter* w = Make(1);
    // Add returns the entry's number, or 0 when the table is full. One object may hold many
    // entries, so Remove goes by that number.
    for (int i = 0; i < PETimeoutTable::Capacity; ++i)
        EXPECT_NE(TheTimeoutTable().Add(w->GetID(), 1000), 0u);
    EXPECT_EQ(TheTimeoutTable().Add(w->GetID(), 1000), 0u);
    EXPECT_EQ(TheTimeoutTable().GetCount(), PETimeoutTable::Capacity);
    TheTimeoutTable().Remove(TheTimeoutTable().GetEntry(0).id);
    EXPECT_NE(TheTimeoutTable().Add(w->GetID(), 1000), 0u);
}

TEST_F(Timeouts, ARequestWithATimeOutByteEntersTheTableAndLeavesWithItsCommand)
{
    ASSERT_EQ(e.Connect(0x10100), 1u);
    tovclient::ClientPacket dcg;
    dcg.code = tovclient::CODE_DCG;
    dcg.sub = 3;
    dcg.addr[0] = tovclient::ClientAddress(tovclient::KIND_H, 0);
    e.Request(0x10100, dcg);  // answered at once: the command and its entry are gone
    EXPECT_EQ(TheTimeoutTable().GetCount(), 0);
    dcg.sub = 0;
    e.Request(0x10100, dcg);
    EXPECT_EQ(TheTimeoutTable().GetCount(), 0);
}

// ---- shutdown --------------------------------------------------------------------------------

TEST_F(Timeouts, CloseWithNothingLeftDestroysTheWindowAtTheNextTick)
{
    OnEngineClose(0x0010, 0, 0);
    EXPECT_EQ(ShutdownCountdown, 3);
    EXPECT_TRUE(e.platform.destroyed.empty());
    PETraceCapture capture;
    // No object is registered, so the first tick ends the engine without waiting for the countdown
    // of 3 to run out.
    Ticks(1);
    EXPECT_EQ(e.platform.destroyed, std::vector<PEWindow>({EngineHarness::kEngine}));
    EXPECT_NE(capture.Text(1).find("オブジェクトが全て消滅したのでエンジンを終了する。\n\r"), std::string::npos);
}

TEST_F(Timeouts, CloseWithLingeringObjectsCountsDownThenForces)
{
    // An object that stays registered through Destroy, as a path waiting for its driver.
    class Lingering : public PEObjRep {
    public:
        Lingering() : PEObjRep(MakeIDH(PENumber(8u), 1), 0, 1) {}
    };
    Lingering* l = new Lingering;
    PEObj::Bind(l->GetID(), l, 1);
    Waiter* w = Make(1);
    PEObj(held[0]).Clear();
    OnEngineClose(0x0010, 0, 0);
    ASSERT_EQ(PERegistry::Count(), 1);
    TheTimeoutTable().Add(w->GetID(), 1);
    PETraceCapture capture;
    // Countdown from 3: two ticks report 2 and 1 seconds left, and the third forces the end.
    Ticks(1);
    Ticks(1);
    EXPECT_TRUE(e.platform.destroyed.empty());
    EXPECT_TRUE(g_told.empty());  // no time-out fires while shutting down
    // Bound by reference before the last tick and searched again after it, so it must show text
    // traced in between.
    const std::string& log = capture.Text(1);
    EXPECT_NE(log.find("オブジェクトが消えるのを待つ。残り<2>秒\n\r"), std::string::npos);
    EXPECT_NE(log.find("オブジェクトが消えるのを待つ。残り<1>秒\n\r"), std::string::npos);
    Ticks(1);
    EXPECT_NE(log.find("オブジェクトが消えない。オブジェクトを強制削除してエンジンを終了する。\n\r"),
              std::string::npos);
    EXPECT_EQ(e.platform.destroyed.size(), 1u);
    EXPECT_TRUE(PERegistry::IsEmpty());
    // A second WM_CLOSE during a countdown starts it again.
    ShutdownCountdown = 1;
    OnEngineClose(0x0010, 0, 0);
    EXPECT_EQ(ShutdownCountdown, 3);
}
