// The application object against the host's profile as actually written, the GDI set, the
// palette and the per-database settings and records.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CGdiObject.h"
#include "CWEXAObj.h"
#include "PartsComObj.h"
#include "PartsDll.h"
#include "PartsTestHost.h"
#include "PimColorDefaults.h"
#include "VEMOPartsApp.h"

namespace {

// Checks the application object from both sides: what its setters leave in the host's INI file,
// and what its getters make of text put there directly. The same object then hands out fonts, pens
// and a palette, which are compared with what GDI itself reports. SetUp has to run first in each
// test, because it initialises the library, fetches the object and empties the profile. The
// derived database fixture builds on that and adds a database, through which settings, a password
// record and application records are written and read back. Clearing the profile resets the INI
// sections and nothing else, so a test that changes other state of the object has to put it back.
class PartsAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The remembered first answer is used, so each test judges the same initialisation however
        // many ran before it. An answer of -1 counts as failure and ends the set-up before app is
        // fetched.
        ASSERT_NE(FirstInitPartsDLL(), -1);
        app = GetPartsApp();
        ASSERT_NE(app, nullptr);
        // Emptying comes after initialisation, so values stored in these two sections before or
        // during it cannot pass for the work of the test.
        ClearHostProfile();
    }
    void TearDown() override { ClearHostProfile(); }

    CVEMOPartsApp* app = nullptr;
};

// Gives the decimal text expected in the INI file for a colour or other number. For example,
// 0x123456 becomes "1193046". The cast to int makes the text that of a signed 32-bit number.
std::string Dec(long long v)
{
    return std::to_string(static_cast<int>(v));
}

}  // namespace

