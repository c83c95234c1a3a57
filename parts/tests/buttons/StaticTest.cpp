// The picture static: the template's picture or the caller's, shown as a copy whose light
// grey is the button face colour.
#include <windows.h>

#include <gtest/gtest.h>

#include "CDialog.h"
#include "PIMStatic.h"
#include "PartsTestHost.h"
#include "PartsWindowTest.h"

namespace {

// Only the light grey changes.
void ExpectFaceOnly(HBITMAP b, const char* what)
{
    // Pixels (2,1) and (3,3) are light grey, RGB(192, 192, 192), in the source picture and must
    // come out in the face colour; the four after them must keep their own colours.
    EXPECT_EQ(SysColor(COLOR_BTNFACE), BitmapPixel(b, 2, 1)) << what;
    EXPECT_EQ(SysColor(COLOR_BTNFACE), BitmapPixel(b, 3, 3)) << what;
    EXPECT_EQ(RGB(128, 128, 128), BitmapPixel(b, 1, 1)) << what;
    EXPECT_EQ(RGB(255, 255, 255), BitmapPixel(b, 3, 1)) << what;
    EXPECT_EQ(RGB(0, 0, 0), BitmapPixel(b, 0, 0)) << what;
    EXPECT_EQ(RGB(255, 0, 0), BitmapPixel(b, 4, 1)) << what;
}

TEST(StaticTest, TemplatePictureTakenWhenSubclassed)
{
    ASSERT_NE(-1, FirstInitPartsDLL());
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(200, nullptr));
    HWND item = ::GetDlgItem(dlg.m_hWnd, 201);
    // Read before subclassing, because afterwards GetBitmap gives the recoloured copy and the two
    // handles have to be compared.
    HBITMAP fromTemplate = reinterpret_cast<HBITMAP>(SendMessageA(item, STM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(nullptr, fromTemplate);
    {
        // The inner scope ends the control object while the dialog still exists, so the check
        // after it sees what the object's end does to the template's picture.
        CPIMStatic picture;
        ASSERT_TRUE(picture.SubclassDlgItem(201, &dlg));
        EXPECT_EQ(fromTemplate, picture.m_hTemplateBitmap);
        HBITMAP shown = picture.GetBitmap();
        EXPECT_NE(fromTemplate, shown);
        EXPECT_EQ(static_cast<HBITMAP>(picture.m_bmpShown.GetSafeHandle()), shown);
        ExpectFaceOnly(shown, "template copy");
        // A change of the system colours makes the copy again; the old one goes.
        picture.SendMessage(WM_SYSCOLORCHANGE);
        HBITMAP again = picture.GetBitmap();
        EXPECT_NE(shown, again);
        // GetObjectType gives 0 for a handle that no longer names a GDI object, which shows that
        // the old copy was deleted.
        EXPECT_EQ(0u, GetObjectType(shown));
        ExpectFaceOnly(again, "after the colour change");
        // Detaches the object from the dialog's control, so the window outlives it and goes with
        // the dialog.
        picture.UnsubclassWindow();
    }
    // The template's picture went with the control object.
    EXPECT_EQ(0u, GetObjectType(fromTemplate));
    dlg.DestroyWindow();
    AfxDeleteTempMaps();
}

TEST(StaticTest, CreatedStaticShowsTheCallersPicture)
{
    CRecordingWnd parent;
    ASSERT_TRUE(parent.CreateTop("static"));
    CPIMStatic picture;
    ASSERT_TRUE(picture.Create("", WS_CHILD | WS_VISIBLE | SS_BITMAP, CRect(0, 0, 6, 6), &parent, 5));
    EXPECT_FALSE(picture.m_bTakeOnSubclass);
    EXPECT_EQ(nullptr, picture.m_hTemplateBitmap);
    HBITMAP mine = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(9001));
    EXPECT_EQ(nullptr, picture.SetBitmap(mine));
    HBITMAP shown = picture.GetBitmap();
    EXPECT_NE(mine, shown);
    ExpectFaceOnly(shown, "caller's copy");
    // The caller's picture keeps its light grey: the recolouring touched only the copy.
    EXPECT_EQ(RGB(192, 192, 192), BitmapPixel(mine, 2, 1));
    HBITMAP other = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(9002));
    // SetBitmap returns the caller's previous picture, not the copy shown for it; that copy is
    // deleted.
    EXPECT_EQ(mine, picture.SetBitmap(other));
    EXPECT_EQ(0u, GetObjectType(shown));
    EXPECT_EQ(RGB(128, 128, 128), BitmapPixel(picture.GetBitmap(), 2, 2));
    picture.DestroyWindow();
    parent.DestroyWindow();
    // Both pictures still belong to the caller, so the test deletes them itself.
    DeleteObject(mine);
    DeleteObject(other);
    AfxDeleteTempMaps();
}

}  // namespace
