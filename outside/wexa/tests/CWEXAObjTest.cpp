/*
 * Exercises databases of tips kept in numbered containers. The object under test holds one current
 * tip: setters fill it, PutTip writes it to a container, and GetTip or ReadTip load a stored one
 * for the getters. A container has to be open before it is read in sequence, and open with the
 * lock before its tips are changed. Reading goes on from a position that opening, seeking and
 * starting or ending a search all move.
 */
#include "CWEXAObj.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const long kHolidays = 0x3007;
const long kAnniversaries = 0x3008;
const long kPlans = 0x3000;

// GoogleTest builds a new fixture for each test, so each gets a fresh obj and database. Within a
// test the helpers share the current tip: Put and ReadAll replace whatever was set before.
class CWEXAObjTest : public ::testing::Test {
protected:
    void SetUp() override { db = obj.CreateDB("test"); }

    // Writes a new tip named name (with an optional date) into kind and returns its id.
    long Put(long kind, const char* name, CPIMTime date = CPIMTime(), const char* rule = nullptr)
    {
        // Clearing first keeps the fields of an earlier tip out of the new one. The container is
        // closed again at the end, so a test has to open it before reading.
        obj.ClearTip();
        obj.SetName(name);
        obj.SetDate(date);
        obj.SetDayofWeek(rule);
        // An id of 0 asks PutTip for a new tip; another value names the tip to rewrite.
        long id = 0;
        EXPECT_EQ(WEXA_OK, obj.FukuroLockOpen(db, kind));
        EXPECT_EQ(WEXA_OK, obj.PutTip(db, kind, &id));
        EXPECT_EQ(WEXA_OK, obj.FukuroClose(db, kind));
        return id;
    }

    std::string CurrentName()
    {
        CString s;
        obj.GetName(&s);
        return s.GetString();
    }

    // Names of the tips that ReadTip gives until the end, with the container already open.
    std::vector<std::string> ReadAll(long kind)
    {
        std::vector<std::string> names;
        // Reading starts at the present position, not at the first tip. The end shows only as tip
        // id 0 with WEXA_OK, so the guard stops the loop if that never comes.
        for (int guard = 0; guard < 100; ++guard) {
            EXPECT_EQ(WEXA_OK, obj.ReadTip(db, kind, 1));
            long id = -1;
            EXPECT_NE(0, obj.GetTipID(&id));
            if (id == 0)
                break;
            names.push_back(CurrentName());
        }
        return names;
    }

    CWEXAObj obj;
    long db = 0;
};

TEST_F(CWEXAObjTest, ReadPastTheEndSucceedsWithTipIdZero)
{
    Put(kPlans, "a");
    Put(kPlans, "b");
    ASSERT_EQ(WEXA_OK, obj.FukuroOpen(db, kPlans));
    long size = 0;
    EXPECT_EQ(WEXA_OK, obj.GetFukuroSize(db, kPlans, &size));
    EXPECT_EQ(2, size);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), ReadAll(kPlans));
    // Further reads stay at the end; the current tip is cleared.
    EXPECT_EQ(WEXA_OK, obj.ReadTip(db, kPlans, 1));
    long id = -1;
    obj.GetTipID(&id);
    EXPECT_EQ(0, id);
    EXPECT_EQ("", CurrentName());
    EXPECT_EQ(WEXA_OK, obj.FukuroClose(db, kPlans));

    // An empty container ends at once.
    ASSERT_EQ(WEXA_OK, obj.FukuroOpen(db, kHolidays));
    EXPECT_TRUE(ReadAll(kHolidays).empty());
}