// Each setter call, and what the profile holds afterwards ("<none>": nothing written).
TEST_F(PartsAppTest, SettersWriteTheirClampedValues)
{
    struct Case {
        const char* what;
        std::function<int(CVEMOPartsApp*)> call;   // the setter's answer, -1 when it has none
        // The lambdas must return an int, so those around a void setter return -1, which cannot be
        // confused with the 1 and 0 that the answering setters give here.
        int answer;
        const char* section;
        const char* key;
        std::string written;
    };
    // Two ways of meeting a bad value show here. Setters without an answer store a fallback:
    // SetTimeMode(5) leaves "1", SetTarget(7) leaves "3" and SetSendProtocol(5) leaves "-1".
    // Setters with an answer return 0 and write nothing, as with day 8, month 13 or a line mode of
    // 2. In SetLineMode the first argument picks the key, 1 for LineIRMode and 2 for LineCOMMode,
    // and the second is the value.
    const std::vector<Case> cases = {
        {"SetTimeMode(2)", [](CVEMOPartsApp* a) { a->SetTimeMode(2); return -1; }, -1, "Main", "TimeMode", "2"},
        {"SetTimeMode(0)", [](CVEMOPartsApp* a) { a->SetTimeMode(0); return -1; }, -1, "Main", "TimeMode", "1"},
        {"SetTimeMode(5)", [](CVEMOPartsApp* a) { a->SetTimeMode(5); return -1; }, -1, "Main", "TimeMode", "1"},
        {"SetStartDayOfWeek(7)", [](CVEMOPartsApp* a) { return a->SetStartDayOfWeek(7); }, 1, "Main", "StartDayOfWeek", "7"},
        {"SetStartDayOfWeek(1)", [](CVEMOPartsApp* a) { return a->SetStartDayOfWeek(1); }, 1, "Main", "StartDayOfWeek", "1"},
        {"SetStartDayOfWeek(0)", [](CVEMOPartsApp* a) { return a->SetStartDayOfWeek(0); }, 0, "Main", "StartDayOfWeek", "<none>"},
        {"SetStartDayOfWeek(8)", [](CVEMOPartsApp* a) { return a->SetStartDayOfWeek(8); }, 0, "Main", "StartDayOfWeek", "<none>"},
        {"SetColorDayOfWeek(1)", [](CVEMOPartsApp* a) { return a->SetColorDayOfWeek(1, 0x123456); }, 1, "Main", "ColorDayOfWeek1", Dec(0x123456)},
        {"SetColorDayOfWeek(7)", [](CVEMOPartsApp* a) { return a->SetColorDayOfWeek(7, 0x2000080); }, 1, "Main", "ColorDayOfWeek7", Dec(0x2000080)},
        {"SetColorDayOfWeek(8)", [](CVEMOPartsApp* a) { return a->SetColorDayOfWeek(8, 1); }, 0, "Main", "ColorDayOfWeek8", "<none>"},
        {"SetColorDayOfWeek(0)", [](CVEMOPartsApp* a) { return a->SetColorDayOfWeek(0, 1); }, 0, "Main", "ColorDayOfWeek0", "<none>"},
        {"SetHolidayColor", [](CVEMOPartsApp* a) { a->SetHolidayColor(0x2FF0000); return -1; }, -1, "Main", "HolidayColor", Dec(0x2FF0000)},
        {"SetMonthColor(1)", [](CVEMOPartsApp* a) { return a->SetMonthColor(1, 0x10203); }, 1, "Main", "MonthColor01", Dec(0x10203)},
        {"SetMonthColor(12)", [](CVEMOPartsApp* a) { return a->SetMonthColor(12, 7); }, 1, "Main", "MonthColor12", "7"},
        {"SetMonthColor(13)", [](CVEMOPartsApp* a) { return a->SetMonthColor(13, 7); }, 0, "Main", "MonthColor13", "<none>"},
        {"SetMonthColor(0)", [](CVEMOPartsApp* a) { return a->SetMonthColor(0, 7); }, 0, "Main", "MonthColor00", "<none>"},
        {"SetSendProtocol(0)", [](CVEMOPartsApp* a) { a->SetSendProtocol(0); return -1; }, -1, "CommProp", "SendProtocol", "0"},
        {"SetSendProtocol(1)", [](CVEMOPartsApp* a) { a->SetSendProtocol(1); return -1; }, -1, "CommProp", "SendProtocol", "1"},
        {"SetSendProtocol(5)", [](CVEMOPartsApp* a) { a->SetSendProtocol(5); return -1; }, -1, "CommProp", "SendProtocol", "-1"},
        {"SetTarget(4)", [](CVEMOPartsApp* a) { a->SetTarget(4); return -1; }, -1, "CommProp", "Target", "4"},
        {"SetTarget(0)", [](CVEMOPartsApp* a) { a->SetTarget(0); return -1; }, -1, "CommProp", "Target", "0"},
        {"SetTarget(3)", [](CVEMOPartsApp* a) { a->SetTarget(3); return -1; }, -1, "CommProp", "Target", "3"},
        {"SetTarget(7)", [](CVEMOPartsApp* a) { a->SetTarget(7); return -1; }, -1, "CommProp", "Target", "3"},
        {"SetAddressMode(1)", [](CVEMOPartsApp* a) { a->SetAddressMode(1); return -1; }, -1, "CommProp", "AddressMode", "1"},
        {"SetAddressMode(5)", [](CVEMOPartsApp* a) { a->SetAddressMode(5); return -1; }, -1, "CommProp", "AddressMode", "0"},
        {"SetLineMode(1,1)", [](CVEMOPartsApp* a) { return a->SetLineMode(1, 1); }, 1, "CommProp", "LineIRMode", "1"},
        {"SetLineMode(2,0)", [](CVEMOPartsApp* a) { return a->SetLineMode(2, 0); }, 1, "CommProp", "LineCOMMode", "0"},
        {"SetLineMode(1,2)", [](CVEMOPartsApp* a) { return a->SetLineMode(1, 2); }, 0, "CommProp", "LineIRMode", "<none>"},
        {"SetLineMode(3,1)", [](CVEMOPartsApp* a) { return a->SetLineMode(3, 1); }, 0, "CommProp", "LineCOMMode", "<none>"},
        {"SetLineInfo(-7)", [](CVEMOPartsApp* a) { return a->SetLineInfo(-7); }, 1, "CommProp", "LineInfo", "-7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearHostProfile();
        EXPECT_EQ(c.call(app), c.answer);
        EXPECT_EQ(ReadHostProfile(c.section, c.key), c.written);
    }
}

// A single call has to keep ReceiveMode and SendMode equal, so both keys are read after each mode.
TEST_F(PartsAppTest, SetSendModeWritesBothKeys)
{
    for (UINT mode : {1u, 0u, 2u}) {
        SCOPED_TRACE(mode);
        ClearHostProfile();
        app->SetSendMode(mode, 99);
        // Mode 1 is stored as "1", while 0 and 2 both end as "0": the 2 is folded to 0 and not
        // refused.
        std::string expected = mode == 1 ? "1" : "0";
        EXPECT_EQ(ReadHostProfile("CommProp", "ReceiveMode"), expected);
        EXPECT_EQ(ReadHostProfile("CommProp", "SendMode"), expected);
    }
}

// Getters on an empty profile.
TEST_F(PartsAppTest, GettersGiveTheirDefaults)
{
    struct Case {
        const char* what;
        // One wide unsigned result lets modes, colours and signed answers share a table. The
        // missing SendProtocol, -1, therefore appears as 0xFFFFFFFF.
        std::function<unsigned long(CVEMOPartsApp*)> call;
        unsigned long expected;
    };
    // A getter's default need not match its setter's fallback: an absent TimeMode reads as 2,
    // though SetTimeMode stores 1 for a bad value. Numbers out of range also get a fixed answer,
    // such as 0 for month 13 and 0xFFFFFF for duplicate colour 4 or -1.
    const std::vector<Case> cases = {
        {"GetTimeMode", [](CVEMOPartsApp* a) { return a->GetTimeMode(); }, 2},
        {"GetStartDayOfWeek", [](CVEMOPartsApp* a) { return a->GetStartDayOfWeek(); }, 1},
        {"GetColorDayOfWeek(1)", [](CVEMOPartsApp* a) { return a->GetColorDayOfWeek(1); }, 0},
        {"GetHolidayColor", [](CVEMOPartsApp* a) { return a->GetHolidayColor(); }, 255},
        {"GetMonthColor(0)", [](CVEMOPartsApp* a) { return a->GetMonthColor(0); }, 0},
        {"GetMonthColor(13)", [](CVEMOPartsApp* a) { return a->GetMonthColor(13); }, 0},
        {"GetAppColor(1)", [](CVEMOPartsApp* a) { return a->GetAppColor(1); }, 0x2FF0000},
        {"GetAppColor(2)", [](CVEMOPartsApp* a) { return a->GetAppColor(2); }, 0x2000000},
        {"GetAppColor(0)", [](CVEMOPartsApp* a) { return a->GetAppColor(0); }, 0x2000000},
        {"GetDuplicateColor(0)", [](CVEMOPartsApp* a) { return a->GetDuplicateColor(0); }, 255},
        {"GetDuplicateColor(3)", [](CVEMOPartsApp* a) { return a->GetDuplicateColor(3); }, 255},
        {"GetDuplicateColor(4)", [](CVEMOPartsApp* a) { return a->GetDuplicateColor(4); }, 0xFFFFFF},
        {"GetDuplicateColor(-1)", [](CVEMOPartsApp* a) { return a->GetDuplicateColor(-1); }, 0xFFFFFF},
        {"GetDayAMPMColor(1)", [](CVEMOPartsApp* a) { return a->GetDayAMPMColor(1); }, 0x299FFFF},
        {"GetDayAMPMColor(2)", [](CVEMOPartsApp* a) { return a->GetDayAMPMColor(2); }, 0x2FFCCFF},
        {"GetAddressBaseColor(1)", [](CVEMOPartsApp* a) { return a->GetAddressBaseColor(1); }, 0x299FF99},
        {"GetAddressBaseColor(2)", [](CVEMOPartsApp* a) { return a->GetAddressBaseColor(2); }, 0x2FFCCCC},
        {"GetAddressBaseColor(3)", [](CVEMOPartsApp* a) { return a->GetAddressBaseColor(3); }, 0x2C0C82F},
        {"GetSendProtocol", [](CVEMOPartsApp* a) { return a->GetSendProtocol(); }, 0xFFFFFFFFul},
        {"GetTarget", [](CVEMOPartsApp* a) { return a->GetTarget(); }, 3},
        {"GetSendMode", [](CVEMOPartsApp* a) { return a->GetSendMode(); }, 0},
        {"GetAddressMode", [](CVEMOPartsApp* a) { return a->GetAddressMode(); }, 0},
        {"GetLineInfo", [](CVEMOPartsApp* a) { return a->GetLineInfo(); }, 0},
        {"GetLineMode(1)", [](CVEMOPartsApp* a) { return a->GetLineMode(1); }, 0},
        {"GetSendType", [](CVEMOPartsApp* a) { return a->GetSendType(); }, 1},
        {"GetLineType", [](CVEMOPartsApp* a) { return a->GetLineType(); }, 1},
        {"SetLineProp", [](CVEMOPartsApp* a) { return a->SetLineProp(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(app), c.expected);
    }
    // The getter's month defaults are its own, not the colour table's.
    const unsigned long months[12] = {0x2FF65FF, 0x29999CC, 0x265CCCC, 0x29999FF, 0x2FF9999, 0x2CCCC32,
                                      0x2FFCC99, 0x299CC32, 0x26599CC, 0x200CCCC, 0x265CC65, 0x2FF99CC};
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(app->GetMonthColor(m), months[m - 1]) << "month " << m;
    // Nothing was written by reading.
    EXPECT_EQ(ReadHostProfile("Main", "TimeMode"), "<none>");
}

// The stored values differ from the defaults and, among the colours, from one another, so a getter
// that read the wrong key or fell back to its default would be noticed.
TEST_F(PartsAppTest, GettersReadWhatTheProfileHolds)
{
    WriteHostProfile("Main", "TimeMode", "1");
    WriteHostProfile("Main", "ColorDayOfWeek3", "4660");
    // Month keys carry two digits, so month 5 is "MonthColor05", whereas the weekday keys have one
    // digit, as in "ColorDayOfWeek3".
    WriteHostProfile("Main", "MonthColor05", "77");
    WriteHostProfile("Main", "MemorialColor", "12");
    WriteHostProfile("Main", "DupColorTimeBar", "13");
    WriteHostProfile("Main", "DupColorDefault", "14");
    WriteHostProfile("Main", "DayPMColor", "15");
    WriteHostProfile("Main", "AddressEtcColor", "16");
    WriteHostProfile("CommProp", "Target", "4");
    EXPECT_EQ(app->GetTimeMode(), 1u);
    EXPECT_EQ(app->GetColorDayOfWeek(3), 4660u);
    EXPECT_EQ(app->GetMonthColor(5), 77u);
    EXPECT_EQ(app->GetAppColor(1), 12u);
    EXPECT_EQ(app->GetDuplicateColor(3), 13u);
    // Index 9 has no key of its own and falls to DupColorDefault, while 3 reads DupColorTimeBar.
    // In the same way the checks below expect half-day 0 to read DayPMColor and address kind 7 to
    // read AddressEtcColor.
    EXPECT_EQ(app->GetDuplicateColor(9), 14u);
    EXPECT_EQ(app->GetDayAMPMColor(0), 15u);
    EXPECT_EQ(app->GetAddressBaseColor(7), 16u);
    EXPECT_EQ(app->GetTarget(), 4u);
    // A value written through the object is read back at once.
    ASSERT_EQ(app->SetColorDayOfWeek(6, 0x2ABCDEF), 1);
    EXPECT_EQ(app->GetColorDayOfWeek(6), 0x2ABCDEFu);
}

// Both line modes are stored as 1 from the start, yet they read as 0 until LineInfo is set. A
// missing LineInfo counts as 0, so the stored modes alone switch nothing on.
TEST_F(PartsAppTest, LineModeIsGatedByLineInfo)
{
    WriteHostProfile("CommProp", "LineIRMode", "1");
    WriteHostProfile("CommProp", "LineCOMMode", "1");
    EXPECT_EQ(app->GetLineMode(1), 0);
    EXPECT_EQ(app->GetLineMode(2), 0);
    WriteHostProfile("CommProp", "LineInfo", "1");
    EXPECT_EQ(app->GetLineMode(1), 1);
    EXPECT_EQ(app->GetLineMode(2), 1);
    EXPECT_EQ(app->GetLineMode(3), 0);
    EXPECT_EQ(app->GetLineInfo(), 1);
}

TEST_F(PartsAppTest, LineTypeFromSendModeIrModeAndAddress)
{
    struct Case {
        const char* sendMode;
        const char* irMode;
        const char* tovAddr;
        UINT expected;
    };
    // With SendMode 0, irMode decides between 1 and 2 and the address plays no part, so "COM1"
    // still gives 1. With SendMode 1 or 2 the address decides: absent or exactly "NULLMODEM" gives
    // 3, other text gives 4. The comparison heeds case, which is why "nullmodem" gives 4, and
    // irMode no longer matters, as the fifth row shows.
    const Case cases[] = {
        {"0", "0", nullptr, 1},
        {"0", "1", nullptr, 2},
        {"0", "0", "COM1", 1},
        {"1", "0", nullptr, 3},
        {"1", "1", "NULLMODEM", 3},
        {"1", "0", "nullmodem", 4},
        {"2", "0", "COM1", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sendMode) + "/" + c.irMode + "/" + (c.tovAddr ? c.tovAddr : "-"));
        // The third row leaves TovAddr as "COM1". Without clearing, the fourth row, which wants no
        // address at all, would find it and get 4 where 3 is expected.
        ClearHostProfile();
        WriteHostProfile("CommProp", "SendMode", c.sendMode);
        // This key is "irMode", a different one from the "LineIRMode" that SetLineMode writes.
        WriteHostProfile("CommProp", "irMode", c.irMode);
        // A null address leaves the key out altogether, which is a case of its own and not the
        // same as storing empty text.
        if (c.tovAddr != nullptr)
            WriteHostProfile("CommProp", "TovAddr", c.tovAddr);
        EXPECT_EQ(app->GetLineType(), c.expected);
    }
}

TEST_F(PartsAppTest, CurrentDateRoundTrip)
{
    // The date belongs to the application object and is not undone by clearing the profile, so it
    // is saved here and put back at the end. The checks in between are EXPECTs, which do not leave
    // the test, so a mismatch still reaches the restoring call.
    CPIMTime saved;
    app->GetCurrentDate(&saved);
    CPIMTime date(2004, 2, 29, 13, 45, 0);
    EXPECT_EQ(app->SetCurrentDate(date), 1);
    CPIMTime out;
    EXPECT_EQ(app->GetCurrentDate(&out), 1);
    EXPECT_EQ(out, date);
    app->SetCurrentDate(saved);
}

namespace {

// Asks GDI how the font was really made. The structure is zeroed first, so a null font or failed
// query returns a blank description and not stray bytes. EXPECT is used because googletest's
// ASSERT macros cannot be used in a function that returns a value.
LOGFONTA FontOf(CFont* font)
{
    LOGFONTA lf;
    std::memset(&lf, 0, sizeof lf);
    EXPECT_NE(font, nullptr);
    if (font != nullptr) {
        EXPECT_NE(GetObjectA(static_cast<HGDIOBJ>(font->GetSafeHandle()), sizeof lf, &lf), 0);
    }
    return lf;
}

}  // namespace

TEST_F(PartsAppTest, FontsOfTheGdiSet)
{
    CPartsComObj* gdi = m_pDllComPartsComObj;
    ASSERT_NE(gdi, nullptr);
    // Fonts 1 to 3: separate objects, same description.
    EXPECT_NE(gdi->m_pFont1, gdi->m_pFont2);
    // Different wrapper objects could still share one GDI font, so the handles are compared as
    // well as the pointers.
    EXPECT_NE(gdi->m_pFont1->GetSafeHandle(), gdi->m_pFont3->GetSafeHandle());
    for (CFont* font : {gdi->m_pFont1, gdi->m_pFont2, gdi->m_pFont3}) {
        LOGFONTA lf = FontOf(font);
        // A negative height asks GDI for a character height, without internal leading; the
        // positive 14 of font 4 below asks for a cell height.
        EXPECT_EQ(lf.lfHeight, -12);
        EXPECT_EQ(lf.lfWidth, 0);
        EXPECT_EQ(lf.lfQuality, PROOF_QUALITY);
        EXPECT_STREQ(lf.lfFaceName, "ＭＳ Ｐゴシック");
    }
    LOGFONTA bold = FontOf(gdi->m_pFont4);
    EXPECT_EQ(bold.lfHeight, 14);
    EXPECT_EQ(bold.lfWidth, 7);
    EXPECT_EQ(bold.lfWeight, 700);
    EXPECT_EQ(bold.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(bold.lfItalic, 0);
    EXPECT_STREQ(bold.lfFaceName, "ＭＳ Ｐゴシック");
    LOGFONTA small = FontOf(gdi->m_pFont5);
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // The size is 8 points, written as 80 tenths with 720 tenths to the inch, so it follows the
    // screen's resolution. At 96 dpi, 96 * 80 / 720 is 10.67, which MulDiv rounds to 11, giving a
    // height of -11.
    EXPECT_EQ(small.lfHeight, -MulDiv(dpi, 80, 720));
    EXPECT_STREQ(small.lfFaceName, "ＭＳ ゴシック");
    // The face texts are Shift-JIS: "ＭＳ" starts with 0x82 0x6C.
    EXPECT_EQ(static_cast<unsigned char>(small.lfFaceName[0]), 0x82);
    EXPECT_EQ(static_cast<unsigned char>(small.lfFaceName[1]), 0x6C);

    // GetAppFont: 2 to 5 by number, anything else font 1.
    const struct { UINT n; CFont* font; } picks[] = {
        {0, gdi->m_pFont1}, {1, gdi->m_pFont1}, {2, gdi->m_pFont2}, {3, gdi->m_pFont3},
        {4, gdi->m_pFont4}, {5, gdi->m_pFont5}, {6, gdi->m_pFont1}, {9, gdi->m_pFont1},
    };
    for (const auto& p : picks)
        EXPECT_EQ(app->GetAppFont(p.n), p.font) << "font " << p.n;
    // Comparing addresses shows that the caller gets the set's own palette and not a copy, so
    // changes made through this pointer reach the shared one.
    EXPECT_EQ(app->GetAppPalette(), &gdi->m_Palette);
}

TEST_F(PartsAppTest, PensOfTheGdiSet)
{
    CPartsComObj* gdi = m_pDllComPartsComObj;
    ASSERT_NE(gdi, nullptr);
    // A COLORREF keeps red in its lowest byte, so 0x0000FF is a red dotted pen; the other two are
    // solid greys.
    const struct { CPen* pen; UINT style; COLORREF color; } pens[] = {
        {gdi->m_pPen1, PS_SOLID, 0xC0C0C0},
        {gdi->m_pPen2, PS_SOLID, 0x808080},
        {gdi->m_pPen3, PS_DOT, 0x0000FF},
    };
    for (const auto& p : pens) {
        ASSERT_NE(p.pen, nullptr);
        LOGPEN lp;
        ASSERT_NE(GetObjectA(static_cast<HGDIOBJ>(p.pen->GetSafeHandle()), sizeof lp, &lp), 0);
        EXPECT_EQ(lp.lopnStyle, p.style);
        // Width 0 makes a pen one pixel wide whatever the mapping mode.
        EXPECT_EQ(lp.lopnWidth.x, 0);
        EXPECT_EQ(lp.lopnColor, p.color);
    }
}

namespace {

// Room is made for 256 entries and then cut to the number GDI copied. A failed call copies none
// and yields an empty vector, which is why callers check the size before they index.
std::vector<PALETTEENTRY> Entries(HPALETTE palette)
{
    std::vector<PALETTEENTRY> entries(256);
    UINT n = GetPaletteEntries(palette, 0, 256, entries.data());
    entries.resize(n);
    return entries;
}

// Builds a halftone palette that the library has never touched, as the reference for slots that
// should stay unchanged. The entries are copied out before the palette is deleted.
std::vector<PALETTEENTRY> FreshHalftone()
{
    HDC screen = GetDC(nullptr);
    HPALETTE halftone = CreateHalftonePalette(screen);
    ReleaseDC(nullptr, screen);
    std::vector<PALETTEENTRY> entries = Entries(halftone);
    DeleteObject(halftone);
    return entries;
}

// The flags are left out on purpose: a slot that was not loaded is judged by its colour alone.
bool SameRgb(const PALETTEENTRY& a, const PALETTEENTRY& b)
{
    return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
}

}  // namespace

TEST_F(PartsAppTest, PaletteIsTheHalftoneWithTheTableLoaded)
{
    std::vector<PALETTEENTRY> halftone = FreshHalftone();
    ASSERT_EQ(halftone.size(), 256u);
    std::vector<PALETTEENTRY> loaded =
        Entries(static_cast<HPALETTE>(app->GetAppPalette()->GetSafeHandle()));
    ASSERT_EQ(loaded.size(), 256u);
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        long color = PimColorDefaults[i].color;
        // Slots 0 to 9 and 246 to 255 must keep their halftone colours, being the places Windows
        // reserves for its static system colours. In between, a table colour of -1 means that
        // there is nothing to load, as in slot 58.
        if (i < 10 || i > 245 || color == -1) {
            EXPECT_TRUE(SameRgb(loaded[i], halftone[i]));
        } else {
            // The table holds COLORREF values, red in the low byte. Slot 15, 0xCCCC32, must
            // therefore show red 0x32, green 0xCC and blue 0xCC.
            EXPECT_EQ(loaded[i].peRed, GetRValue(color));
            EXPECT_EQ(loaded[i].peGreen, GetGValue(color));
            EXPECT_EQ(loaded[i].peBlue, GetBValue(color));
            EXPECT_EQ(loaded[i].peFlags, 0);
        }
    }
    // Month 1: the table's 0xFF66FF, where the getter's default is 0x2FF65FF.
    EXPECT_EQ(loaded[10].peRed, 0xFF);
    EXPECT_EQ(loaded[10].peGreen, 0x66);
    EXPECT_EQ(loaded[10].peBlue, 0xFF);
}

TEST_F(PartsAppTest, InitPaletteCodeReadsTheProfile)
{
    // The profile overrides the table by name, not by slot number alone: "palID_26" is slot 26,
    // "MonthColor01" slot 10 and "AddressEtcColor" slot 57. RGB(1, 2, 3) is stored as "197121",
    // and the three colours share no component, so a mix-up would show.
    WriteHostProfile("Main", "palID_26", Dec(RGB(1, 2, 3)).c_str());
    WriteHostProfile("Main", "MonthColor01", Dec(RGB(4, 5, 6)).c_str());
    WriteHostProfile("Main", "AddressEtcColor", Dec(RGB(7, 8, 9)).c_str());
    // Entries without a default are never read.
    WriteHostProfile("Main", "palID_58", Dec(RGB(10, 11, 12)).c_str());
    WriteHostProfile("Main", "palID_250", Dec(RGB(10, 11, 12)).c_str());
    // A separate palette takes these test colours, because the one from GetAppPalette is compared
    // with the table's defaults in another test.
    CPalette palette;
    HDC screen = GetDC(nullptr);
    HPALETTE halftone = CreateHalftonePalette(screen);
    ReleaseDC(nullptr, screen);
    ASSERT_TRUE(palette.Attach(halftone));
    EXPECT_EQ(app->InitPaletteCode(&palette), 1);
    // The entries are read through the raw handle kept from before Attach, so the check does not
    // depend on the wrapper.
    std::vector<PALETTEENTRY> e = Entries(halftone);
    std::vector<PALETTEENTRY> fresh = FreshHalftone();
    ASSERT_EQ(e.size(), 256u);
    EXPECT_EQ(e[26].peRed, 1);
    EXPECT_EQ(e[26].peBlue, 3);
    EXPECT_EQ(e[10].peGreen, 5);
    EXPECT_EQ(e[57].peBlue, 9);
    EXPECT_TRUE(SameRgb(e[58], fresh[58]));
    EXPECT_TRUE(SameRgb(e[250], fresh[250]));
    EXPECT_EQ(app->InitPaletteCode(nullptr), 0);
}

TEST(PimColorDefaultsTable, NamesAndDefaults)
{
    // The names are keys in the profile, so a changed name or a shifted row would make a user's
    // stored colour go unread or land in another slot.
    for (int i = 0; i < PIM_COLOR_DEFAULT_COUNT; ++i) {
        SCOPED_TRACE(i);
        char expected[32];
        // Slots 10 to 21 are the twelve months, so i - 9 gives 01 for slot 10 and 12 for slot 21.
        if (i >= 10 && i <= 21)
            std::snprintf(expected, sizeof expected, "MonthColor%02d", i - 9);
        else if (i == 22)
            std::strcpy(expected, "DayAMColor");
        else if (i == 23)
            std::strcpy(expected, "DayPMColor");
        else if (i == 24)
            std::strcpy(expected, "AddressBusinessColor");
        else if (i == 25)
            std::strcpy(expected, "AddressPrivateColor");
        else if (i == 57)
            std::strcpy(expected, "AddressEtcColor");
        else
            std::snprintf(expected, sizeof expected, "palID_%d", i);
        EXPECT_STREQ(PimColorDefaults[i].name, expected);
        // These ranges have no default. Slots 230 to 245 lie inside the range that the palette
        // loader fills, so there it is the -1 alone that keeps the halftone colour.
        bool none = i <= 9 || (i >= 58 && i <= 69) || i >= 230;
        if (none)
            EXPECT_EQ(PimColorDefaults[i].color, -1);
        else
            EXPECT_TRUE(PimColorDefaults[i].color >= 0 && PimColorDefaults[i].color <= 0xFFFFFF);
    }
    // A sample of exact colours, including the edges of the filled ranges: 57 and 70 on either
    // side of the gap, and 229 as the last slot with a default.
    const struct { int index; long color; } given[] = {
        {10, 0xFF66FF}, {15, 0xCCCC32}, {20, 0x66CC66}, {21, 0xFF99CC}, {22, 0x99FFFF},
        {23, 0xFFCCFF}, {24, 0xFFCCCC}, {25, 0x99FF99}, {57, 0x808000}, {26, 0x333333},
        {27, 0x808080}, {41, 0x525252}, {42, 0xBDBDBD}, {43, 0xDEDEDE}, {70, 0xCEB0C6},
        {190, 0x630917}, {191, 0x100C14}, {197, 0x100C14}, {198, 0x8080FF}, {229, 0x400040},
    };
    for (const auto& g : given)
        EXPECT_EQ(PimColorDefaults[g.index].color, g.color) << g.index;
}

// Per-database settings and records through the data-access library.
class PartsDatabaseTest : public PartsAppTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first, so the application object and an empty profile are there
        // before the database is made.
        PartsAppTest::SetUp();
        db = wexa.CreateDB("parts");
        ASSERT_NE(db, 0);
    }
    long RecordCount()
    {
        // Starting from -1 keeps a failed size query from looking like an empty set, which the
        // tests expect as 0.
        long count = -1;
        wexa.FukuroOpen(db, 0x3014);
        wexa.GetFukuroSize(db, 0x3014, &count);
        wexa.FukuroClose(db, 0x3014);
        return count;
    }

    CWEXAObj wexa;
    long db = 0;
};

