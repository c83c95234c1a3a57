/*
 * Checks the time formatter and the date-text helpers that go with it. The token tables go
 * straight to the formatting engine with plain fields and an explicit clock mode, while later
 * tests call the exported formatter, which takes the mode from the application's profile. Date
 * parsing is judged by the return code together with the date left behind, because a refused text
 * may either clear the date or leave it alone. The profile is shared by the whole test program, so
 * the tests that depend on it clear it before use.
 */
#include "PIMTimeFormat.h"
#include "PIMTimeFormatEngine.h"
#include "PartsDll.h"
#include "PartsTestHost.h"
#include "VEMOPartsApp.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The braces fill PIMTimeFields by position, so the order here must stay the order of its members:
// date, clock, then day of the week.
PIMTimeFields Fields(const CPIMTime& t)
{
    return {t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(), t.GetSecond(),
            t.GetDayOfWeek()};
}

// Month, day, minute and second have one digit and the hour is past noon, so padding and the
// 12-hour clock both show in the texts.
const CPIMTime kFri(1999, 3, 5, 13, 5, 9);       // a Friday afternoon
const CPIMTime kFirst(1901, 1, 1, 0, 0, 0);      // a Tuesday, the first day of the range
const CPIMTime kLast(2099, 12, 31, 23, 59, 59);  // a Thursday, the last second of the range
const CPIMTime kNoon(2000, 12, 31, 12, 0, 0);    // a Sunday