TEST_F(CWEXAObjTest, ContainerCallsCheckOpeningAndLock)
{
    long id = 0, size = 0, pos = 0;
    EXPECT_EQ(WEXA_ERR_NOTOPEN, obj.ReadTip(db, kPlans, 1));
    EXPECT_EQ(WEXA_ERR_NOTOPEN, obj.GetFukuroSize(db, kPlans, &size));
    EXPECT_EQ(WEXA_ERR_NOTOPEN, obj.FukuroClose(db, kPlans));
    EXPECT_EQ(WEXA_ERR_NOTOPEN, obj.PutTip(db, kPlans, &id));
    // Opened without the lock: reading is allowed, but PutTip is refused and leaves id at 0.
    ASSERT_EQ(WEXA_OK, obj.FukuroOpen(db, kPlans));
    EXPECT_EQ(WEXA_ERR_NOTLOCKED, obj.PutTip(db, kPlans, &id));
    EXPECT_EQ(0, id);
    EXPECT_EQ(WEXA_ERR_PARAM, obj.ReadTip(db, kPlans, 2));
    EXPECT_EQ(WEXA_OK, obj.FukuroClose(db, kPlans));
    EXPECT_EQ(WEXA_ERR_NODB, obj.FukuroOpen(db + 1, kPlans));
    // Created containers have numbers from 0x10000 up, and none has been created here. 0 cannot be
    // opened, although GetTip takes it to mean whichever container holds the tip.
    EXPECT_EQ(WEXA_ERR_NOFUKURO, obj.FukuroOpen(db, 0x10000));
    EXPECT_EQ(WEXA_ERR_NOFUKURO, obj.FukuroOpen(db, 0));
    EXPECT_EQ(WEXA_ERR_NOTOPEN, obj.FukuroSeek(db, kPlans, 0, 0, &pos));
}

TEST_F(CWEXAObjTest, PutTipHandsOutNewIdsAndRewritesExistingOnes)
{
    const long a = Put(kPlans, "a");
    const long b = Put(kHolidays, "b");
    EXPECT_NE(0, a);
    EXPECT_NE(0, b);
    EXPECT_NE(a, b);

    // Rewriting keeps the id and the place.
    ASSERT_EQ(WEXA_OK, obj.GetTip(db, kPlans, a));
    obj.SetName("a2");
    long id = a;
    ASSERT_EQ(WEXA_OK, obj.FukuroLockOpen(db, kPlans));
    EXPECT_EQ(WEXA_OK, obj.PutTipNoEntryDay(db, kPlans, &id));
    EXPECT_EQ(a, id);
    long size = 0;
    obj.GetFukuroSize(db, kPlans, &size);
    EXPECT_EQ(1, size);
    // A tip of another container is not rewritten through this one.
    id = b;
    // b is in the holidays, so the plans refuse it with the same error as the id 999, which does
    // not exist.
    EXPECT_EQ(WEXA_ERR_NOTIP, obj.PutTip(db, kPlans, &id));
    id = 999;
    EXPECT_EQ(WEXA_ERR_NOTIP, obj.PutTip(db, kPlans, &id));
    EXPECT_EQ(WEXA_ERR_PARAM, obj.PutTip(db, kPlans, nullptr));

    // Ids of deleted tips are not handed out again.
    CSelectTips gone;
    gone.Add(a);
    EXPECT_EQ(WEXA_OK, obj.RemoveTip(db, kPlans, gone));
    obj.FukuroClose(db, kPlans);
    const long c = Put(kPlans, "c");
    EXPECT_NE(a, c);
    EXPECT_NE(b, c);
    // Container 0 looks through the whole database, so this shows that a is gone altogether and
    // not just from the plans.
    EXPECT_EQ(WEXA_ERR_NOTIP, obj.GetTip(db, 0, a));

    ASSERT_EQ(WEXA_OK, obj.GetTip(db, 0, b));
    EXPECT_EQ("b", CurrentName());
}

TEST_F(CWEXAObjTest, EntryDayIsSetByPutTipOnly)
{
    // Both tips start with this entry day, and only the call that writes them differs:
    // PutTipNoEntryDay keeps 1999, PutTip replaces it with a later time.
    const CPIMTime old(1999, 1, 1, 0, 0, 0);
    obj.ClearTip();
    obj.SetEntryDay(old);
    long keep = 0, stamp = 0;
    ASSERT_EQ(WEXA_OK, obj.FukuroLockOpen(db, kPlans));
    ASSERT_EQ(WEXA_OK, obj.PutTipNoEntryDay(db, kPlans, &keep));
    obj.ClearTip();
    obj.SetEntryDay(old);
    ASSERT_EQ(WEXA_OK, obj.PutTip(db, kPlans, &stamp));
    CPIMTime t;
    obj.GetTip(db, 0, keep);
    EXPECT_NE(0, obj.GetEntryDay(&t));
    EXPECT_EQ(old, t);
    obj.GetTip(db, 0, stamp);
    EXPECT_NE(0, obj.GetEntryDay(&t));
    EXPECT_GT(t, old);
}

