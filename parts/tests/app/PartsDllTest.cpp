// The library's start-up: registered messages, globals at load, InitPartsDLL, the version
// record and the record operations it exports.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "CArray.h"
#include "CPIMTime.h"
#include "PartsDll.h"
#include "PartsTestHost.h"
#include "VEMOPartsApp.h"
#include "WexaRecords.h"

namespace {

// Taken before main, before anything could have called InitPartsDLL.
CVEMOPartsApp* const appBeforeInit = GetPartsApp();
CPartsComObj* const gdiBeforeInit = m_pDllComPartsComObj;

// Names the message of an index from 0 to 48. The first 48 fall into three groups of 16, with the
// place in the group as two hex digits: 47 is group 2, place 15, so it ends in 0F. Index 48 is
// handled first because 48 / 16 is 3, past the end of the table.
std::string MessageName(int index)
{
    static const char* const ranges[] = {"RID_LOCAL", "RID_PARTS_LOCAL", "RID_LISTCTL_LOCAL"};
    if (index == 48)
        return "RID_RUN_RECVBOX";
    char name[40];
    std::snprintf(name, sizeof name, "%s%02X", ranges[index / 16], index % 16);
    return name;
}

}  // namespace

TEST(PartsStartUp, InitPartsDLLMakesTheObjectsOnceOnly)
{
    // Uses the values captured before main, since another test may already have run the start-up
    // by now.
    EXPECT_EQ(appBeforeInit, nullptr);
    EXPECT_EQ(gdiBeforeInit, nullptr);
    ASSERT_EQ(FirstInitPartsDLL(), 1);
    CVEMOPartsApp* app = GetPartsApp();
    CPartsComObj* gdi = m_pDllComPartsComObj;
    ASSERT_NE(app, nullptr);
    ASSERT_NE(gdi, nullptr);
    EXPECT_EQ(app, m_pDllComVEMOPartsApp);
    for (int i = 0; i < 3; ++i) {
        // Later calls return 0 and must leave both pointers alone, as callers may be holding them.
        EXPECT_EQ(InitPartsDLL(), 0);
        EXPECT_EQ(GetPartsApp(), app);
        EXPECT_EQ(m_pDllComPartsComObj, gdi);
    }
}

TEST(PartsStartUp, InitPartsDLLSetsTheCurrentDateToNow)
{
    FirstInitPartsDLL();
    CPIMTime before = CPIMTime::GetTickCount();
    CPIMTime date;
    ASSERT_EQ(GetPartsApp()->GetCurrentDate(&date), 1);
    EXPECT_FALSE(date.IsEmpty());
    // Made at the first InitPartsDLL, which is no later than now.
    EXPECT_LE(date, before);
    // Rules out a default or zero time that would satisfy the upper bound above.
    EXPECT_GE(date.GetYear(), 2000);
}

// Windows returns the same number for the same name throughout a session, so registering a name
// again reveals the number the library should hold. Registered messages start at 0xC000, and a
// failed registration gives 0.
TEST(PartsStartUp, MessagesAreRegisteredByName)
{
    std::set<int> seen;
    for (int i = 0; i < PARTS_MSGID_COUNT; ++i) {
        std::string name = MessageName(i);
        SCOPED_TRACE(name);
        UINT expected = RegisterWindowMessageA(name.c_str());
        ASSERT_GE(expected, 0xC000u);
        EXPECT_EQ(static_cast<UINT>(MsgId[i]), expected);
        seen.insert(MsgId[i]);
    }
    // A set drops duplicates, so its size falls short if two messages share a number.
    EXPECT_EQ(seen.size(), static_cast<size_t>(PARTS_MSGID_COUNT));
    // Spot checks of the names at the range edges.
    EXPECT_EQ(MessageName(15), "RID_LOCAL0F");
    EXPECT_EQ(MessageName(16), "RID_PARTS_LOCAL00");
    EXPECT_EQ(MessageName(47), "RID_LISTCTL_LOCAL0F");
}