// With nothing stored, day 1 reads as 1 and days 2 to 7 as 2. Days outside 1 to 7 give 0, which is
// not a valid setting and so cannot be taken for one.
TEST_F(PartsDatabaseTest, HolidayDayOfWeek)
{
    EXPECT_EQ(app->GetHolidayDayOfWeek(db, &wexa, 1), 1u);
    for (UINT d = 2; d <= 7; ++d)
        EXPECT_EQ(app->GetHolidayDayOfWeek(db, &wexa, d), 2u) << d;
    EXPECT_EQ(app->GetHolidayDayOfWeek(db, &wexa, 0), 0u);
    EXPECT_EQ(app->GetHolidayDayOfWeek(db, &wexa, 8), 0u);

    // Both the day, 1 to 7, and the value, 1 or 2, must be in range. The refused calls for day 3
    // must leave it unset, so it still reads as its default 2 afterwards.
    const struct { UINT day, value; int answer; } sets[] = {
        {7, 1, 1}, {1, 2, 1}, {3, 3, 0}, {3, 0, 0}, {0, 1, 0}, {8, 1, 0},
    };
    for (const auto& s : sets)
        EXPECT_EQ(app->SetHolidayDayOfWeek(db, &wexa, s.day, s.value), s.answer) << s.day << "," << s.value;
    EXPECT_EQ(app->GetHolidayDayOfWeek(db, &wexa, 7), 1u);
    EXPECT_EQ(app->GetHolidayDayOfWeek(db, &wexa, 1), 2u);
    EXPECT_EQ(app->GetHolidayDayOfWeek(db, &wexa, 3), 2u);
    long stored = 0;
    // Reading past the application object shows where the setting lives: in the database, under
    // "Main", and not in the INI file. The default passed is 0, so the 1 must come from the store.
    EXPECT_EQ(wexa.EstFileReadLong(db, "Main", "HolidayOfWeek7", 0, &stored), 0);
    EXPECT_EQ(stored, 1);
}