TEST_F(CWEXAObjTest, FieldsRoundTripAndAbsentDatesFail)
{
    obj.ClearTip();
    // The zero in the middle shows that the data is kept by its length and not as a C string.
    const char bytes[] = {'x', 0, 'y'};
    const CPIMTime when(2000, 2, 29, 8, 30, 0);
    obj.SetTipFlag(0x204);
    obj.SetName("name");
    obj.SetMemo("\x83\x81\x83\x82");   // メモ
    obj.SetFilename("a.txt");
    obj.SetData(bytes, 3);
    obj.SetStartTime(when);
    obj.SetHoliday(1);
    obj.SetSecret(1);
    obj.SetDisplayPosition(4);
    obj.SetParentPlanFukuro(0x10002);
    long id = 0;
    ASSERT_EQ(WEXA_OK, obj.FukuroLockOpen(db, kAnniversaries));
    ASSERT_EQ(WEXA_OK, obj.PutTip(db, kAnniversaries, &id));
    obj.ClearTip();
    unsigned short flag = 0;
    obj.GetTipFlag(&flag);
    EXPECT_EQ(0, flag);

    ASSERT_EQ(WEXA_OK, obj.GetTip(db, kAnniversaries, id));
    long gotId = 0;
    EXPECT_NE(0, obj.GetTipID(&gotId));
    EXPECT_EQ(id, gotId);
    EXPECT_NE(0, obj.GetTipFlag(&flag));
    EXPECT_EQ(0x204, flag);
    CString s;
    EXPECT_NE(0, obj.GetMemo(&s));
    EXPECT_STREQ("\x83\x81\x83\x82", s.GetString());
    EXPECT_NE(0, obj.GetFilename(&s));
    EXPECT_STREQ("a.txt", s.GetString());
    EXPECT_NE(0, obj.GetDisplayString(&s));   // the name while none was set
    EXPECT_STREQ("name", s.GetString());
    char* data = nullptr;
    unsigned short length = 0;
    EXPECT_NE(0, obj.GetData(&data, &length));
    ASSERT_EQ(3, length);
    EXPECT_EQ(0, std::memcmp(bytes, data, 3));
    CPIMTime t;
    EXPECT_NE(0, obj.GetStartTime(&t));
    EXPECT_EQ(when, t);
    int v = 0;
    EXPECT_NE(0, obj.GetHoliday(&v));
    EXPECT_EQ(1, v);
    EXPECT_NE(0, obj.GetSecret(&v));
    EXPECT_EQ(1, v);
    EXPECT_NE(0, obj.GetDisplayPosition(&v));
    EXPECT_EQ(4, v);
    long parent = 0;
    EXPECT_NE(0, obj.GetParentPlanFukuro(&parent));
    EXPECT_EQ(0x10002, parent);

    // Fields the tip does not have.
    EXPECT_EQ(0, obj.GetDate(&t));
    EXPECT_EQ(0, obj.GetEndTime(&t));
    EXPECT_EQ(0, obj.GetLimitDay(&t));
    EXPECT_EQ(0, obj.GetDayofWeek(&s));
    EXPECT_EQ(0, obj.GetName(nullptr));

    // A failed load leaves nothing of the tip before it.
    EXPECT_EQ(WEXA_ERR_NOTIP, obj.GetTip(db, kPlans, id));
    EXPECT_EQ(0, obj.GetStartTime(&t));
    obj.GetTipID(&gotId);
    EXPECT_EQ(0, gotId);
}

