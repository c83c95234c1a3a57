// The rules of data organizing (CVEMODataOrder and its result dialog): the containers and
// their names, the kinds of a file box, which items a period takes, and the one-line texts
// of the result list.
#pragma once

#include "CPIMTime.h"
#include "CString.h"

class CWEXAObj;

// 0x3010 and every kind above 0x3018 are file boxes.
bool DataOrderIsFileBox(long container);
// The name shown for a container ("プラン", ... "ファイルボックス"); empty for others.
const char* DataOrderKindName(long container);

// The kinds a file box is organized by: the code a host gives (1, 2, 3, 5 or 6) as an
// index 0-4, -1 for any other code; per index the flag kind (flag word AND 0xF00) of the
// items listed and the container they are read from. 0 for an index outside 0-4.
int DataOrderKindIndex(int kindCode);
unsigned short DataOrderFlagKind(int index);
long DataOrderItemContainer(int index);

// What the filter of action items looks at.
enum { DATAORDER_DUE_DATE = 0, DATAORDER_DISPLAY_START = 1, DATAORDER_CHECK_DATE = 2 };

// The date(s) the current tip of obj is organized by, cut to whole days: by its flag
// word 0x101 and 0x202 its start and end, 0x201 its start and its end (the start when it
// has none), 0x300 the date the filter names (none without a due date, or, for the check
// date, when it is not ticked), 0x501-0x506 and 0xF00 its entry date. 0 when the tip has
// none of them (or another flag), 1 for one date (in *first), 2 for two.
int DataOrderDatesOf(CWEXAObj& obj, int filter, CPIMTime* first, CPIMTime* second);

// Whether the period from-to (whole days) takes the current tip: one date within it, or
// both dates of two within it.
bool DataOrderTakes(CWEXAObj& obj, int filter, const CPIMTime& from, const CPIMTime& to);

// The mark of a priority 1-4 ("緊", "Ａ", "Ｂ", "Ｃ"); empty for any other.
const char* DataOrderPriorityMark(int priority);

// A text as one line of the result list: at most 255 bytes, never ending inside a
// double-byte character, then every CR LF, CR and LF of them a blank.
CString DataOrderOneLine(const CString& text);