TEST(PIMTimeFormatTest, TokensWithAndWithoutTheFlag)
{
    // Mode 2 is the 12-hour clock; modes 0 and 1 both give 24 hours. The # flag drops the leading
    // zero of %d, %H, %I, %m and %M but puts a space in its place in the PIM tokens, so the fifth
    // is "5" with %#d and " 5" inside %#PIMDATE. %#S keeps its zero.
    struct Case { const char* format; const CPIMTime* time; int mode; const char* text; } cases[] = {
        {"%a", &kFri, 1, "Fri"},
        {"%#a", &kFri, 1, "Fri"},
        {"%A", &kFri, 1, "Friday"},
        {"%b", &kFri, 1, "Mar"},
        {"%B", &kFri, 1, "March"},
        {"%c", &kFri, 1, "03/05/99 13:05:09"},
        {"%#c", &kFri, 1, "Friday, March, 05, 1999, 13, 05, 09"},
        {"%d", &kFri, 1, "05"},
        {"%#d", &kFri, 1, "5"},
        {"%H", &kFri, 1, "13"},
        {"%#H", &kFirst, 1, "0"},
        {"%I", &kFri, 1, "01"},
        {"%#I", &kFri, 1, "1"},
        {"%I", &kNoon, 1, "00"},
        {"%m", &kFri, 1, "03"},
        {"%#m", &kFri, 1, "3"},
        {"%M", &kFri, 1, "05"},
        {"%#M", &kFri, 1, "5"},
        {"%p", &kFri, 1, "PM"},
        {"%p", &kFirst, 1, "AM"},
        {"%p", &kNoon, 1, "PM"},
        {"%S", &kFri, 1, "09"},
        {"%#S", &kFri, 1, "09"},
        {"%x", &kFri, 1, "03/05/99"},
        {"%#x", &kFri, 1, "Friday, March, 1999"},
        {"%X", &kFri, 1, "13:05:09"},
        {"%#X", &kFri, 1, "13:05:09"},
        {"%y", &kFri, 1, "99"},
        {"%Y", &kFri, 1, "1999"},
        {"%#Y", &kFri, 1, "1999"},
        {"%PIMDATE", &kFri, 1, "1999年03月05日(金)"},
        {"%#PIMDATE", &kFri, 1, "1999年 3月 5日(金)"},
        {"%PIMDATEONLY", &kFri, 1, "1999年03月05日"},
        {"%#PIMDATEONLY", &kFri, 1, "1999年 3月 5日"},
        {"%PIMDATELONG", &kFri, 1, "1999/03/05"},
        {"%#PIMDATELONG", &kFri, 1, "1999/ 3/ 5"},
        {"%PIMDATESHORT", &kFri, 1, "99/03/05"},
        {"%#PIMDATESHORT", &kFri, 1, "99/ 3/ 5"},
        {"%PIMMONTH", &kFri, 1, "3月"},
        {"%#PIMMONTH", &kLast, 1, "12月"},
        {"%PIMDAYOFWEEK", &kFri, 1, "金"},
        {"%PIMTIME", &kFri, 1, "13:05"},
        {"%#PIMTIME", &kFri, 1, "13:05"},
        {"%PIMTIME", &kFri, 2, "01:05PM"},
        {"%#PIMTIME", &kFri, 2, " 1:05PM"},
        {"%PIMTIME", &kNoon, 2, "00:00PM"},
        {"%PIMTIME", &kFri, 0, "13:05"},
        {"%PIMHOUR", &kFri, 1, "13"},
        {"%PIMHOUR", &kFri, 2, "01"},
        {"%#PIMHOUR", &kFri, 2, " 1"},
        {"%#PIMHOUR", &kFirst, 1, " 0"},
        {"%PIMYEAR", &kFri, 1, "1999年"},
        {"%#PIMYEAR", &kFri, 1, "1999年"},
        // Both ends of the range.
        {"%PIMDATE %PIMTIME", &kFirst, 2, "1901年01月01日(火) 00:00AM"},
        {"%#c", &kFirst, 1, "Tuesday, January, 01, 1901, 00, 00, 00"},
        {"%x %y %a", &kFirst, 1, "01/01/01 01 Tue"},
        {"%c", &kLast, 1, "12/31/99 23:59:59"},
        {"%A %B %PIMDAYOFWEEK", &kLast, 1, "Thursday December 木"},
        {"%PIMDATESHORT %PIMTIME %#PIMHOUR", &kLast, 2, "99/12/31 11:59PM 11"},
        {"%PIMYEAR%PIMMONTH", &kLast, 1, "2099年12月"},
        {"%A %PIMDAYOFWEEK", &kNoon, 1, "Sunday 日"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.text, PIMTimeFormatFields(c.format, Fields(*c.time), c.mode).GetString())
            << c.format << " mode " << c.mode;
}

TEST(PIMTimeFormatTest, ScanningOfPercentSignsAndLongestTokens)
{
    // The longest token that fits wins, and what follows it is copied: %PIMDATEONL falls back to
    // %PIMDATE and leaves ONL. In %%% the first two signs make one and the third stands alone,
    // giving two. Unknown tokens come out unchanged, with their # if they had one.
    struct Case { const char* format; const char* text; } cases[] = {
        {"100%%", "100%"},
        {"%%d", "%d"},
        {"%%%", "%%"},
        {"%Q", "%Q"},
        {"%#Q", "%#Q"},
        {"a%", "a%"},
        {"%", "%"},
        {"%#", "%#"},
        {"", ""},
        {"%PIM", "%PIM"},
        {"%PIMDATESHORTX", "99/03/05X"},
        {"%PIMDATEX", "1999年03月05日(金)X"},
        {"%PIMDATEONL", "1999年03月05日(金)ONL"},
        {"%pm", "PMm"},
        {"%Y-%m-%d", "1999-03-05"},
        {"日付:%#m/%#d", "日付:3/5"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.text, PIMTimeFormatFields(c.format, Fields(kFri), 1).GetString()) << c.format;
    // A null format counts as an empty one.
    EXPECT_STREQ("", PIMTimeFormatFields(nullptr, Fields(kFri), 1).GetString());
}

// The expected bytes are written out here, so this check does not hang on how the compiler encodes
// Japanese literals, as the tables above do.
TEST(PIMTimeFormatTest, TextsAreShiftJis)
{
    // "金" is 0x8B 0xE0, "年" 0x94 0x4E, "月" 0x8C 0x8E, "日" 0x93 0xFA.
    EXPECT_STREQ("1999\x94\x4E 3\x8C\x8E 5\x93\xFA(\x8B\xE0)",
                 PIMTimeFormatFields("%#PIMDATE", Fields(kFri), 1).GetString());
}

TEST(PIMTimeFormatTest, EmptyTimeGivesNoNamesAndDoesNotCrash)
{
    // An empty time has no weekday or month to look a name up by. The brackets show that the
    // tokens alone vanish and the text around them stays.
    EXPECT_STREQ("[][][]", PIMTimeFormat("[%a][%B][%PIMDAYOFWEEK]", CPIMTime()).GetString());
}

TEST(PIMTimeFormatTest, ExportedFormatterFollowsTheApplicationTimeMode)
{
    // Before InitPartsDLL: the setting's default, the 12-hour clock.
    if (!GetPartsApp()) {
        // This runs only while the application object does not exist yet; an earlier test in the
        // same program may already have made it.
        EXPECT_STREQ("01:05PM", PIMTimeFormat("%PIMTIME", kFri).GetString());
    }
    FirstInitPartsDLL();
    CVEMOPartsApp* app = GetPartsApp();
    ASSERT_NE(nullptr, app);
    ClearHostProfile();
    // With no entry the clock has 12 hours, as with "2"; any other value tried here, even the
    // unknown "7", gives 24 hours.
    struct Case { const char* written; const char* text; } cases[] = {
        {nullptr, "01:05PM 01"},
        {"1", "13:05 13"},
        {"2", "01:05PM 01"},
        {"0", "13:05 13"},
        {"7", "13:05 13"},
    };
    for (const Case& c : cases) {
        // Nothing is initialised again between the write and the call, so the formatter has to
        // pick up the changed setting by itself.
        WriteHostProfile("Main", "TimeMode", c.written);
        EXPECT_STREQ(c.text, PIMTimeFormat("%PIMTIME %PIMHOUR", kFri).GetString())
            << (c.written ? c.written : "(none)");
    }
    // A mode left in the profile would change the texts that later tests expect.
    ClearHostProfile();
}

TEST(PIMTimeFormatTest, ExportedFormatterGivesTheTokensTexts)
{
    // With the profile empty the default 12-hour clock holds, which is why 13:05 is expected as
    // 01:05PM below.
    ClearHostProfile();
    EXPECT_STREQ("1999年 3月 5日(金)", PIMTimeFormat("%#PIMDATE", kFri).GetString());
    EXPECT_STREQ("1999年03月05日(金)", PIMTimeFormat("%PIMDATE", kFri).GetString());
    EXPECT_STREQ("01:05PM 01", PIMTimeFormat("%PIMTIME %PIMHOUR", kFri).GetString());
    EXPECT_STREQ("2099/12/31 100%", PIMTimeFormat("%PIMDATELONG 100%%", kLast).GetString());
}

// Gives an empty time a word of its own, so that the tables can tell a cleared date from one left
// as it was.
std::string Text(const CPIMTime& t)
{
    if (t.IsEmpty())
        return "empty";
    return t.Format("%Y-%m-%d %H:%M:%S").GetString();
}

TEST(IsDataStringTest, YearMonthDayWithSlashes)
{
    // The year needs exactly four digits; month and day may be left out and then count as 1, so
    // "1999/3" is the first of March. An empty part, as in "1999/" or "1999//1", is refused, and
    // so is one of three digits. A fourth part is ignored.
    struct Case { const char* text; int ok; const char* date; } cases[] = {
        {"2000", 1, "2000-01-01 00:00:00"},
        {"1999/3", 1, "1999-03-01 00:00:00"},
        {"1999/3/5", 1, "1999-03-05 00:00:00"},
        {"1999/12/31/7", 1, "1999-12-31 00:00:00"},
        {"1901/1/1", 1, "1901-01-01 00:00:00"},
        {"2099/12/31", 1, "2099-12-31 00:00:00"},
        {"2000/1a/5", 1, "2000-01-05 00:00:00"},   // leading digits count
        {"1999/2/30", 0, "empty"},
        {"12345/1/1", 0, "empty"},
        {"1900/12/31", 0, "empty"},
        {"2100/1/1", 0, "empty"},
        {"1999/123/1", 0, "empty"},
        {"1999/1/123", 0, "empty"},
        {"1999//1", 0, "empty"},
        {"1999/", 0, "empty"},
        {"/1/1", 0, "empty"},
        {"", 0, "empty"},
        {"99/1/1", 0, "empty"},
        {"abcd", 0, "empty"},
    };
    for (const Case& c : cases) {
        CString text(c.text);
        CPIMTime date(2001, 7, 15, 10, 0, 0);   // cleared first, whatever the outcome
        EXPECT_EQ(c.ok, IsDataString(text, &date)) << c.text;
        EXPECT_EQ(c.date, Text(date)) << c.text;
        // The date is optional: without it the call only tests the text.
        EXPECT_EQ(c.ok, IsDataString(text, nullptr)) << c.text;
        EXPECT_STREQ(c.text, text.GetString());
    }
}

TEST(SetDataStringTest, TypedDatesInAsciiAndFullWidth)
{
    const CPIMTime current(2001, 7, 15, 10, 20, 30);
    const CPIMTime endOfJanuary(2001, 1, 31, 0, 0, 0);
    const CPIMTime none;
    // Missing parts come from the date passed in: October 2000 with 15 July gives 15 October,
    // while November with the 31st names no real day and is refused. The length limit counts
    // bytes, so four full-width digits make 8 and pass, but "1999/3/" has 7 and clears the date.
    // 4294969295 is 2^32 + 1999 and would wrap to a valid year.
    struct Case { const char* text; const CPIMTime* date; int ok; const char* result; } cases[] = {
        {"1999/3/5", &current, 1, "1999-03-05 00:00:00"},
        {"1999/03/05", &current, 1, "1999-03-05 00:00:00"},
        {"１９９９／３／５", &current, 1, "1999-03-05 00:00:00"},
        {"1999／3/05", &current, 1, "1999-03-05 00:00:00"},
        {"２０００／１０", &current, 1, "2000-10-15 00:00:00"},
        {"１９９９", &current, 1, "1999-07-15 00:00:00"},
        {"2099/12/31", &current, 1, "2099-12-31 00:00:00"},
        {"1901/1/1", &none, 1, "1901-01-01 00:00:00"},
        // Shorter than 8 bytes: the date is cleared.
        {"99/3/5", &current, 0, "empty"},
        {"1999/3/", &current, 0, "empty"},
        {"", &current, 0, "empty"},
        // Everything else leaves the date as it was.
        {"1999/03/", &current, 0, "2001-07-15 10:20:30"},
        {"1999/03／", &current, 0, "2001-07-15 10:20:30"},
        {"1999/0/5", &current, 0, "2001-07-15 10:20:30"},
        {"1999/3/0", &current, 0, "2001-07-15 10:20:30"},
        {"1999//05", &current, 0, "2001-07-15 10:20:30"},
        {"/1999/03", &current, 0, "2001-07-15 10:20:30"},
        {"1999/3/5/1", &current, 0, "2001-07-15 10:20:30"},
        {"1999-3-5", &current, 0, "2001-07-15 10:20:30"},
        {"1999/3/5 ", &current, 0, "2001-07-15 10:20:30"},
        {"1999/02/29", &current, 0, "2001-07-15 10:20:30"},
        {"1900/12/31", &current, 0, "2001-07-15 10:20:30"},
        {"2100/01/01", &current, 0, "2001-07-15 10:20:30"},
        {"２０００／１１", &endOfJanuary, 0, "2001-01-31 00:00:00"},
        {"２０００／１０", &none, 0, "empty"},
        {"1999/03\x82", &current, 0, "2001-07-15 10:20:30"},
        {"1999/03/\x82\x50\x82", &current, 0, "2001-07-15 10:20:30"},
        {"1999/ア/5", &current, 0, "2001-07-15 10:20:30"},
        // Numbers of more than four digits are refused, however they would wrap.
        {"19990305", &current, 0, "2001-07-15 10:20:30"},
        {"01999/3/5", &current, 0, "2001-07-15 10:20:30"},
        {"1999/00003/5", &current, 0, "2001-07-15 10:20:30"},
        {"4294969295/1/1", &current, 0, "2001-07-15 10:20:30"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, since a success or a short text changes the date.
        CPIMTime date = *c.date;
        EXPECT_EQ(c.ok, SetDataString(c.text, &date)) << c.text;
        EXPECT_EQ(c.result, Text(date)) << c.text;
    }
    CPIMTime date = current;
    EXPECT_EQ(0, SetDataString(nullptr, &date));
    EXPECT_TRUE(date.IsEmpty());
    EXPECT_EQ(0, SetDataString("1999/3/5", nullptr));
}

TEST(CrLfToSpcTest, PairsAndAFinalCrBecomeSpaces)
{
    // std::string carries its length, which the case with a zero byte inside needs. In "\r\r\n"
    // the first CR is followed by another CR and stays; the second forms a pair and becomes one
    // space.
    struct Case { std::string in, out; } cases[] = {
        {"a\r\nb\r", "a b "},
        {"\r\n\r\n", "  "},
        {"a\rb", "a\rb"},
        {"a\nb", "a\nb"},
        {"\r", " "},
        {"", ""},
        {"\n\r", "\n "},
        {"\r\r\n", "\r "},
        {"\n", "\n"},
        {"ア\r\nイ", "ア イ"},
        {std::string("a\0\r\n", 4), std::string("a\0 ", 3)},
    };
    CStringArray lines;
    for (const Case& c : cases)
        lines.Add(CString(c.in.data(), (int)c.in.size()));
    CrLfToSpc(lines);
    ASSERT_EQ((int)(sizeof(cases) / sizeof(cases[0])), lines.GetSize());
    // Comparing with the stored length also checks what lies behind a zero byte, where a plain
    // string comparison would stop.
    for (int i = 0; i < lines.GetSize(); ++i)
        EXPECT_EQ(cases[i].out, std::string(lines[i].GetString(), lines[i].GetLength())) << i;
}

}  // namespace