TEST_F(CWEXAObjTest, HolidaySearchWalksDatesInOrderFromTheKey)
{
    Put(kHolidays, "d", CPIMTime(2000, 1, 1, 0, 0, 0));
    Put(kHolidays, "b", CPIMTime(1999, 3, 5, 0, 0, 0));
    Put(kHolidays, "undated");
    Put(kHolidays, "a", CPIMTime(1901, 1, 1, 0, 0, 0));
    Put(kHolidays, "c", CPIMTime(1999, 12, 31, 0, 0, 0));
    Put(kHolidays, "e", CPIMTime(2099, 12, 31, 0, 0, 0));
    ASSERT_EQ(WEXA_OK, obj.FukuroOpen(db, kHolidays));

    // An expression names an index, a direction, a comparison and a key. The key is Z, the date as
    // YYYYMMDD and spaces, compared as text: a space sorts below the digits, so a blank date lets
    // every dated tip through. From 19990306 on, b at 19990305 drops out and c comes first.
    // DESString walks backwards, so below 19991231 come b and then a. The undated tip matches no
    // row.
    struct Case { const char* expr; std::vector<std::string> names; } cases[] = {
        {"((HOL1 ACSString ((>= \"Z19990305      \"))))", {"b", "c", "d", "e"}},
        {"((HOL1 ACSString ((>= \"Z19990306      \"))))", {"c", "d", "e"}},
        {"((HOL1 ACSString ((>= \"Z              \"))))", {"a", "b", "c", "d", "e"}},
        {"((HOL1 ACSString ((>= \"Z21000101      \"))))", {}},
        {"((HOL1 ACSString ((> \"Z19990305      \"))))", {"c", "d", "e"}},
        {"((HOL1 DESString ((< \"Z19991231      \"))))", {"b", "a"}},
        {"((HOL1 ACSString ((= \"Z20991231      \"))))", {"e"}},
    };
    for (const Case& c : cases) {
        // Starting a search also moves the read position to its first match; the read of the row
        // before had run to the end.
        ASSERT_EQ(WEXA_OK, obj.TipSearch(db, kHolidays, c.expr, 1)) << c.expr;
        EXPECT_EQ(c.names, ReadAll(kHolidays)) << c.expr;
    }
    // Ending the search gives back the container's own order.
    ASSERT_EQ(WEXA_OK, obj.TipSearch(db, kHolidays, nullptr, 0));
    EXPECT_EQ((std::vector<std::string>{"d", "b", "undated", "a", "c", "e"}), ReadAll(kHolidays));
}

TEST_F(CWEXAObjTest, BadSearchesAreRefusedAndChangeNothing)
{
    Put(kHolidays, "b", CPIMTime(1999, 3, 5, 0, 0, 0));
    Put(kHolidays, "a", CPIMTime(1901, 1, 1, 0, 0, 0));
    ASSERT_EQ(WEXA_OK, obj.FukuroOpen(db, kHolidays));
    // In order: no expression, an empty one, an unknown index, direction and comparison, a string
    // left open, two closing brackets too few, text after the end, and a key without quotes.
    const char* bad[] = {
        nullptr,
        "",
        "((XYZ1 ACSString ((>= \"Z\"))))",
        "((HOL1 UPString ((>= \"Z\"))))",
        "((HOL1 ACSString ((~ \"Z\"))))",
        "((HOL1 ACSString ((>= \"Z",
        "((HOL1 ACSString ((>= \"Z\"))",
        "((HOL1 ACSString ((>= \"Z\")))) x",
        "((HOL1 ACSString ((>= Z))))",
    };
    for (const char* e : bad)
        EXPECT_EQ(WEXA_ERR_SEARCH, obj.TipSearch(db, kHolidays, e, 1)) << (e ? e : "(null)");
    EXPECT_EQ(WEXA_ERR_PARAM, obj.TipSearch(db, kHolidays, "", 2));
    // The tips come in the order of writing and from the first one, so no refused search stayed on
    // or moved the position.
    EXPECT_EQ((std::vector<std::string>{"b", "a"}), ReadAll(kHolidays));
    obj.FukuroClose(db, kHolidays);
    EXPECT_EQ(WEXA_ERR_NOTOPEN, obj.TipSearch(db, kHolidays, "((HOL1 ACSString ((>= \"Z\"))))", 1));
}

// The matches of a search follow the tips written while it is on.
TEST_F(CWEXAObjTest, SearchSeesTipsWrittenDuringIt)
{
    Put(kHolidays, "b", CPIMTime(1999, 3, 5, 0, 0, 0));
    Put(kHolidays, "d", CPIMTime(1999, 3, 9, 0, 0, 0));
    // The lock is taken at opening because PutTip is called while the search is on.
    ASSERT_EQ(WEXA_OK, obj.FukuroLockOpen(db, kHolidays));
    ASSERT_EQ(WEXA_OK, obj.TipSearch(db, kHolidays, "((HOL1 ACSString ((>= \"Z19990301      \"))))", 1));
    ASSERT_EQ(WEXA_OK, obj.ReadTip(db, kHolidays, 1));
    EXPECT_EQ("b", CurrentName());
    obj.ClearTip();
    obj.SetName("c");
    obj.SetDate(CPIMTime(1999, 3, 7, 0, 0, 0));
    long id = 0;
    ASSERT_EQ(WEXA_OK, obj.PutTip(db, kHolidays, &id));
    // c is dated between b, already read, and d, so it has to come up next. A list of matches
    // fixed at the start of the search would give d alone.
    EXPECT_EQ((std::vector<std::string>{"c", "d"}), ReadAll(kHolidays));
    long position = -1;
    // Offset 0 from the end gives the number of matches, the new one included.
    ASSERT_EQ(WEXA_OK, obj.FukuroSeek(db, kHolidays, 0, 2, &position));
    EXPECT_EQ(3, position);
}

