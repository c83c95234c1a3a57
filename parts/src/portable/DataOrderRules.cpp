/*
 * Holds the rules by which items are sorted into file boxes. A host's kind code becomes an index,
 * and that index selects both the flag kind and the source container. For an item, its flag word
 * decides which dates count, and these are then compared with the period. The remaining functions
 * supply display texts and keep no state.
 */
#include "DataOrderRules.h"

#include "CWEXAObj.h"
#include "DocTipName.h"
#include "PartsPortable.h"

namespace {

const int kLineBytes = 255;

}  // namespace

// 0x3018 itself is not a file box, 0x3019 is.
bool DataOrderIsFileBox(long container) { return container == 0x3010 || container > 0x3018; }

const char* DataOrderKindName(long container)
{
    switch (container) {
    case 0x3000: return "プラン";
    case 0x3003: return "スケジュール";
    case 0x300B: return "メモ";
    case 0x300C: return "アクションリスト";
    case 0x300D: return "書類";
    default: return DataOrderIsFileBox(container) ? "ファイルボックス" : "";
    }
}

// Code 4 is not used, so the index is not simply the code less one. Code 5 gives index 3, which
// stands for 0xF00 and container 0x300D in the two tables below; all three must keep the same
// order.
int DataOrderKindIndex(int kindCode)
{
    switch (kindCode) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 5: return 3;
    case 6: return 4;
    default: return -1;
    }
}

unsigned short DataOrderFlagKind(int index)
{
    static const unsigned short kinds[] = {0x200, 0x500, 0x300, 0xF00, 0x100};
    return index >= 0 && index < 5 ? kinds[index] : 0;
}

long DataOrderItemContainer(int index)
{
    static const long containers[] = {0x3003, 0x300B, 0x300C, 0x300D, 0x3000};
    return index >= 0 && index < 5 ? containers[index] : 0;
}

// first and second are written only as far as the returned count covers them; with 0 both keep
// their old values.
int DataOrderDatesOf(CWEXAObj& obj, int filter, CPIMTime* first, CPIMTime* second)
{
    unsigned short flag = 0;
    if (!obj.GetTipFlag(&flag))
        return 0;
    CPIMTime a, b;
    int count = 0;
    if (flag == 0x101 || flag == 0x202) {
        if (obj.GetStartTime(&a) && obj.GetEndTime(&b) && !IsEmptyTime(a) && !IsEmptyTime(b))
            count = 2;
    } else if (flag == 0x201) {
        if (obj.GetStartTime(&a) && !IsEmptyTime(a)) {
            // An item without an end counts as ending when it starts, so it still yields two
            // dates.
            if (!obj.GetEndTime(&b) || IsEmptyTime(b))
                b = a;
            count = 2;
        }
    } else if (flag == 0x300) {
        if (filter == DATAORDER_DISPLAY_START) {
            count = obj.GetDisplayStart(&a) && !IsEmptyTime(a) ? 1 : 0;
        } else if (filter == DATAORDER_CHECK_DATE) {
            int check = 0;
            count = obj.GetCheck(&check) && check && obj.GetCheckDate(&a) && !IsEmptyTime(a) ? 1 : 0;
        } else {
            count = obj.GetLimitDay(&a) && !IsEmptyTime(a) ? 1 : 0;
        }
    } else if ((flag >= 0x501 && flag <= 0x506) || flag == 0xF00) {
        count = obj.GetEntryDay(&a) && !IsEmptyTime(a) ? 1 : 0;
    }
    if (count >= 1)
        *first = DayOf(a);
    if (count == 2)
        *second = DayOf(b);
    return count;
}

bool DataOrderTakes(CWEXAObj& obj, int filter, const CPIMTime& from, const CPIMTime& to)
{
    CPIMTime a, b;
    switch (DataOrderDatesOf(obj, filter, &a, &b)) {
    // Both ends of the period are included. For a period from the 10th to the 20th, an item from
    // the 18th to the 22nd is refused because its end lies outside.
    case 1: return from <= a && a <= to;
    case 2: return from <= a && b <= to;
    default: return false;
    }
}

const char* DataOrderPriorityMark(int priority)
{
    static const char* const marks[] = {"緊", "Ａ", "Ｂ", "Ｃ"};
    return priority >= 1 && priority <= 4 ? marks[priority - 1] : "";
}

CString DataOrderOneLine(const CString& text)
{
    // At most 255 bytes, cut on a character boundary: a lead byte at the last place goes
    // with its trail.
    const char* p = text.GetString();
    const int n = text.GetLength();
    int end = 0;
    for (int i = 0; i < n;) {
        const int width = doctip::IsLeadByte(static_cast<unsigned char>(p[i])) && i + 1 < n ? 2 : 1;
        // After 254 single bytes a double-byte character would reach 256, so the text ends at 254.
        if (i + width > kLineBytes)
            break;
        i += width;
        end = i;
    }
    // Then the line breaks of what is left become blanks.
    CString out;
    // Trail bytes in code page 932 start at 0x40, so a CR or LF found byte by byte is never half
    // of a character.
    for (int i = 0; i < end; ++i) {
        if (p[i] == '\r' && i + 1 < end && p[i + 1] == '\n')
            ++i;   // the pair is one blank
        out += p[i] == '\r' || p[i] == '\n' ? ' ' : p[i];
    }
    return out;
}