TEST_F(PartsDatabaseTest, ApplicationProfileInt)
{
    long value = 0;
    // The two calls report success in opposite ways: the read returns 0 and the write returns 1. A
    // missing key is no error for the read, which returns 0 and puts the default, here 42, in
    // value.
    EXPECT_EQ(app->GetApplicationProfileInt(db, &wexa, "S", "K", 42, value), 0u);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(app->WriteApplicationProfileInt(db, &wexa, "S", "K", -5), 1);
    EXPECT_EQ(app->GetApplicationProfileInt(db, &wexa, "S", "K", 42, value), 0u);
    EXPECT_EQ(value, -5);
    // Failures give the default.
    EXPECT_NE(app->GetApplicationProfileInt(db + 100, &wexa, "S", "K", 7, value), 0u);
    EXPECT_EQ(value, 7);
    EXPECT_NE(app->GetApplicationProfileInt(db, nullptr, "S", "K", 8, value), 0u);
    EXPECT_EQ(value, 8);
    EXPECT_EQ(app->WriteApplicationProfileInt(db + 100, &wexa, "S", "K", 1), 0);
    EXPECT_EQ(app->WriteApplicationProfileInt(db, nullptr, "S", "K", 1), 0);
}

TEST_F(PartsDatabaseTest, PasswordRecordIsCopiedIntoTheObject)
{
    PASSWD_INF record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    std::strcpy(record.szPassword, "secret");
    std::strcpy(record.szUser, "user");
    record.dwFlags = 1;
    ASSERT_EQ(wexa.SetPasswd(db, &record), 0);
    PASSWD_INF* got = app->GetPasswd(db, &wexa);
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got->szPassword, "secret");
    EXPECT_STREQ(got->szUser, "user");
    EXPECT_EQ(got->dwFlags, 1u);
    // The same record of the object each time.
    EXPECT_EQ(app->GetPasswd(db, &wexa), got);
    EXPECT_EQ(app->GetPasswd(db + 100, &wexa), nullptr);
    EXPECT_EQ(app->GetPasswd(db, nullptr), nullptr);
}