TEST_F(CWEXAObjTest, AnniversarySearchPutsWeekdayRulesBeforeFixedDates)
{
    Put(kAnniversaries, "may5", CPIMTime(1990, 5, 5, 0, 0, 0));
    Put(kAnniversaries, "mar2sun", CPIMTime(), "030201");
    Put(kAnniversaries, "jan1", CPIMTime(1980, 1, 1, 0, 0, 0));
    Put(kAnniversaries, "may3mon", CPIMTime(), "050302");
    Put(kAnniversaries, "none");
    ASSERT_EQ(WEXA_OK, obj.FukuroOpen(db, kAnniversaries));
    // The blanks after Z stand where a holiday key has the year, so the year plays no part:
    // 1980-01-01 matches from month 01 but not from 02. In ANN2 a key starting with Y begins among
    // the weekday rules. From 04 the rule 030201 drops out and 050302 stays, yet jan1 still
    // follows, because fixed dates sort after the rules whatever their month. The tip with neither
    // date nor rule matches no row.
    struct Case { const char* expr; std::vector<std::string> names; } cases[] = {
        {"((ANN1 ACSString ((>= \"Z    01        \"))))", {"jan1", "may5"}},
        {"((ANN1 ACSString ((>= \"Z    02        \"))))", {"may5"}},
        {"((ANN2 ACSString ((>= \"Y    03    \"))))", {"mar2sun", "may3mon", "jan1", "may5"}},
        {"((ANN2 ACSString ((>= \"Y    04    \"))))", {"may3mon", "jan1", "may5"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(WEXA_OK, obj.TipSearch(db, kAnniversaries, c.expr, 1)) << c.expr;
        EXPECT_EQ(c.names, ReadAll(kAnniversaries)) << c.expr;
    }
}

TEST_F(CWEXAObjTest, SeekMovesTheReadPositionWithinTheContainer)
{
    Put(kPlans, "a");
    Put(kPlans, "b");
    Put(kPlans, "c");
    ASSERT_EQ(WEXA_OK, obj.FukuroOpen(db, kPlans));
    long pos = -1;
    obj.ReadTip(db, kPlans, 1);
    // Origin 0 counts from the first tip, 1 from the present position and 2 from the end. Offset 0
    // with origin 1 just reports the position, which is 1 after one read.
    EXPECT_EQ(WEXA_OK, obj.FukuroSeek(db, kPlans, 0, 1, &pos));
    EXPECT_EQ(1, pos);
    EXPECT_EQ(WEXA_OK, obj.FukuroSeek(db, kPlans, 2, 0, &pos));
    EXPECT_EQ((std::vector<std::string>{"c"}), ReadAll(kPlans));
    EXPECT_EQ(WEXA_OK, obj.FukuroSeek(db, kPlans, -2, 2, &pos));
    EXPECT_EQ(1, pos);
    EXPECT_EQ(WEXA_OK, obj.FukuroSeek(db, kPlans, -1, 1, &pos));
    EXPECT_EQ(0, pos);
    // Outside 0..size is refused and the position stays.
    EXPECT_EQ(WEXA_ERR_PARAM, obj.FukuroSeek(db, kPlans, -1, 1, &pos));
    EXPECT_EQ(WEXA_ERR_PARAM, obj.FukuroSeek(db, kPlans, 4, 0, &pos));
    EXPECT_EQ(WEXA_ERR_PARAM, obj.FukuroSeek(db, kPlans, 0, 3, &pos));
    // Position 3 is the end and allowed, so the read below gives nothing. A caller that does not
    // want the position may pass null.
    EXPECT_EQ(WEXA_OK, obj.FukuroSeek(db, kPlans, 3, 0, nullptr));
    EXPECT_TRUE(ReadAll(kPlans).empty());
    // Reopening starts again at the first tip.
    obj.FukuroOpen(db, kPlans);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), ReadAll(kPlans));
}

