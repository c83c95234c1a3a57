// The rules of data organizing, without windows: containers and kinds, which dates an item
// is organized by and whether a period takes it, and the one-line texts.
#include <gtest/gtest.h>

#include <string>

#include "CWEXAObj.h"
#include "DataOrderRules.h"

namespace {

// The year is fixed at 2024 and the hour defaults to midnight, so a case names an hour only where
// the time of day matters.
CPIMTime Day(int month, int day, int hour = 0) { return CPIMTime(2024, month, day, hour, 0, 0); }

// A current tip with a flag and the given dates (empty: not set).
struct Item {
    // The cases below fill this struct by position, so a field added or moved here shifts the
    // values of every row.
    unsigned short flag = 0;
    CPIMTime start = {}, end = {}, limit = {}, displayStart = {}, checkDate = {}, entry = {};
    int check = 0;
};

// Loads the item into the object's current tip. Clearing first and then setting every field, empty
// ones too, lets one object serve all cases without a date left over from the previous row.
void MakeCurrent(CWEXAObj& obj, const Item& item)
{
    obj.ClearTip();
    obj.SetTipFlag(item.flag);
    obj.SetStartTime(item.start);
    obj.SetEndTime(item.end);
    obj.SetLimitDay(item.limit);
    obj.SetDisplayStart(item.displayStart);
    obj.SetCheckDate(item.checkDate);
    obj.SetCheck(item.check);
    obj.SetEntryDay(item.entry);
}

}  // namespace

TEST(DataOrderRulesTest, ContainersAndKinds)
{
    // The file box rows pin the gaps as well as the hits: 0x3010, 0x3019 and 0x10000 count, while
    // 0x3011 and 0x3018 do not. An unknown container yields an empty string.
    struct Name {
        long container;
        const char* name;
        bool fileBox;
    } names[] = {{0x3000, "プラン", false},       {0x3003, "スケジュール", false}, {0x300B, "メモ", false},
                 {0x300C, "アクションリスト", false}, {0x300D, "書類", false},        {0x3010, "ファイルボックス", true},
                 {0x3019, "ファイルボックス", true},  {0x10000, "ファイルボックス", true}, {0x3018, "", false},
                 {0x3011, "", false},                {0x3001, "", false}};
    for (const Name& n : names) {
        EXPECT_STREQ(n.name, DataOrderKindName(n.container)) << std::hex << n.container;
        EXPECT_EQ(n.fileBox, DataOrderIsFileBox(n.container)) << std::hex << n.container;
    }
    // Codes are not contiguous: 4 is unused, so code 5 has index 3. Unknown codes give index -1.
    struct Kind {
        int code, index;
        unsigned short flagKind;
        long container;
    } kinds[] = {{1, 0, 0x200, 0x3003}, {2, 1, 0x500, 0x300B}, {3, 2, 0x300, 0x300C}, {5, 3, 0xF00, 0x300D},
                 {6, 4, 0x100, 0x3000}, {0, -1, 0, 0},          {4, -1, 0, 0},          {7, -1, 0, 0},
                 {-1, -1, 0, 0}};
    for (const Kind& k : kinds) {
        // The index goes straight into both lookups, so they must accept -1 and answer 0 for it.
        const int index = DataOrderKindIndex(k.code);
        EXPECT_EQ(k.index, index) << k.code;
        EXPECT_EQ(k.flagKind, DataOrderFlagKind(index)) << k.code;
        EXPECT_EQ(k.container, DataOrderItemContainer(index)) << k.code;
    }
}