TEST_F(PartsDatabaseTest, ApplicationRecordsFreeAndCategory)
{
    char buffer[64];
    WORD size = sizeof buffer;
    char free_[] = "Free";
    char category[] = "Category";
    // A first read makes the empty record and reports nothing read.
    EXPECT_EQ(app->GetApplicationInfo(db, &wexa, free_, reinterpret_cast<char**>(buffer), &size), 0);
    EXPECT_EQ(RecordCount(), 1);
    char data[] = "free-bytes";
    EXPECT_EQ(app->SetApplicationInfo(db, &wexa, free_, data, 10), 1);
    // Still one record: the write fills the empty one that the first read made and does not add
    // another.
    EXPECT_EQ(RecordCount(), 1);
    std::memset(buffer, 0, sizeof buffer);
    size = sizeof buffer;
    EXPECT_EQ(app->GetApplicationInfo(db, &wexa, free_, reinterpret_cast<char**>(buffer), &size), 1);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(std::memcmp(buffer, "free-bytes", 10), 0);
    // A smaller size cuts the copy and is kept.
    std::memset(buffer, 0, sizeof buffer);
    size = 4;
    EXPECT_EQ(app->GetApplicationInfo(db, &wexa, free_, reinterpret_cast<char**>(buffer), &size), 1);
    EXPECT_EQ(size, 4);
    // The buffer was zeroed, so the four copied bytes are followed by a terminator and the string
    // ends there.
    EXPECT_EQ(std::string(buffer), "free");

    // The second record is made fresh: nothing of "Free" is carried into it.
    size = sizeof buffer;
    EXPECT_EQ(app->GetApplicationInfo(db, &wexa, category, reinterpret_cast<char**>(buffer), &size), 0);
    EXPECT_EQ(RecordCount(), 2);
    // The size is set again before each read because the call before may have changed it. This
    // time the record exists, so the answer is 1 although it holds 0 bytes: an empty record is not
    // a missing one.
    size = sizeof buffer;
    EXPECT_EQ(app->GetApplicationInfo(db, &wexa, category, reinterpret_cast<char**>(buffer), &size), 1);
    EXPECT_EQ(size, 0);
    // The zero in the middle shows that the given length counts and not a terminator; a string
    // copy would stop after two bytes.
    char cat[] = "\x01\x02\x00\x03";
    EXPECT_EQ(app->SetApplicationInfo(db, &wexa, category, cat, 4), 1);
    // Filling with 0x55 makes the copied zero byte visible. In a zeroed buffer its loss would go
    // unnoticed.
    std::memset(buffer, 0x55, sizeof buffer);
    size = sizeof buffer;
    EXPECT_EQ(app->GetApplicationInfo(db, &wexa, category, reinterpret_cast<char**>(buffer), &size), 1);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(std::memcmp(buffer, cat, 4), 0);
    size = sizeof buffer;
    // Reading "Free" again shows that writing "Category" left the other record's ten bytes as they
    // were.
    EXPECT_EQ(app->GetApplicationInfo(db, &wexa, free_, reinterpret_cast<char**>(buffer), &size), 1);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(RecordCount(), 2);
}