TEST_F(CWEXAObjTest, SetOperationsListRemoveAndMoveTips)
{
    const long a = Put(kPlans, "a");
    const long b = Put(kPlans, "b");
    const long c = Put(kPlans, "c");
    CSelectTips list;
    // 42 goes in first to show that GetTipList replaces the contents: 3 ids come back, not 4.
    list.Add(42);
    EXPECT_EQ(WEXA_OK, obj.GetTipList(db, kPlans, &list));
    ASSERT_EQ(3, list.GetCount());
    EXPECT_EQ(a, list.GetAt(0));
    EXPECT_EQ(c, list.GetAt(2));

    long box = 0;
    ASSERT_EQ(WEXA_OK, obj.FukuroCreate(db, "box", &box));
    EXPECT_GE(box, 0x10000);
    ASSERT_EQ(WEXA_OK, obj.FukuroLockOpen(db, box));
    CSelectTips ab;
    ab.Add(a);
    ab.Add(b);
    // This lists the same tips in a second container without copying them, so a and b are now in
    // both the plans and the box under their old ids.
    EXPECT_EQ(WEXA_OK, obj.PutTipToFukuro(db, box, ab));
    EXPECT_EQ(WEXA_OK, obj.PutTipToFukuro(db, box, ab));   // already listed: no doubles
    long size = 0;
    obj.GetFukuroSize(db, box, &size);
    EXPECT_EQ(2, size);

    // One unknown id makes the whole call fail and change nothing.
    CSelectTips withBad = ab;
    withBad.Add(999);
    EXPECT_EQ(WEXA_ERR_NOTIP, obj.PutTipToFukuro(db, box, withBad));
    EXPECT_EQ(WEXA_ERR_NOTIP, obj.RemoveTipFromFukuro(db, box, withBad));
    EXPECT_EQ(WEXA_ERR_NOTIP, obj.RemoveTip(db, box, withBad));
    // A tip of the database that the container does not list can be put in, not taken out.
    CSelectTips justC;
    justC.Add(c);
    EXPECT_EQ(WEXA_ERR_NOTIP, obj.RemoveTipFromFukuro(db, box, justC));
    EXPECT_EQ(WEXA_ERR_NOTIP, obj.RemoveTip(db, box, justC));
    EXPECT_EQ(WEXA_OK, obj.GetTip(db, kPlans, c));
    obj.GetFukuroSize(db, box, &size);
    EXPECT_EQ(2, size);

    // Unlisting keeps the tip; removing deletes it from every container.
    CSelectTips justA;
    justA.Add(a);
    EXPECT_EQ(WEXA_OK, obj.RemoveTipFromFukuro(db, box, justA));
    EXPECT_EQ(WEXA_OK, obj.GetTip(db, kPlans, a));
    CSelectTips justB;
    justB.Add(b);
    EXPECT_EQ(WEXA_OK, obj.RemoveTip(db, box, justB));
    // b was removed through the box but has to be gone from the plans too. Of a, b and c, the
    // plans keep a and c, so c moves up to index 1.
    EXPECT_EQ(WEXA_ERR_NOTIP, obj.GetTip(db, 0, b));
    EXPECT_EQ(WEXA_OK, obj.GetTipList(db, kPlans, &list));
    ASSERT_EQ(2, list.GetCount());
    EXPECT_EQ(c, list.GetAt(1));
    EXPECT_EQ(WEXA_OK, obj.FukuroClose(db, box));

    // Every set operation wants the container open with the lock.
    ASSERT_EQ(WEXA_OK, obj.FukuroOpen(db, box));
    EXPECT_EQ(WEXA_ERR_NOTLOCKED, obj.PutTipToFukuro(db, box, justC));
    EXPECT_EQ(WEXA_ERR_NOTLOCKED, obj.RemoveTipFromFukuro(db, box, justC));
    EXPECT_EQ(WEXA_ERR_NOTLOCKED, obj.RemoveTip(db, box, justC));
    EXPECT_EQ(WEXA_OK, obj.FukuroClose(db, box));
    EXPECT_EQ(WEXA_ERR_NOTOPEN, obj.PutTipToFukuro(db, box, justC));

    // Only created containers can be deleted, so the plans are refused. The number of the deleted
    // box is not given to the next one created.
    EXPECT_EQ(WEXA_OK, obj.FukuroDelete(db, box));
    EXPECT_EQ(WEXA_ERR_NOFUKURO, obj.FukuroDelete(db, box));
    EXPECT_EQ(WEXA_ERR_NOFUKURO, obj.FukuroOpen(db, box));
    EXPECT_EQ(WEXA_ERR_PARAM, obj.FukuroDelete(db, kPlans));
    long box2 = 0;
    obj.FukuroCreate(db, "box2", &box2);
    EXPECT_NE(box, box2);
}