TEST(PartsStartUp, GlobalsAtLoad)
{
    EXPECT_EQ(m_DllComsecret, 3);
    EXPECT_EQ(GetMessageBoxStatus(), 0);
    EXPECT_EQ(GetMessageBoxStyle(), 0u);
    EXPECT_EQ(mDllComMsgBoxState, 0);
    EXPECT_EQ(nMemorialAry.GetSize(), 0);
    // ASSERT ends the test at the first entry that is not zero, where EXPECT could report up to
    // 2400 failures.
    for (int y = 0; y < 200; ++y)
        for (int m = 0; m < 12; ++m)
            ASSERT_EQ(m_DllHolidayFgTbl[y][m], 0u) << y << "/" << m;
}

TEST(PartsStartUp, MessageBoxStateIsReadThroughTheGetters)
{
    mDllComMsgBoxState = 1;
    mDllComMsgBoxStyle = MB_ICONSTOP | MB_OK;
    EXPECT_EQ(GetMessageBoxStatus(), 1);
    EXPECT_EQ(GetMessageBoxStyle(), static_cast<unsigned int>(MB_ICONSTOP | MB_OK));
    // Restores the values GlobalsAtLoad expects, so the two tests pass in either order.
    mDllComMsgBoxState = 0;
    mDllComMsgBoxStyle = 0;
}

TEST(PartsStartUp, ClipboardFormatsAreRegisteredAtLoad)
{
    // Registered formats are atoms of the session; the library made them when it loaded,
    // before this process asked for any of them.
    for (const char* name : {"Solvandra ClipBord Data", "Solvandra Cab Data",
                             "Solvandra Bramwick Data", "VEMO_IMG"}) {
        SCOPED_TRACE(name);
        // This only looks the name up. Registering the format here would create it and hide a
        // library that had not done so.
        EXPECT_NE(GlobalFindAtomA(name), 0);
    }
}

TEST(PartsVersion, RecordFromTheVersionResource)
{
    // Filled with 99 so that a word the call leaves unwritten shows up, even where 0 is expected.
    DWORD record[5] = {99, 99, 99, 99, 99};
    EXPECT_EQ(GetVersionInfo(record), 0u);
    const DWORD expected[5] = {2, 3, 0, 0, 46};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(record[i], expected[i]) << "word " << i;
}

TEST(PartsVersion, NullRecordIsRefused)
{
    EXPECT_EQ(GetVersionInfo(nullptr), 1u);
}

// Looks the function up by its undecorated name, as a program that loads the library at run time
// would; a decorated export would give null here.
TEST(PartsVersion, PlainNameIsFoundByGetProcAddress)
{
    HMODULE parts = GetModuleHandleA("VEMOParts.dll");
    ASSERT_NE(parts, nullptr);
    typedef DWORD (*GetVersionInfoFn)(DWORD*);
    auto fn = reinterpret_cast<GetVersionInfoFn>(
        reinterpret_cast<void*>(GetProcAddress(parts, "GetVersionInfo")));
    ASSERT_NE(fn, nullptr);
    DWORD record[5] = {};
    EXPECT_EQ(fn(record), 0u);
    EXPECT_EQ(record[4], 46u);
}