// A write needs no earlier read: with no record there it makes one itself, already filled.
TEST_F(PartsDatabaseTest, SetApplicationInfoOnAnEmptyDatabase)
{
    char category[] = "Category";
    char data[] = "abc";
    EXPECT_EQ(app->SetApplicationInfo(db, &wexa, category, data, 3), 1);
    EXPECT_EQ(RecordCount(), 1);
    char buffer[8] = {};
    WORD size = sizeof buffer;
    EXPECT_EQ(app->GetApplicationInfo(db, &wexa, category, reinterpret_cast<char**>(buffer), &size), 1);
    EXPECT_EQ(size, 3);
    EXPECT_STREQ(buffer, "abc");
}

TEST_F(PartsDatabaseTest, OtherKindsAndBadDatabasesAreRefused)
{
    char buffer[8];
    WORD size = sizeof buffer;
    char data[] = "x";
    // The kind must match exactly, so other case, a trailing space, a shortened name and the empty
    // string are all refused.
    for (const char* kind : {"free", "FREE", "Free ", "Categ", "", "Other"}) {
        SCOPED_TRACE(kind);
        // The calls take a writable char*, so the literal is copied into a string first; &k[0] is
        // valid even when that string is empty.
        std::string k = kind;
        EXPECT_EQ(app->GetApplicationInfo(db, &wexa, &k[0], reinterpret_cast<char**>(buffer), &size), 0);
        EXPECT_EQ(app->SetApplicationInfo(db, &wexa, &k[0], data, 1), 0);
    }
    EXPECT_EQ(app->GetApplicationInfo(db, &wexa, nullptr, reinterpret_cast<char**>(buffer), &size), 0);
    // A refused read must not create a record, unlike the first read of a known kind.
    EXPECT_EQ(RecordCount(), 0);
    char free_[] = "Free";
    EXPECT_EQ(app->SetApplicationInfo(db + 100, &wexa, free_, data, 1), 0);
    EXPECT_EQ(app->GetApplicationInfo(db + 100, &wexa, free_, reinterpret_cast<char**>(buffer), &size), 0);
    EXPECT_EQ(app->SetApplicationInfo(db, nullptr, free_, data, 1), 0);
}