TEST_F(CWEXAObjTest, CopyAndDupMakeNewCurrentTips)
{
    const long a = Put(kPlans, "a", CPIMTime(1999, 3, 5, 0, 0, 0));
    const long other = obj.CreateDB("other");
    EXPECT_NE(db, other);

    long copy = 0;
    // CopyTip and DupTip work while the containers are closed, and the new tip becomes the current
    // one without a GetTip.
    ASSERT_EQ(WEXA_OK, obj.CopyTip(db, a, other, 0x3002, &copy));
    long id = 0;
    obj.GetTipID(&id);
    EXPECT_EQ(copy, id);
    EXPECT_EQ("a", CurrentName());
    // Loading it again from other shows that the copy was stored with its date and not only made
    // current.
    ASSERT_EQ(WEXA_OK, obj.GetTip(other, 0x3002, copy));
    CPIMTime t;
    EXPECT_NE(0, obj.GetDate(&t));
    EXPECT_EQ(CPIMTime(1999, 3, 5, 0, 0, 0), t);

    long dup = 0;
    ASSERT_EQ(WEXA_OK, obj.DupTip(db, a, 0x3001, &dup));
    EXPECT_NE(a, dup);
    EXPECT_EQ(WEXA_OK, obj.GetTip(db, 0x3001, dup));
    EXPECT_EQ(WEXA_OK, obj.GetTip(db, kPlans, a));
    EXPECT_EQ(WEXA_ERR_NOTIP, obj.DupTip(db, 999, 0x3001, &dup));
    EXPECT_EQ(WEXA_ERR_NODB, obj.CopyTip(db, a, 999, 0x3001, &dup));
    EXPECT_EQ(WEXA_ERR_PARAM, obj.DupTip(db, a, 0x3001, nullptr));
}

TEST_F(CWEXAObjTest, DatabaseCalls)
{
    CString s;
    EXPECT_EQ(WEXA_OK, obj.GetDBName(db, &s));
    EXPECT_STREQ("test", s.GetString());
    EXPECT_EQ(WEXA_ERR_NODB, obj.GetDBName(db + 100, &s));

    // A location that was never set is an error, not an empty string.
    EXPECT_EQ(WEXA_ERR_PARAM, obj.GetDBLocation(db, WEXA_LOCATION_DOC, &s));
    EXPECT_EQ(WEXA_OK, obj.SetDBLocation(db, WEXA_LOCATION_DOC, "C:\\data\\doc"));
    EXPECT_EQ(WEXA_OK, obj.GetDBLocation(db, WEXA_LOCATION_DOC, &s));
    EXPECT_STREQ("C:\\data\\doc", s.GetString());
    EXPECT_EQ(WEXA_ERR_PARAM, obj.SetDBLocation(db, 7, "x"));

    PASSWD_INF pw;
    // Filled with 0x55 so that the zeros found below must have been written by GetPasswd.
    std::memset(static_cast<void*>(&pw), 0x55, sizeof pw);
    EXPECT_EQ(WEXA_OK, obj.GetPasswd(db, &pw));
    EXPECT_EQ(0, pw.szPassword[0]);
    EXPECT_EQ(0u, pw.dwFlags);
    PASSWD_INF set;
    // Cleared first because the whole struct is compared below, including the bytes after the end
    // of the password string.
    std::memset(static_cast<void*>(&set), 0, sizeof set);
    std::strcpy(set.szPassword, "secret");
    set.dwFlags = 1;
    EXPECT_EQ(WEXA_OK, obj.SetPasswd(db, &set));
    EXPECT_EQ(WEXA_OK, obj.GetPasswd(db, &pw));
    EXPECT_EQ(0, std::memcmp(&set, &pw, sizeof pw));
    EXPECT_EQ(WEXA_ERR_PARAM, obj.GetPasswd(db, nullptr));

    EXPECT_EQ(0, obj.GetAdviseCount(db));
    EXPECT_EQ(WEXA_OK, obj.BeginAdviseData(db));
    EXPECT_EQ(1, obj.GetAdviseCount(db));

    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    EXPECT_NE(0, obj.IsFileExist(self));
    EXPECT_EQ(0, obj.IsFileExist("C:\\no\\such\\file.txt"));
    EXPECT_EQ(0, obj.IsFileExist(""));
    EXPECT_EQ(0, obj.IsFileExist(nullptr));

    EXPECT_EQ(WEXA_OK, obj.DeleteDB(db));
    EXPECT_EQ(WEXA_ERR_NODB, obj.DeleteDB(db));
    EXPECT_EQ(WEXA_ERR_NODB, obj.FukuroOpen(db, kPlans));
}