// The time-span accessors, over counts that catch sign and 32-bit truncation faults.
TEST(PartsRecords, TimeSpanAccessors)
{
    struct Case {
        long long seconds;
        long long days, totalHours;
        int hours;
        long long totalMinutes;
        int minutes, secs;
    };
    // Totals are cut towards zero and the parts are remainders that keep the sign: -90061 seconds
    // is -25 whole hours, which leaves -1 hour beside -1 day. The row with 2147483648 + 5 exceeds
    // 32-bit seconds, and the 2^40 rows exceed 32-bit minutes as well.
    const Case cases[] = {
        {-90061, -1, -25, -1, -1501, -1, -1},
        {90061, 1, 25, 1, 1501, 1, 1},
        {0, 0, 0, 0, 0, 0, 0},
        {-59, 0, 0, 0, 0, 0, -59},
        {86399, 0, 23, 23, 1439, 59, 59},
        {2147483648LL + 5, 24855, 596523, 3, 35791394, 14, 13},
        {1LL << 40, 12725829, 305419896, 0, 18325193796LL, 36, 16},
        {-(1LL << 40), -12725829, -305419896, 0, -18325193796LL, -36, -16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        CPIMTimeSpan span(c.seconds);
        EXPECT_EQ(span.GetDays(), c.days);
        EXPECT_EQ(span.GetTotalHours(), c.totalHours);
        EXPECT_EQ(span.GetHours(), c.hours);
        EXPECT_EQ(span.GetTotalMinutes(), c.totalMinutes);
        EXPECT_EQ(span.GetMinutes(), c.minutes);
        EXPECT_EQ(span.GetTotalSeconds(), c.seconds);
        EXPECT_EQ(span.GetSeconds(), c.secs);
    }
    // Days, hours, minutes and seconds add up with their signs: -86400 - 3600 - 60 - 1.
    CPIMTimeSpan composed(-1, -1, -1, -1);
    EXPECT_EQ(composed.GetTotalSeconds(), -90061);
}

// Compares every byte, padding included, and checks that the assignment returns its target. It
// suits only types whose bytes may be overwritten: the pattern would wreck a virtual table pointer
// or an owned pointer before the destructor runs.
template <class T> void ExpectWholeCopy()
{
    T source;
    T target;
    std::memset(static_cast<void*>(&source), 0xA5, sizeof source);
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&source);
    // Neighbouring bytes differ and the pattern repeats only after 256, so a skipped or shifted
    // stretch does not match by chance.
    for (size_t i = 0; i < sizeof source; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + 1);
    std::memset(static_cast<void*>(&target), 0, sizeof target);
    T& result = (target = source);
    EXPECT_EQ(&result, &target);
    EXPECT_EQ(std::memcmp(&target, &source, sizeof source), 0);
}

TEST(PartsRecords, AssignmentsCopyTheWholeRecord)
{
    ExpectWholeCopy<PASSWD_INF>();
    ExpectWholeCopy<ACCOUNT>();
    ExpectWholeCopy<CChkItem>();
    PASSWD_INF self;
    std::memset(static_cast<void*>(&self), 0x3C, sizeof self);
    PASSWD_INF& alias = self;
    // Assigning a record to itself must leave its contents in place.
    self = alias;
    EXPECT_EQ(static_cast<unsigned char>(self.szPassword[0]), 0x3C);
}

TEST(PartsRecords, TipIDListsHoldIdentifiers)
{
    CTipIDList list;
    EXPECT_EQ(list.GetSize(), 0);
    // Identifiers are kept as pointer values and never followed, so 0 is an ordinary element and
    // counts towards the size.
    for (long id : {7L, 0L, 0x7FFFFFFFL})
        list.Add(reinterpret_cast<void*>(id));
    ASSERT_EQ(list.GetSize(), 3);
    EXPECT_EQ(reinterpret_cast<long>(list.GetAt(2)), 0x7FFFFFFFL);
    // Through the base, as arrays of lists are destroyed element by element.
    CPtrArray* base = new CTipIDList;
    // Deleting through the base pointer is valid only while the base's destructor is virtual.
    base->Add(reinterpret_cast<void*>(1));
    delete base;
    CTipIDList* lists = new CTipIDList[3];
    for (int i = 0; i < 3; ++i)
        lists[i].Add(reinterpret_cast<void*>(static_cast<long>(i + 1)));
    EXPECT_EQ(reinterpret_cast<long>(lists[2].GetAt(0)), 3L);
    delete[] lists;
}