// Each flag word's dates, and what the period 2-10 May takes of them.
TEST(DataOrderRulesTest, DatesAndPeriods)
{
    CWEXAObj obj;
    const CPIMTime none;
    // Both ends are midnights, yet an item at 23:00 on 10 May is still taken, because the
    // comparison is by whole days and includes both ends.
    const CPIMTime from = Day(5, 2), to = Day(5, 10);
    struct Case {
        const char* what;
        Item item;
        // Matters for the action rows (flag 0x300): 0 uses the due date, 1 the display start, 2
        // the check date, and that only if the item is ticked.
        int filter;
        // Number of dates found; 0 means the item can't be organized by date and is never taken.
        // With 2, the whole span must lie inside the period, so 1-5 May fails although it
        // overlaps. A 0x201 schedule without an end still counts 2, whereas a plan without one
        // counts 0.
        int dates;
        bool taken;
    } cases[] = {
        {"schedule 1st-5th", {0x202, Day(5, 1, 9), Day(5, 5, 18)}, 0, 2, false},
        {"schedule 2nd-10th", {0x202, Day(5, 2, 9), Day(5, 10, 23)}, 0, 2, true},
        {"schedule to the 11th", {0x202, Day(5, 3), Day(5, 11)}, 0, 2, false},
        {"plan", {0x101, Day(5, 4), Day(5, 6)}, 0, 2, true},
        {"plan without an end", {0x101, Day(5, 4), none}, 0, 0, false},
        {"day schedule without an end", {0x201, Day(5, 10, 8), none}, 0, 2, true},
        {"day schedule ending later", {0x201, Day(5, 10), Day(5, 12)}, 0, 2, false},
        {"action by its due date", {0x300, none, none, Day(5, 7)}, 0, 1, true},
        {"action without a due date", {0x300, none, none, none, Day(5, 7)}, 0, 0, false},
        {"action by its display start", {0x300, none, none, Day(5, 20), Day(5, 7)}, 1, 1, true},
        {"action ticked", {0x300, none, none, none, none, Day(5, 9), none, 1}, 2, 1, true},
        {"action not ticked", {0x300, none, none, none, none, Day(5, 9), none, 0}, 2, 0, false},
        {"memo", {0x503, none, none, none, none, none, Day(5, 2)}, 0, 1, true},
        {"memo of the 1st", {0x501, none, none, none, none, none, Day(5, 1, 23)}, 0, 1, false},
        {"document", {0xF00, none, none, none, none, none, Day(5, 10, 23)}, 0, 1, true},
        {"another memo flag", {0x507, none, none, none, none, none, Day(5, 5)}, 0, 0, false},
        {"an address", {0x400, Day(5, 5), Day(5, 6), none, none, none, Day(5, 5)}, 0, 0, false},
    };
    for (const Case& c : cases) {
        MakeCurrent(obj, c.item);
        CPIMTime a, b;
        EXPECT_EQ(c.dates, DataOrderDatesOf(obj, c.filter, &a, &b)) << c.what;
        // With no dates found, the outputs are left unchecked.
        if (c.dates) {
            EXPECT_EQ(0, a.GetHour()) << c.what;   // whole days
        }
        EXPECT_EQ(c.taken, DataOrderTakes(obj, c.filter, from, to)) << c.what;
    }
    // Only an end date: from the first day of the range.
    MakeCurrent(obj, {0x202, CPIMTime(1901, 1, 1, 10, 0, 0), Day(5, 1)});
    // Both ends of the item fall on the period's own first and last day, so this also pins the
    // inclusive bounds at the lowest date.
    EXPECT_TRUE(DataOrderTakes(obj, 0, CPIMTime(1901, 1, 1, 0, 0, 0), Day(5, 1)));
}

TEST(DataOrderRulesTest, OneLineTexts)
{
    // A CR LF pair becomes one blank, and so does a lone CR or LF.
    EXPECT_STREQ("a b c d", DataOrderOneLine("a\r\nb\rc\nd").GetString());
    EXPECT_STREQ("", DataOrderOneLine("").GetString());
    std::string ascii(300, 'x');
    EXPECT_EQ(255, DataOrderOneLine(ascii.c_str()).GetLength());
    std::string wide;
    // The lengths below rely on this character taking two bytes, which makes 400 bytes in all.
    for (int i = 0; i < 200; ++i)
        wide += "あ";
    EXPECT_EQ(254, DataOrderOneLine(wide.c_str()).GetLength());   // not half of the 128th
    // The leading single byte shifts the pairs: 1 + 127 * 2 = 255, so the limit is met exactly.
    EXPECT_EQ(255, DataOrderOneLine(("x" + wide).c_str()).GetLength());
    // The text is cut first: a line break among its first 255 bytes leaves a shorter line,
    // and one cut in half still becomes a blank.
    const std::string broken = "ab\r\n" + ascii;
    // The first 255 bytes are "ab", CR LF and 251 x; the pair shrinks to one blank, giving 2 + 1 +
    // 251 = 254.
    EXPECT_EQ(254, DataOrderOneLine(broken.c_str()).GetLength());
    EXPECT_EQ("ab " + std::string(251, 'x'), DataOrderOneLine(broken.c_str()).GetString());
    // Here the cut falls between CR and LF: 254 x plus the CR make 255 bytes.
    EXPECT_EQ(std::string(254, 'x') + " ", DataOrderOneLine((std::string(254, 'x') + "\r\nyz").c_str()).GetString());
    EXPECT_STREQ("緊", DataOrderPriorityMark(1));
    EXPECT_STREQ("Ｃ", DataOrderPriorityMark(4));
    // Marks exist for priorities 1 to 4; the values on either side give an empty string.
    EXPECT_STREQ("", DataOrderPriorityMark(0));
    EXPECT_STREQ("", DataOrderPriorityMark(5));
}