TEST_F(CWEXAObjTest, SettingsFallBackToTheDefaultAndIgnoreCaseOfAsciiOnly)
{
    long v = 0;
    // A missing entry is not an error: the call succeeds and gives the default, 7.
    EXPECT_EQ(WEXA_OK, obj.EstFileReadLong(db, "Main", "HolidayOfWeek1", 7, &v));
    EXPECT_EQ(7, v);
    EXPECT_EQ(WEXA_OK, obj.EstFileWriteLong(db, "Main", "HolidayOfWeek1", 2));
    EXPECT_EQ(WEXA_OK, obj.EstFileReadLong(db, "MAIN", "holidayofweek1", 7, &v));
    EXPECT_EQ(2, v);
    // "ア" (0x83 0x41) and "ヂ" (0x83 0x61) differ only by a trail byte that is a letter.
    EXPECT_EQ(WEXA_OK, obj.EstFileWriteLong(db, "Main", "\x83\x41", 1));
    EXPECT_EQ(WEXA_OK, obj.EstFileWriteLong(db, "Main", "\x83\x61", 3));
    EXPECT_EQ(WEXA_OK, obj.EstFileReadLong(db, "Main", "\x83\x41", 0, &v));
    EXPECT_EQ(1, v);
    // v receives the default even when the database is unknown, so it does not keep the 1 read
    // before.
    EXPECT_EQ(WEXA_ERR_NODB, obj.EstFileReadLong(db + 9, "Main", "x", 5, &v));
    EXPECT_EQ(5, v);
    EXPECT_EQ(WEXA_ERR_PARAM, obj.EstFileReadLong(db, "Main", "x", 5, nullptr));
    EXPECT_EQ(WEXA_ERR_PARAM, obj.EstFileWriteLong(db, nullptr, "x", 5));
}

TEST(CSelectTipsTest, KeepsOrderAndDuplicates)
{
    CSelectTips s;
    EXPECT_EQ(0, s.GetCount());
    EXPECT_EQ(0, s.GetAt(0));
    s.Add(5);
    s.Add(7);
    s.Add(5);
    EXPECT_EQ(3, s.GetCount());
    EXPECT_EQ(1, s.Find(7));
    EXPECT_EQ(-1, s.Find(9));
    EXPECT_EQ(0, s.GetAt(-1));
    EXPECT_EQ(0, s.GetAt(3));
    // Only the first match goes: 5, 7, 5 becomes 7, 5.
    EXPECT_NE(0, s.UnSelectTipID(5));
    ASSERT_EQ(2, s.GetCount());
    EXPECT_EQ(7, s.GetAt(0));
    EXPECT_EQ(5, s.GetAt(1));
    EXPECT_EQ(0, s.UnSelectTipID(9));
    CSelectTips copy(s);
    // Appending a list to itself adds the 2 ids it held at the start; a loop running up to the
    // growing count would not end. The list s was copied from keeps its own 2.
    EXPECT_EQ(2, copy.Append(copy));
    EXPECT_EQ(4, copy.GetCount());
    EXPECT_EQ(2, s.GetCount());
    copy.RemoveAll();
    EXPECT_EQ(0, copy.GetCount());
}

}  // namespace
