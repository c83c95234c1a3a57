// Without a host application object there is no profile: the getters give their defaults,
// the setters report that nothing was written, and nothing crashes.
#include <windows.h>

#include <gtest/gtest.h>

#include "CGdiObject.h"
#include "CWinApp.h"
#include "PartsDll.h"
#include "VEMOPartsApp.h"

TEST(PartsWithoutHost, DefaultsAndRefusedWrites)
{
    ASSERT_EQ(AfxGetApp(), nullptr);
    ASSERT_EQ(InitPartsDLL(), 1);
    CVEMOPartsApp* app = GetPartsApp();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->GetTimeMode(), 2u);
    EXPECT_EQ(app->GetTarget(), 3u);
    EXPECT_EQ(app->GetMonthColor(1), 0x2FF65FFu);
    EXPECT_EQ(app->GetLineType(), 1u);
    EXPECT_EQ(app->SetStartDayOfWeek(3), 0);
    EXPECT_EQ(app->SetLineInfo(1), 0);
    EXPECT_EQ(app->SetLineMode(1, 1), 0);
    app->SetTimeMode(1);
    EXPECT_EQ(app->GetTimeMode(), 2u);
    // The palette is loaded from the table's defaults.
    PALETTEENTRY e;
    ASSERT_EQ(GetPaletteEntries(static_cast<HPALETTE>(app->GetAppPalette()->GetSafeHandle()), 10, 1, &e), 1u);
    EXPECT_EQ(e.peRed, 0xFF);
    EXPECT_EQ(e.peGreen, 0x66);
    EXPECT_EQ(e.peBlue, 0xFF);
    // No launcher setting can be read.
    EXPECT_EQ(app->SetUrlAddress("ftp://x"), 1);
}
